// Double-sided images (.dsd) in the image commands: each side is read and written
// as a single-sided image of its own, and the other side never changes.
#include <gtest/gtest.h>

#include "support/image_builder.h"
#include "support/run_vasket.h"

namespace {
constexpr std::size_t track = 2560;

// Files past track 0 on both sides.
std::string side0()
{
    return image_with({{'$', "ELITE", 0x1900, 0x8023, std::string(3000, 'e')}, {'A', "DATA", 0, 0, "abc"},
                       {'$', "BIG", 0x3000, 0, std::string(6000, 'b')}},
                      "SIDE0");
}
std::string side1()
{
    return image_with({{'$', "ONE", 0, 0, std::string(9000, '1')}, {'B', "TWO", 0xFF1900, 0, std::string(300, '2')}},
                      "SIDE1", 800, 2);
}

// Both sides filled up to `tracks` whole tracks, as -splitds gives them back.
std::string padded(std::string side, std::size_t tracks)
{
    side.resize(tracks * track, '\0');
    return side;
}

// `longer` is `shorter` followed by zero bytes only.
testing::AssertionResult same_up_to_zeros(const std::string& longer, const std::string& shorter)
{
    if (longer.size() < shorter.size())
        return testing::AssertionFailure() << "shorter: " << longer.size() << " < " << shorter.size();
    if (longer.compare(0, shorter.size(), shorter) != 0)
        return testing::AssertionFailure() << "bytes differ";
    if (longer.find_first_not_of('\0', shorter.size()) != std::string::npos)
        return testing::AssertionFailure() << "non-zero bytes after " << shorter.size();
    return testing::AssertionSuccess();
}
} // namespace

// The property that ties the sides to single-sided images: a command on side k of
// a .dsd, then -splitds, gives what the command gives on the split side k, and
// the other side is as it was (grown with zero bytes at most).
TEST(DoubleSided, ACommandOnASideDoesWhatItDoesOnThatSideAlone)
{
    const struct {
        const char* what;
        std::vector<std::string> args; // IMAGE stands for the image name
    } cases[] = {
        {"list", {"-crc", "IMAGE"}},
        {"add", {"-a", "IMAGE", "NEW"}},
        {"add without info", {"-ab", "IMAGE", "NEW"}},
        {"delete", {"-d", "IMAGE", "$.ELITE", "$.ONE", "B.TWO"}},
        {"compact", {"-min", "IMAGE"}},
        {"40 tracks", {"-40", "IMAGE"}},
        {"80 tracks", {"-80", "IMAGE"}},
    };
    const std::size_t tracks = 8;
    const std::string sides[2] = {padded(side0(), tracks), padded(side1(), tracks)};
    for (const auto& c : cases) {
        for (const int k : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.what << ", side " << k);
            scratch_dir dsd, ssd;
            for (const scratch_dir* d : {&dsd, &ssd}) {
                d->write("NEW", std::string(4000, 'n'));
                d->write("NEW.inf", "$.NEW 1900 8023");
            }
            dsd.write("g.dsd", interleave(sides[0], sides[1]));
            ssd.write("x.ssd", sides[k]);

            const outcome on_side = run_vasket(dsd, with_image(c.args, k == 0 ? "g.dsd:0" : "g.dsd:2"));
            const outcome alone = run_vasket(ssd, with_image(c.args, "x.ssd"));
            EXPECT_EQ(on_side.status, alone.status);
            EXPECT_EQ(on_side.out, alone.out);
            ASSERT_EQ(run_vasket(dsd, {"-splitds", "sd", "g.dsd"}).status, 0);
            EXPECT_TRUE(same_up_to_zeros(dsd.read(k == 0 ? "g.0" : "g.1"), ssd.read("x.ssd")));
            EXPECT_TRUE(same_up_to_zeros(dsd.read(k == 0 ? "g.1" : "g.0"), sides[1 - k]));
            EXPECT_EQ(dsd.size("g.dsd") % (2 * track), 0) << "no longer whole track pairs";
            if (std::string(c.what) == "compact") {
                EXPECT_EQ(dsd.read("g.dsd%"), interleave(sides[0], sides[1])) << "the backup is the whole image";
                EXPECT_EQ(dsd.size("g.dsd"), static_cast<long>(2 * tracks * track)) << "never shortened";
            }
        }
    }
}

TEST(DoubleSided, WithoutASideBothSidesAreListed)
{
    scratch_dir dir;
    dir.write("g.dsd", interleave(side0(), side1()));
    dir.write("s0.ssd", side0());
    dir.write("s1.ssd", side1());
    const std::string list0 = run_vasket(dir, {"-crc", "s0.ssd"}).out;
    const std::string list1 = run_vasket(dir, {"-crc", "s1.ssd"}).out;

    const outcome r = run_vasket(dir, {"-crc", "g.dsd"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Side 0 (drive 0)\n" + list0 + "\nSide 1 (drive 2)\n" + list1);
    EXPECT_EQ(run_vasket(dir, {"-crc", "g.dsd:1"}).out, list1);
    EXPECT_EQ(run_vasket(dir, {"-c", "g.dsd:0"}).out, run_vasket(dir, {"-c", "s0.ssd"}).out);
}

TEST(DoubleSided, ExtractionOfBothSidesKeepsTheirNamesApart)
{
    scratch_dir dir;
    dir.write("g.dsd", interleave(side0(), side1()));
    // The same DFS name on both sides.
    std::string other = image_with({{'$', "ELITE", 0, 0, std::string(700, 'x')}});
    dir.write("h.dsd", interleave(side0(), other));

    const outcome r = run_vasket(dir, {"-er", "h.dsd"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("h.$_ELITE"), std::string(3000, 'e'));
    EXPECT_EQ(dir.read("h.$_ELITE.inf").substr(0, 28), "$.ELITE     1900   8023 CRC=");
    EXPECT_EQ(dir.read("h.2.$_ELITE"), std::string(700, 'x'));
    EXPECT_TRUE(dir.exists("h.2.$_ELITE.inf"));
    EXPECT_EQ(dir.read("h.A_DATA"), "abc");
    EXPECT_FALSE(dir.exists("h.dsd")) << "both sides were extracted in full";
    const std::string cat = dir.read("h.cat");
    EXPECT_EQ(cat.find("Side 0 (drive 0)\n\nDisk :SIDE0"), 0u);
    EXPECT_NE(cat.find("\nSide 1 (drive 2)\n\nDisk :(no name)"), std::string::npos);

    // One side: that side only, and the image stays.
    const outcome one = run_vasket(dir, {"-esr", "g.dsd:2"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, "Diskimage g.dsd kept, its other side is still on it\n");
    EXPECT_EQ(dir.read("$_ONE"), std::string(9000, '1'));
    EXPECT_EQ(dir.read("B_TWO"), std::string(300, '2'));
    EXPECT_FALSE(dir.exists("$_ELITE"));
    EXPECT_TRUE(dir.exists("g.dsd"));
}

TEST(DoubleSided, SelectorsAreTakenOnlyWhereASideCanBeChosen)
{
    scratch_dir dir;
    dir.write("g.dsd", interleave(side0(), side1()));
    dir.write("g.ssd", side0());
    dir.write("odd.ssd:2", side1()); // a real name holding a colon is that file
    const std::string list1 = run_vasket(dir, {"-c", "g.dsd:2"}).out;
    const std::string not_a_side = "is not a side: drive 0 is side 0, drive 2 (or 1) side 1\n";

    const struct {
        std::vector<std::string> args; // IMAGE stands for the name
        std::string name;
        int status;
        std::string out_start;
    } cases[] = {
        {{"-c", "IMAGE"}, "g.ssd:0", 1, "File g.ssd is not a double-sided image: no side can be chosen\n"},
        {{"-c", "IMAGE"}, "g.dsd:3", 1, "File g.dsd has no side 3: drive 0 is side 0, drive 2 (or 1) side 1\n"},
        {{"-c", "IMAGE"}, "odd.ssd:2", 0, "\nDisk :SIDE1\n"},
        {{"-c", "IMAGE"}, "G.DSD:2", 1, "File G.DSD cannot be opened\n\n"},
        {{"-c", "IMAGE"}, "missing.dsd:2", 1, "File missing.dsd cannot be opened\n\n"},
        // A file that is not there cannot be opened, whatever its kind.
        {{"-c", "IMAGE"}, "nope.ssd:0", 1, "File nope.ssd cannot be opened\n\n"},
        {{"-lock", "IMAGE", "X"}, "nope.ssd:0", 1, "File nope.ssd cannot be opened\n\n"},
        {{"-d", "IMAGE", "X"}, "nope.ssd:2", 1, "File nope.ssd cannot be opened\n\n"},
        {{"-check", "IMAGE"}, "missing.ssd:2", 1, "missing.ssd:2: cannot be opened\n"},
        // A command that makes a missing image refuses the side.
        {{"-a", "IMAGE", "X"}, "nope.ssd:0", 1, "File nope.ssd is not a double-sided image: no side can be chosen\n"},
        {{"-new", "IMAGE"}, "nope.ssd:2", 1, "File nope.ssd is not a double-sided image: no side can be chosen\n"},
        // Words after the colon of an existing image that are no drive number.
        {{"-c", "IMAGE"}, "g.dsd:-1", 1, "Selector \"-1\" of g.dsd " + not_a_side},
        {{"-c", "IMAGE"}, "g.dsd:+2", 1, "Selector \"+2\" of g.dsd " + not_a_side},
        {{"-crc", "IMAGE"}, "g.dsd:2x", 1, "Selector \"2x\" of g.dsd " + not_a_side},
        {{"-c", "IMAGE"}, "g.dsd: 2", 1, "Selector \" 2\" of g.dsd " + not_a_side},
        {{"-c", "IMAGE"}, "g.dsd:", 1, "Selector \"\" of g.dsd " + not_a_side},
        {{"-check", "IMAGE"}, "g.dsd:2x", 1, "g.dsd:2x: Selector \"2x\" of g.dsd " + not_a_side},
        {{"-check", "IMAGE"}, "g.dsd:3", 1, "g.dsd:3: File g.dsd has no side 3: drive 0 is side 0, drive 2 (or 1) side 1\n"},
        // Leading zeros, any number of them.
        {{"-c", "IMAGE"}, "g.dsd:0000000000002", 0, list1},
        {{"-c", "IMAGE"}, "g.dsd:00000000003", 1, "File g.dsd has no side 3: drive 0 is side 0, drive 2 (or 1) side 1\n"},
        {{"-c", "IMAGE"}, "g.dsd:12345678901", 1,
         "File g.dsd has no side 12345678901: drive 0 is side 0, drive 2 (or 1) side 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.name);
        const outcome r = run_vasket(dir, with_image(c.args, c.name));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.substr(0, c.out_start.size()), c.out_start);
    }
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"g.dsd", "g.ssd", "odd.ssd:2"}));
}

TEST(DoubleSided, AShortImageEndsEachSideWhereItsBytesEnd)
{
    scratch_dir dir;
    // Side 1's files run past the end of the file; B.TWO, in slot 0, is read first.
    std::string img = interleave(side0(), side1()).substr(0, 2 * track + 512 + 600);
    dir.write("s.dsd", img);

    const outcome r = run_vasket(dir, {"-crc", "s.dsd:2"});

    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("unexpected end of the diskimage at file B.TWO\n\n"), std::string::npos);
    EXPECT_EQ(run_vasket(dir, {"-c", "s.dsd:2"}).status, 0);
    // Side 1 of a file that ends inside side 0's first track has no catalogue.
    dir.write("t.dsd", img.substr(0, 2000));
    EXPECT_EQ(run_vasket(dir, {"-c", "t.dsd:2"}).out, "nothing on the diskimage\n\n");
}

TEST(DoubleSided, ANewImageHasAnEmptyCatalogueOnEachSide)
{
    const std::string empty = image_with({}, "", 800, 3);
    for (const std::string args : {"-new", "-a"}) {
        SCOPED_TRACE(args);
        scratch_dir d;
        d.write("F", "f");
        const outcome r = args == "-new" ? run_vasket(d, {"-new", "n.dsd"}) : run_vasket(d, {"-ab", "n.dsd:2", "F"});
        EXPECT_EQ(r.status, 0);
        ASSERT_EQ(run_vasket(d, {"-splitds", "sd", "n.dsd"}).status, 0);
        EXPECT_TRUE(same_up_to_zeros(d.read("n.0"), empty));
        if (args == "-new") {
            EXPECT_EQ(d.read("n.dsd").size(), 2 * track);
            EXPECT_TRUE(same_up_to_zeros(d.read("n.1"), empty));
        } else {
            EXPECT_EQ(r.out, "New diskimage made\nadding file F\n\n");
            EXPECT_EQ(d.read("n.1").substr(512, 1), "f");
        }
    }
}

TEST(DoubleSided, ASizeBeyondEightyTracksASideIsRefused)
{
    scratch_dir dir;
    const std::string img = interleave(side0(), side1());
    dir.write("g.dsd", img);

    const outcome r = run_vasket(dir, {"-max", "g.dsd"});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File g.dsd: a side of a double-sided image holds at most 800 sectors\n");
    EXPECT_EQ(dir.read("g.dsd"), img);
}

TEST(DoubleSided, ASideThatDeclaresMoreThanEightyTracksTakesNoFileBeyondThem)
{
    scratch_dir dir;
    // Side 0's catalogue says 1023 sectors; a file past sector 800 would not interleave.
    const std::string img = interleave(image_with({}, "", 1023), image_with({}, "", 800));
    dir.write("g.dsd", img);
    dir.write("BIG", std::string(800 * 256 - 511, 'b')); // sectors 2 to 800
    dir.write("BIG.inf", "$.BIG 0 0");

    const outcome r = run_vasket(dir, {"-a", "g.dsd", "BIG"});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Not enough space on the diskimage\n\n");
    EXPECT_EQ(dir.read("g.dsd"), img);
}

TEST(DoubleSided, TheBackupOfACompactedSideIsDoubleSidedToo)
{
    scratch_dir dir;
    const std::string img = interleave(padded(side0(), 8), padded(side1(), 8));
    dir.write("g.dsd", img);
    const std::string before = run_vasket(dir, {"-crc", "g.dsd"}).out;

    ASSERT_EQ(run_vasket(dir, {"-min", "g.dsd:2"}).status, 0);

    ASSERT_EQ(dir.read("g.dsd%"), img);
    EXPECT_EQ(run_vasket(dir, {"-crc", "g.dsd%"}).out, before);
    EXPECT_EQ(run_vasket(dir, {"-c", "g.dsd%:2"}).out, run_vasket(dir, {"-c", "g.dsd:2"}).out);
    // Extracted from the backup, each side's files are that side's bytes.
    const outcome e = run_vasket(dir, {"-es", "g.dsd%"});
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(dir.read("$_ELITE"), std::string(3000, 'e'));
    EXPECT_EQ(dir.read("2.$_ONE"), std::string(9000, '1'));
    // Any letter case, and the backup of a backup.
    dir.write("h.DSD%%", img);
    EXPECT_EQ(run_vasket(dir, {"-crc", "h.DSD%%"}).out, before);
}

TEST(DoubleSided, SizedWithoutASideBothSidesGetTheSize)
{
    // The sector count each side's listing gives.
    const auto counts = [](const scratch_dir& d) {
        std::string both;
        for (const char* side : {"n.dsd:0", "n.dsd:2"}) {
            const std::string out = run_vasket(d, {"-c", side}).out;
            both += out.substr(17, out.find(' ', 17) - 17) + " ";
        }
        return both;
    };
    scratch_dir dir;
    ASSERT_EQ(run_vasket(dir, {"-new", "n.dsd"}).status, 0);
    for (const auto& [option, sectors] : {std::pair{"-40", "400"}, std::pair{"-80", "800"}}) {
        SCOPED_TRACE(option);
        const outcome r = run_vasket(dir, {option, "n.dsd"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.size("n.dsd"), 2L * std::stol(sectors) * 256);
        EXPECT_EQ(counts(dir), std::string(sectors) + " " + sectors + " ");
    }
    // A side named is sized alone, and a side already long enough keeps its count.
    scratch_dir one;
    ASSERT_EQ(run_vasket(one, {"-new", "n.dsd"}).status, 0);
    ASSERT_EQ(run_vasket(one, {"-40", "n.dsd:2"}).status, 0);
    EXPECT_EQ(counts(one), "800 400 ");
    ASSERT_EQ(run_vasket(one, {"-40", "n.dsd"}).status, 0);
    EXPECT_EQ(counts(one), "800 400 ");
    EXPECT_EQ(one.size("n.dsd"), 2L * 400 * 256);
}

TEST(DoubleSided, CompactionNeverLaysAFilePastTheSidesRoom)
{
    scratch_dir dir;
    // Three files of 300 sectors, two of them moved back over the first: laid end
    // to end they would need sectors 2 to 901, past the side's 800.
    std::string side = image_with({{'$', "A", 0, 0, std::string(300 * 256, 'a')},
                                   {'$', "B", 0, 0, std::string(300 * 256, 'b')},
                                   {'$', "C", 0, 0, std::string(300 * 256, 'c')}});
    for (const auto& [slot, sector] : {std::pair{0, 200}, std::pair{1, 100}}) {
        side[static_cast<std::size_t>(256 + 8 + 8 * slot + 6)] &= '\xFC';
        side[static_cast<std::size_t>(256 + 8 + 8 * slot + 7)] = static_cast<char>(sector);
    }
    side.resize(800 * 256);
    const std::string img = interleave(image_with({}), side);
    dir.write("g.dsd", img);

    const outcome r = run_vasket(dir, {"-min", "g.dsd:2"});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File g.dsd: its files laid end to end do not fit in 800 sectors\n");
    EXPECT_EQ(dir.read("g.dsd"), img);
    EXPECT_FALSE(dir.exists("g.dsd%"));
}

TEST(DoubleSided, AFailureOfOneSideNamesTheSideOnTheScreen)
{
    std::string bad_count = side1();
    bad_count[261] = 9; // the count byte is no multiple of 8
    const std::string cut = image_with({{'$', "LONG", 0, 0, std::string(4000, 'l')}});
    const struct {
        std::string image;
        std::string out;
        bool catalogue = true; // a failure of the catalogue, which -c reports too
    } cases[] = {
        {interleave(side0(), bad_count), "\nSide 1 (drive 2)\nbad diskimage (fileno byte)\n"},
        // Side 1 ends inside its only file: 2 tracks of side 0, then one of side 1.
        {interleave(image_with({}), cut).substr(0, 3 * track),
         "\nSide 1 (drive 2)\nunexpected end of the diskimage at file $.LONG\n\n", false},
        {std::string(track + 100, '\0'), "\nSide 1 (drive 2)\nnothing on the diskimage\n\n"},
    };
    for (const auto& c : cases)
        for (const std::string option : {"-e", "-es", "-ed", "-eb", "-er", "-e#"}) {
            SCOPED_TRACE(option + " " + c.out);
            scratch_dir dir;
            dir.write("g.dsd", c.image);
            const outcome r = run_vasket(dir, {option, "g.dsd"});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, c.out);
            // -c says the same after the listing of side 0.
            if (c.catalogue) {
                EXPECT_TRUE(run_vasket(dir, {"-c", "g.dsd"}).out.ends_with(c.out));
            }
        }
}
