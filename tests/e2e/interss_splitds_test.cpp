// -interss and -splitds through the built binary: lengths, where the zero
// padding falls, the prompts, and the outputs that must never be an input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_vasket.h"

namespace {
// The size of one track on one side. An interleaved image holds side 0's track and then side 1's,
// so a pair takes 5120 bytes here and 9216 in double density.
constexpr std::size_t sd = 2560; // 10 sectors of 256
constexpr std::size_t dd = 4608; // 18 sectors of 256

// Bytes that differ from offset to offset and from image to image.
std::string pattern(std::size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + i / 251 + seed * 31 + 1) & 0xFF);
    // The i * 7 term alone would repeat every 256 bytes, so i / 251 is added to make neighbouring
    // sectors differ. With seed 1, offset 0 gives 32 and offset 256 gives 33. The seed shifts
    // every byte, which tells one image from another.
    return s;
}

std::string zeros(std::size_t n)
{
    return std::string(n, '\0');
}

// Track t of both images, side 0 first, for t < tracks; a missing track is zeros.
std::string pairs(const std::string& side0, const std::string& side1, std::size_t track, std::size_t tracks)
{
    std::string out;
    for (std::size_t t = 0; t < tracks; ++t)
        for (const std::string* side : {&side0, &side1}) {
            // substr throws when its start lies past the end, so a track beyond the image is
            // replaced by an empty piece. A track cut short gives what is left: for 3000 bytes,
            // track 1 has 440.
            std::string piece = t * track < side->size() ? side->substr(t * track, track) : "";
            // Padding each piece to a full track keeps all later tracks at their fixed offsets. It
            // also means that the result is always whole pairs, so a shorter ending must be added
            // by the caller.
            piece.resize(track, '\0');
            out += piece;
        }
    return out;
}

// The prompts have neither a newline nor a space at the end, so the expected outputs below join
// them directly to each other and to the line that follows.
const char* const density_prompt = "Single density (sd) or double density (dd)?";
const char* const side0_prompt = "Name of the disk image for side 0?";
const char* const side1_prompt = "Name of the disk image for side 1?";
const char* const inter_prompt = "Name of the interleaved diskimage?";
} // namespace

TEST(Interss, TwoImagesGiveTheLengthsOfTheCopyRule)
{
    // 40 and 80 tracks are combined both ways round, because the ending differs when neither side
    // reaches track 80. The 81-track images have one track more than is copied.
    const std::string a40 = pattern(40 * sd, 1), b40 = pattern(40 * sd, 2);
    const std::string a80 = pattern(80 * sd, 3), b80 = pattern(80 * sd, 4);
    const std::string a3000 = pattern(3000, 5);
    const std::string d40 = pattern(40 * dd, 6), e40 = pattern(40 * dd, 7);
    const std::string a81 = pattern(81 * sd, 8), b81 = pattern(81 * sd, 9);
    const struct {
        const char* what;
        // The expected bytes include the ending. For 40 + 40 tracks that is 204800 bytes of pairs,
        // 2560 zeros and one more, 207361 in all. For 3000 bytes and an empty side it is 2560 +
        // 2560 + 440 + 1 = 5561. With 80 tracks on either side nothing follows the pairs.
        std::string density, side0, side1, expected;
    } cases[] = {
        // The padding for side 0's track 40, then one zero byte for side 1's.
        {"40 + 40 tracks", "sd", a40, b40, pairs(a40, b40, sd, 40) + zeros(sd + 1)},
        {"40 + 80 tracks", "sd", a40, b80, pairs(a40, b80, sd, 80)},
        {"80 + 40 tracks", "sd", a80, b40, pairs(a80, b40, sd, 80)},
        {"3000 bytes + empty", "sd", a3000, "", a3000.substr(0, sd) + zeros(sd) + a3000.substr(sd) + zeros(1)},
        {"empty + empty", "sd", "", "", zeros(sd + 1)},
        {"double density 40 + 40", "dd", d40, e40, pairs(d40, e40, dd, 40) + zeros(dd + 1)},
        {"tracks past 79 are ignored", "sd", a81, b81, pairs(a81, b81, sd, 80)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        dir.write("s0", c.side0);
        dir.write("s1", c.side1);

        const outcome r = run_vasket(dir, {"-interss", c.density, "s0", "s1", "ds"});

        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "  s0 + s1 > ds\n\n");
        EXPECT_EQ(r.err, "");
        const std::string joined = dir.read("ds");
        EXPECT_EQ(joined.size(), c.expected.size());
        // Inside EXPECT_TRUE a mismatch does not print the images, which can reach 409600 bytes.
        // The size check before it still shows both lengths.
        EXPECT_TRUE(joined == c.expected);
        EXPECT_EQ(dir.read("s0"), c.side0);
        EXPECT_EQ(dir.read("s1"), c.side1);
    }
}

TEST(Interss, KnownLengthsOfTheCopyRule)
{
    // Lengths typed from the rule's worked examples, independent of the helpers above.
    const struct {
        std::size_t side0, side1;
        long length;
    } cases[] = {{102400, 102400, 207361}, {3000, 0, 5561}, {0, 0, 2561}, {102400, 204800, 409600}};
    // The last case, for example, has 40 and 80 tracks: the shorter side is filled up, so 160
    // tracks of 2560 bytes give 409600. Only lengths are checked here, the content being covered
    // by the test above.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side0 << " + " << c.side1);
        scratch_dir dir;
        dir.write("a", pattern(c.side0, 1));
        dir.write("b", pattern(c.side1, 2));
        EXPECT_EQ(run_vasket(dir, {"-interss", "sd", "a", "b", "c"}).status, 0);
        EXPECT_EQ(dir.size("c"), c.length);
    }
}

TEST(Interss, OneNameForBothSidesWritesEachTrackTwice)
{
    // Five whole tracks are 12800 bytes, so the doubled image has 25600 and then a single zero
    // byte. This ending differs from that of two separate 40-track images, which get a full track
    // of zeros before the last byte.
    const std::string five = pattern(5 * sd, 1);
    const std::string partial = pattern(5 * sd + 100, 2);
    std::string twice;
    for (std::size_t t = 0; t < 5; ++t)
        twice += five.substr(t * sd, sd) + five.substr(t * sd, sd);
    // The 100 bytes after the fifth track appear once, not twice, which gives 25600 + 100 + 1 =
    // 25701 bytes.
    std::string twice_partial;
    for (std::size_t t = 0; t < 5; ++t)
        twice_partial += partial.substr(t * sd, sd) + partial.substr(t * sd, sd);
    // Side 1's copy of the partial track is never written.
    twice_partial += partial.substr(5 * sd) + zeros(1);

    const struct {
        const char* what;
        std::string image, expected;
    } cases[] = {{"5 tracks", five, twice + zeros(1)}, {"5 tracks and 100 bytes", partial, twice_partial}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        dir.write("one", c.image);
        const outcome r = run_vasket(dir, {"-interss", "sd", "one", "one", "ds"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "  one + one > ds\n\n");
        EXPECT_TRUE(dir.read("ds") == c.expected);
    }
}

// The word must match exactly and in lower case; anything else means single density. This is
// stricter than -splitds, where the first two characters decide and "ddx" is double density.
TEST(Interss, OnlyTheWholeWordDdGivesDoubleDensity)
{
    const struct {
        const char* word;
        std::size_t track;
    } cases[] = {{"dd", dd}, {"sd", sd}, {"DD", sd}, {"d", sd}, {"ddd", sd}, {"double-density", sd}};
    // Three double-density tracks are 13824 bytes, enough for a whole first track of either size
    // on both sides.
    const std::string a = pattern(3 * dd, 1), b = pattern(3 * dd, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        scratch_dir dir;
        dir.write("a", a);
        dir.write("b", b);
        ASSERT_EQ(run_vasket(dir, {"-interss", c.word, "a", "b", "c"}).status, 0);
        const std::string joined = dir.read("c");
        ASSERT_GE(joined.size(), 2 * c.track);
        // The first pair is enough to tell the densities apart: side 1 starts at offset 2560 for
        // single density and at 4608 for double.
        EXPECT_TRUE(joined.substr(0, 2 * c.track) == a.substr(0, c.track) + b.substr(0, c.track));
    }
}

TEST(Interss, MissingNamesAreAskedForInOrder)
{
    scratch_dir dir;
    // Two double-density tracks on each side also leave whole single-density tracks at the front,
    // so the same files serve the later runs, which use the other density.
    dir.write("a", pattern(2 * dd, 1));
    dir.write("b", pattern(2 * dd, 2));

    // With no argument at all the density word is asked for as well, and the
    // names are all asked for.
    outcome r = run_vasket(dir, {"-interss"}, "dd a\nb c\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(density_prompt) + side0_prompt + side1_prompt + inter_prompt + "  a + b > c\n\n");
    // The answers are separated by spaces or newlines alike, so "dd a" fills two prompts. The two
    // pairs are followed by the usual ending for short sides, a track of zeros and one byte.
    EXPECT_TRUE(dir.read("c") == pairs(dir.read("a"), dir.read("b"), dd, 2) + zeros(dd + 1));

    // Three arguments: the first is the density word, the interleaved name is asked for.
    r = run_vasket(dir, {"-interss", "a", "b", "a"}, "joined\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(inter_prompt) + "  b + a > joined\n\n");
    // The first "a" is taken as the density word and, not being "dd", gives single density. The
    // images are then b and a, so b's track comes first.
    EXPECT_TRUE(dir.read("joined").substr(0, 2 * sd) == dir.read("b").substr(0, sd) + dir.read("a").substr(0, sd));

    // The option word typed at the first prompt.
    r = run_vasket(dir, {}, "-interss sd a b typed\n");
    EXPECT_EQ(r.status, 0);
    // The words after the option are not treated as arguments. Each prompt is still printed,
    // although its answer is already waiting on the same input line.
    EXPECT_EQ(r.out, std::string("Which option?") + density_prompt + side0_prompt + side1_prompt + inter_prompt +
                         "  a + b > typed\n\n");
    EXPECT_TRUE(dir.read("typed").substr(0, 2 * sd) == dir.read("a").substr(0, sd) + dir.read("b").substr(0, sd));
}

TEST(Interss, TypedDensityKeepsTwoCharactersAndTheRestStartsTheNextAnswer)
{
    scratch_dir dir;
    // The first image is named after what remains of "double" once two characters have been taken
    // from it. Both have 9216 bytes, which is no whole number of single-density tracks.
    const std::string uble = pattern(2 * dd, 1), x = pattern(2 * dd, 2);
    dir.write("uble", uble);
    dir.write("x", x);

    const outcome r = run_vasket(dir, {"-interss"}, "double x out\n");

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(density_prompt) + side0_prompt + side1_prompt + inter_prompt +
                         "  uble + x > out\n\n");
    // "do" is single density: 3 whole track pairs of 2560, then 1536 bytes of
    // each side's track 3 with side 0's padded to the full track.
    const std::string expected =
        pairs(uble, x, sd, 3) + uble.substr(3 * sd) + zeros(sd - 1536) + x.substr(3 * sd) + zeros(1);
    // Three pairs are 15360 bytes, side 0's padded track adds 2560, and side 1's 1536 bytes and a
    // last zero byte make 19457.
    EXPECT_EQ(dir.size("out"), 19457);
    EXPECT_TRUE(dir.read("out") == expected);
}

TEST(Interss, LongNamesGivenAsArgumentsAreTakenWhole)
{
    scratch_dir dir;
    // Names of 60 and 70 characters would show any shortening, both in the printed line and in the
    // files that are opened and created.
    const std::string long0(60, 'a'), long1(60, 'b'), long2(70, 'c');
    dir.write(long0, pattern(sd, 1));
    dir.write(long1, pattern(sd, 2));
    const outcome r = run_vasket(dir, {"-interss", "sd", long0, long1, long2});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "  " + long0 + " + " + long1 + " > " + long2 + "\n\n");
    // One pair, a track of zeros and one byte: 5120 + 2560 + 1 = 7681.
    EXPECT_EQ(dir.size(long2), static_cast<long>(2 * sd + 1 + sd));
}

TEST(Interss, FailuresEndTheRunBeforeAnyOutputExists)
{
    // The expected output holds no "a + b > c" line, so these failures must come before the
    // command announces its work. -splitds differs and prints that line first.
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        std::string out;
    } cases[] = {
        {"side 0 missing", {"-interss", "sd", "none", "b", "c"}, "", "File none cannot be opened\n\n"},
        {"side 1 missing", {"-interss", "sd", "a", "none", "c"}, "", "File none cannot be opened\n\n"},
        {"input ends at a prompt", {"-interss", "sd", "a"}, "",
         std::string(side1_prompt) + "\nno answer: standard input has ended\n"},
        {"output is side 0", {"-interss", "sd", "a", "b", "a"}, "",
         "File a is also an input image and is not overwritten\n"},
        {"output is side 1 by another name", {"-interss", "sd", "a", "b", "./b"}, "",
         "File ./b is also an input image and is not overwritten\n"},
        {"output is both sides", {"-interss", "sd", "a", "a", "a"}, "",
         "File a is also an input image and is not overwritten\n"},
        {"output is a hard link to side 1", {"-interss", "sd", "a", "b", "link"}, "",
         "File link is also an input image and is not overwritten\n"},
        {"output cannot be created", {"-interss", "sd", "a", "b", "sub"}, "", "File sub cannot be opened\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        const std::string a = pattern(3 * sd, 1), b = pattern(3 * sd, 2);
        dir.write("a", a);
        dir.write("b", b);
        dir.make_dir("sub");
        // The link is the same file as b under an unrelated name, so comparing names, even after
        // tidying the path, cannot detect it. Writing to it would change side 1 while it is being
        // read.
        std::filesystem::create_hard_link(dir.at("b"), dir.at("link"));

        const outcome r = run_vasket(dir, c.args, c.input);

        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        // The messages are expected on standard output, and standard error stays empty even on
        // failure.
        EXPECT_EQ(r.err, "");
        // The full list shows that no output was created, under c or any other name. Since link
        // shares its data with b, reading b below covers both.
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"a", "b", "link", "sub"}));
        EXPECT_EQ(dir.read("a"), a);
        EXPECT_EQ(dir.read("b"), b);
    }
}

TEST(Interss, AWriteThatFailsIsReported)
{
    scratch_dir dir;
    dir.write("a", pattern(3 * sd, 1));
    // /dev/full can be opened but refuses every write for lack of space. So the announcing line is
    // printed here and the failure is found only afterwards.
    const outcome r = run_vasket(dir, {"-interss", "sd", "a", "a", "/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "  a + a > /dev/full\n\nFile /dev/full cannot be written\n");
}

TEST(Splitds, SidesGetAlternateTracksUntilTheInputEnds)
{
    // 204800 bytes are 80 tracks, 40 for each side.
    const std::string full = pattern(204800, 1);
    const std::string short_one = pattern(2 * sd + 100, 2);
    // One track more than the 160 that are read, so track 160 must appear in neither output.
    const std::string over = pattern(161 * sd, 3);
    // Tracks 0 and 2 go to side 0, and track 1 to side 1. The 10 bytes left over belong to track
    // 3, so they also go to side 1, without padding.
    const std::string double_density = pattern(3 * dd + 10, 4);
    const struct {
        const char* what;
        std::string density, image, side0, side1;
    } cases[] = {
        {"80 single-density track pairs", "sd", full, "", ""},
        {"ends inside side 0's second track", "sd", short_one, short_one.substr(0, sd) + short_one.substr(2 * sd),
         short_one.substr(sd, sd)},
        {"the rest after 80 pairs is not read", "sd", over, "", ""},
        {"double density by the first two characters", "ddx", double_density,
         double_density.substr(0, dd) + double_density.substr(2 * dd, dd),
         double_density.substr(dd, dd) + double_density.substr(3 * dd)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        dir.write("games.dsd", c.image);

        const outcome r = run_vasket(dir, {"-splitds", c.density, "games.dsd"});

        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, " games.dsd > games.0 + games.1\n\n");
        EXPECT_EQ(r.err, "");
        std::string side0 = c.side0, side1 = c.side1;
        // An empty side 0 in the table means that the expected sides are worked out here. This
        // works only for single density and drops a partial last track, so other cases must spell
        // out both sides.
        if (side0.empty()) { // whole tracks, at most 160: even ones to side 0, odd ones to side 1
            for (std::size_t t = 0; t < std::min<std::size_t>(160, c.image.size() / sd); ++t)
                (t % 2 == 0 ? side0 : side1) += c.image.substr(t * sd, sd);
        }
        EXPECT_TRUE(dir.read("games.0") == side0);
        EXPECT_TRUE(dir.read("games.1") == side1);
        EXPECT_EQ(dir.read("games.dsd"), c.image);
    }
}

TEST(Splitds, KnownLengths)
{
    // Unlike joining, splitting adds no padding. For 5220 bytes, side 0 gets track 0 and the last
    // 100 bytes, 2660, and side 1 gets track 1, 2560. An empty image gives two lengths of 0.
    const struct {
        std::size_t image;
        long side0, side1;
    } cases[] = {{204800, 102400, 102400}, {2 * 2560 + 100, 2660, 2560}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        scratch_dir dir;
        dir.write("d.dsd", pattern(c.image, 1));
        EXPECT_EQ(run_vasket(dir, {"-splitds", "sd", "d.dsd"}).status, 0);
        EXPECT_EQ(dir.size("d.0"), c.side0);
        EXPECT_EQ(dir.size("d.1"), c.side1);
    }
}

TEST(Splitds, OutputsAreNamedFromTheBaseName)
{
    // The base name ends at the first dot after the last slash, so a.b.c gives a.0 and not a.b.0.
    // Dots in the folder part, as in "../" or "sub.d/", do not count, and the folder is kept in
    // the output names.
    const struct {
        std::string image;  // the image name as given
        std::string subdir; // where the run starts
        std::string stored; // where the image lies in the scratch folder
        std::string name0, name1; // the outputs as printed
        std::string side0, side1; // and where they lie
    } cases[] = {
        {"games.dsd", "", "games.dsd", "games.0", "games.1", "games.0", "games.1"},
        {"disc", "", "disc", "disc.0", "disc.1", "disc.0", "disc.1"},
        {"a.b.c", "", "a.b.c", "a.0", "a.1", "a.0", "a.1"},
        {"../disc.dsd", "sub", "disc.dsd", "../disc.0", "../disc.1", "disc.0", "disc.1"},
        {"sub.d/disc.dsd", "", "sub.d/disc.dsd", "sub.d/disc.0", "sub.d/disc.1", "sub.d/disc.0", "sub.d/disc.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        scratch_dir dir;
        const std::string image = pattern(2 * sd, 1);
        dir.make_dir("sub");
        dir.make_dir("sub.d");
        dir.write(c.stored, image);

        // The empty text is the standard input, and the last argument is the folder in which the
        // run starts. That is why "../disc.dsd" finds an image stored one level up.
        const outcome r = run_vasket(dir, {"-splitds", "sd", c.image}, "", c.subdir);

        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, " " + c.image + " > " + c.name0 + " + " + c.name1 + "\n\n");
        EXPECT_EQ(dir.read(c.side0), image.substr(0, sd));
        EXPECT_EQ(dir.read(c.side1), image.substr(sd));
    }
}

TEST(Splitds, MissingWordsAreAskedFor)
{
    scratch_dir dir;
    const std::string image = pattern(2 * dd, 1);
    dir.write("x.dsd", image);

    outcome r = run_vasket(dir, {"-splitds"}, "dd x.dsd\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(density_prompt) + "Name of the interleaved diskdump? x.dsd > x.0 + x.1\n\n");
    EXPECT_EQ(dir.read("x.0"), image.substr(0, dd));
    EXPECT_EQ(dir.read("x.1"), image.substr(dd));

    // "double" is read as "do": single density, and "uble" is the image name.
    dir.write("uble", image);
    r = run_vasket(dir, {"-splitds"}, "double\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(density_prompt) + "Name of the interleaved diskdump? uble > uble.0 + uble.1\n\n");
    // At single density the 9216 bytes are tracks 0 to 2 and 1536 bytes of track 3. Side 0 gets
    // two whole tracks, 5120 bytes, and side 1 gets 2560 + 1536 = 4096.
    EXPECT_EQ(dir.size("uble.0"), static_cast<long>(2 * sd));
    EXPECT_EQ(dir.size("uble.1"), static_cast<long>(2 * dd - 2 * sd));
}

TEST(Splitds, FailuresLeaveTheInputAndCreateNothing)
{
    const struct {
        const char* what;
        std::string image;
        std::string out;
        // The list serves twice: these files are written before the run, and exactly these must be
        // there after it. For the input x.0, therefore, x.1 must not appear either.
        std::vector<std::string> files;
    } cases[] = {
        {"input missing", "none.dsd", " none.dsd > none.0 + none.1\n\nFile none.dsd cannot be opened\n\n", {}},
        {"input is side 0", "x.0", " x.0 > x.0 + x.1\n\nFile x.0 is also an input image and is not overwritten\n",
         {"x.0"}},
        {"input is side 1", "x.1", " x.1 > x.0 + x.1\n\nFile x.1 is also an input image and is not overwritten\n",
         {"x.1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        // Four tracks would give both sides some content, so an input that was overwritten by one
        // of its own sides would no longer match.
        const std::string image = pattern(4 * sd, 1);
        for (const std::string& name : c.files)
            dir.write(name, image);

        const outcome r = run_vasket(dir, {"-splitds", "sd", c.image});

        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.files(), c.files);
        for (const std::string& name : c.files)
            EXPECT_EQ(dir.read(name), image);
    }
}

TEST(Splitds, SidesThatCannotBeWrittenAreReported)
{
    scratch_dir dir;
    const std::string image = pattern(8 * sd, 1);
    dir.write("x.dsd", image);

    // A side that cannot be created ends the run before anything is copied,
    // and the other side does not appear either.
    dir.make_dir("x.1");
    // A directory already has the name x.1, so that side cannot be opened as a file, although x.0
    // could be.
    outcome r = run_vasket(dir, {"-splitds", "sd", "x.dsd"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " x.dsd > x.0 + x.1\n\nFile x.1 cannot be opened\n\n");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"x.1", "x.dsd"}));

    // Writes stopped by a file-size limit, as on a full disc.
    std::filesystem::remove(dir.at("x.1"));
    run_options limited;
    // The 8 tracks give each side 4, or 10240 bytes, which is more than the 7680 allowed. The
    // input is larger still, but it was written before the limit applied.
    limited.file_size_limit = 3 * sd;
    r = run_vasket_with(dir, {"-splitds", "sd", "x.dsd"}, limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " x.dsd > x.0 + x.1\n\nFile x.0 cannot be written\n");
    EXPECT_EQ(dir.read("x.dsd"), image);
    EXPECT_EQ(dir.files(), std::vector<std::string>{"x.dsd"}); // no side stands cut short
}
