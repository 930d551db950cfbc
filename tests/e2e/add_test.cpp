// -a[b,r] through the built binary: where each file lands, its entry, and the
// order of the slots, compared with images typed from the layout.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/edit_support.h"
#include "support/image_builder.h"
#include "support/run_vasket.h"

TEST(Add, FirstFileLandsAtSector2WithTheFieldsOfItsInfoFile)
{
    scratch_dir dir;
    dir.write("x.ssd", image_with({}));
    dir.write("GAME", std::string(300, 'g'));
    dir.write("GAME.inf", "$.GAME 1900 8023 Locked CRC=1234");

    const outcome r = run_vasket(dir, {"-a", "x.ssd", "GAME"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "adding file GAME\n\n");
    EXPECT_EQ(r.err, "");
    std::string expected = image_with({});
    expected.resize(1024, '\0');
    put_bytes(expected, 8, {'G', 'A', 'M', 'E', ' ', ' ', ' ', 0xA4});
    put_bytes(expected, 261, {8});
    put_bytes(expected, 264, {0x00, 0x19, 0x23, 0x80, 0x2C, 0x01, 0x00, 0x02});
    expected.replace(512, 300, std::string(300, 'g'));
    EXPECT_EQ(dir.read("x.ssd"), expected);
    EXPECT_TRUE(dir.exists("GAME"));
    EXPECT_TRUE(dir.exists("GAME.inf"));
}

TEST(Add, InfoFileGivesNameAddressesAndLockedFlag)
{
    const struct {
        const char* archive;
        const char* info;
        test_file entry;
    } cases[] = {
        {"GAME", "00001900 00008023", {'$', "GAME", 0x1900, 0x8023, "abc"}},
        {"HI", "$.HI FFFF1900 FF8023 CRC=0000", {'$', "HI", 0x31900, 0x38023, "abc"}},
        {"EMPTY", "", {'$', "EMPTY", 0, 0, "abc"}},
        {"C1", "A.NAME 0 0 ; Lives here", {'A', "NAME", 0, 0, "abc", true}},
        {"C2", "A.NAME 0 0 locked", {'A', "NAME", 0, 0, "abc", false}},
        {"LONG", "B.LONGNAMES 1 2", {'B', "LONGNAM", 1, 2, "abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        scratch_dir dir;
        dir.write("x.ssd", image_with({}));
        dir.write(c.archive, "abc");
        dir.write(std::string(c.archive) + ".inf", c.info);

        const outcome r = run_vasket(dir, {"-a", "x.ssd", c.archive});

        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "adding file " + std::string(c.archive) + "\n\n");
        EXPECT_EQ(dir.read("x.ssd"), image_with({c.entry}));
    }
}

// Byte 15 is the directory character plus 128 for a locked file, as a byte:
// a directory character with bit 7 set is stored as it came.
// Bit 7 of the directory byte is the locked flag, whatever the info file's
// directory character: a character with bit 7 set must not turn it over.
TEST(Add, DirectoryByteHoldsTheLockedFlagInBit7)
{
    const struct {
        const char* info;
        unsigned byte15;
    } cases[] = {
        {"A.NAME 0 0", 0x41},
        {"A.NAME 0 0 Locked", 0xC1},
        {"\xC1.NAME 0 0", 0x41},
        {"\xC1.NAME 0 0 Locked", 0xC1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        scratch_dir dir;
        dir.write("x.ssd", image_with({}));
        dir.write("G", "abc");
        dir.write("G.inf", c.info);

        const outcome r = run_vasket(dir, {"-a", "x.ssd", "G"});

        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "adding file G\n\n");
        const std::string after = dir.read("x.ssd");
        EXPECT_EQ(after.substr(8, 7), "NAME   ");
        EXPECT_EQ(byte_of(after, 15), c.byte15);
    }
}

TEST(Add, LetterBTakesTheNameFromTheArgumentAsTyped)
{
    scratch_dir dir;
    dir.write("x.ssd", image_with({}));
    dir.make_dir("sub");
    dir.write("GAME", "1");
    dir.write("A.LONGNAME", "2");
    dir.write("TOOLONGNAME", "3");
    dir.write("sub/ELITE", "4");
    dir.write("GAME.inf", "B.OTHER 1900 8023 Locked"); // not read with letter b

    const outcome r = run_vasket(dir, {"-ab", "x.ssd", "GAME", "A.LONGNAME", "TOOLONGNAME", "sub/ELITE"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "adding file GAME\nadding file A.LONGNAME\nadding file TOOLONGNAME\nadding file sub/ELITE\n\n");
    EXPECT_EQ(dir.read("x.ssd"), image_with({{'$', "GAME", 0, 0, "1"},
                                             {'A', "LONGNAM", 0, 0, "2"},
                                             {'$', "TOOLONG", 0, 0, "3"},
                                             {'$', "sub/ELI", 0, 0, "4"}}));
}

TEST(Add, NewFileGoesAfterSlot0AndTheOlderEntriesMoveDown)
{
    scratch_dir dir; // LOW at sector 2 (slot 1), HIGH at sector 10, length 0x300 (slot 0)
    const test_file low{'$', "LOW", 0x1100, 0x1100, std::string(2048, 'l')};
    const test_file high{'$', "HIGH", 0xFF1900, 0x8023, std::string(0x300, 'h'), true};
    dir.write("x.ssd", image_with({low, high}, "TITLE", 800, 2));
    dir.write("NEW", "n");

    const outcome r = run_vasket(dir, {"-ab", "x.ssd", "NEW"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "adding file NEW\n\n");
    const std::string after = dir.read("x.ssd");
    EXPECT_EQ(after, image_with({low, high, {'$', "NEW", 0, 0, "n"}}, "TITLE", 800, 2));
    EXPECT_EQ(byte_of(after, 271), 13u); // sector 10 + 3
}

TEST(Add, FileOfLength0TakesNoSectorAndTheNextFileStartsThere)
{
    scratch_dir dir;
    dir.write("x.ssd", image_with({}));
    dir.write("EMPTY", "");
    dir.write("NEXT", "x");

    const outcome r = run_vasket(dir, {"-ab", "x.ssd", "EMPTY", "NEXT"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "adding file EMPTY\nadding file NEXT\n\n");
    EXPECT_EQ(dir.read("x.ssd"), image_with({{'$', "EMPTY", 0, 0, ""}, {'$', "NEXT", 0, 0, "x"}}));
}

// The files that did not go on the image were asked for and not added: status 1.
TEST(Add, FileEndingOnTheLastSectorFitsAndOneSectorMoreEndsTheList)
{
    scratch_dir dir;
    dir.write("x.ssd", image_with({}, "", 4)); // sectors 2 and 3 are free
    dir.write("FIT", std::string(512, 'f'));
    dir.write("MORE", "m");

    const outcome r = run_vasket(dir, {"-abr", "x.ssd", "FIT", "MORE", "MISSING"});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "adding file FIT\nNot enough space on the diskimage\n\n");
    EXPECT_EQ(dir.read("x.ssd"), image_with({{'$', "FIT", 0, 0, std::string(512, 'f')}}, "", 4));
    EXPECT_FALSE(dir.exists("FIT"));
    EXPECT_EQ(dir.read("MORE"), "m"); // the file that did not fit is kept
}

TEST(Add, ThirtyFirstFileIsTheLast)
{
    std::vector<test_file> thirty;
    for (int i = 0; i < 30; ++i)
        thirty.push_back({'$', "F" + std::to_string(i), 0, 0, ""});
    std::string img = image_with(thirty);
    put_raw_entry(img, 30, "STALE", '$', 1, 2, 3, 0, 9); // bytes of an unused slot

    scratch_dir dir;
    dir.write("x.ssd", img);
    dir.write("A", "a");
    dir.write("B", "b");

    const outcome r = run_vasket(dir, {"-ab", "x.ssd", "A", "B"});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "adding file A\nThere are already 31 files on the diskimage\n\n");
    std::vector<test_file> all = thirty;
    all.push_back({'$', "A", 0, 0, "a"});
    EXPECT_EQ(dir.read("x.ssd"), image_with(all));
}

TEST(Add, InfoFilesInTheListArePassedOverAndMissingFilesSkipped)
{
    scratch_dir dir;
    dir.write("x.ssd", image_with({}));
    dir.write("x.inf", "i");
    dir.write("X.INF", "u");
    dir.write("X.INF.inf", "$.UPPER 0 0");
    dir.write(".inf", "d");
    dir.write(".inf.inf", "$.DOT 0 0");
    dir.write("NOINFO", "n");
    dir.write("NOARCH.inf", "$.NOARCH 0 0");

    const outcome r = run_vasket(dir, {"-a", "x.ssd", "x.inf", "X.INF", "NOINFO", "NOARCH", ".inf"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "adding file X.INF\n"
                     "Info file NOINFO.inf cannot be opened, skipping file\n"
                     "Archive file NOARCH cannot be opened\n"
                     "adding file .inf\n\n");
    EXPECT_EQ(dir.read("x.ssd"), image_with({{'$', "UPPER", 0, 0, "u"}, {'$', "DOT", 0, 0, "d"}}));
}

TEST(Add, MissingImageIsMadeFirst)
{
    scratch_dir dir;
    dir.write("GAME", "abc");

    const outcome added = run_vasket(dir, {"-ab", "new.ssd", "GAME"});
    EXPECT_EQ(added.status, 0);
    EXPECT_EQ(added.out, "New diskimage made\nadding file GAME\n\n");
    EXPECT_EQ(dir.read("new.ssd"), image_with({{'$', "GAME", 0, 0, "abc"}}, "", 800, 3));

    const outcome no_list = run_vasket(dir, {"-a", "other.ssd"});
    EXPECT_EQ(no_list.status, 1);
    EXPECT_EQ(no_list.out, "New diskimage made\nNo archive file list given\n");
    EXPECT_EQ(dir.read("other.ssd"), image_with({}, "", 800, 3));
}

TEST(Add, RefusalsLeaveImageAndArchiveFilesAlone)
{
    std::string damaged = image_with({{'$', "A", 0, 0, "a"}});
    damaged[261] = 12;
    const std::string good = image_with({{'$', "A", 0, 0, "a"}});
    const struct {
        const char* what;
        std::string image;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
    } cases[] = {
        {"damaged count byte", damaged, {"-abr", "x.ssd", "GAME"}, "", 1, "bad diskimage (fileno byte)\n"},
        {"option word typed", good, {}, "-a x.ssd\n", 1,
         "Which option?Name of the bbc disk image?No archive file list given\n"},
        {"the image itself", good, {"-abr", "x.ssd", "x.ssd"}, "", 1,
         "Archive file x.ssd is the diskimage itself, skipping file\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        dir.write("x.ssd", c.image);
        dir.write("GAME", "abc");

        const outcome r = run_vasket(dir, c.args, c.input);

        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read("x.ssd"), c.image);
        EXPECT_EQ(dir.read("GAME"), "abc");
    }
}

// The missing list is told before anything is done with the image, also for
// an image that can be read but not updated.
TEST(Add, MissingListIsToldForAnImageThatCannotBeUpdated)
{
    scratch_dir dir;
    dir.write("x.ssd", image_with({}));
    chmod(dir.at("x.ssd").c_str(), 0444);
    run_options unprivileged;
    unprivileged.unprivileged = true; // as root, permissions bind only another user

    const outcome r = run_vasket_with(dir, {"-a", "x.ssd"}, unprivileged);

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "No archive file list given\n");
    chmod(dir.at("x.ssd").c_str(), 0644);
    EXPECT_EQ(dir.read("x.ssd"), image_with({}));
}

TEST(Add, ExistingImageThatCannotBeReadIsNotReplaced)
{
    scratch_dir dir;
    dir.make_dir("dir.ssd");
    dir.write("GAME", "abc");
    const outcome r = run_vasket(dir, {"-ab", "dir.ssd", "GAME"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File dir.ssd cannot be opened\n\n");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"GAME", "dir.ssd"}));

    run_options unprivileged;
    unprivileged.unprivileged = true; // as root, permissions bind only another user
    for (const mode_t mode : {0000, 0444}) { // unreadable, and readable but not writable
        SCOPED_TRACE(mode);
        dir.write("x.ssd", image_with({}));
        chmod(dir.at("x.ssd").c_str(), mode);
        const outcome locked = run_vasket_with(dir, {"-ab", "x.ssd", "GAME"}, unprivileged);
        EXPECT_EQ(locked.status, 1);
        EXPECT_EQ(locked.out, "File x.ssd cannot be opened\n\n");
        chmod(dir.at("x.ssd").c_str(), 0644);
        EXPECT_EQ(dir.read("x.ssd"), image_with({}));
        remove(dir.at("x.ssd").c_str());
    }
}

TEST(Add, ImageShorterThanItsCatalogueIsFilledWithZeros)
{
    const test_file a{'$', "A", 0, 0, std::string(700, 'a')}; // sectors 2-4
    std::string img = image_with({a});
    img.resize(600);
    scratch_dir dir;
    dir.write("x.ssd", img);
    dir.write("B", "b");

    const outcome r = run_vasket(dir, {"-ab", "x.ssd", "B"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "adding file B\n\n");
    std::string expected = image_with({a, {'$', "B", 0, 0, "b"}});
    expected.replace(600, 1280 - 600, std::string(1280 - 600, '\0'));
    EXPECT_EQ(dir.read("x.ssd"), expected);
}

TEST(Add, WriteErrorStopsTheRunAndDeletesNothing)
{
    scratch_dir dir;
    dir.write("x.ssd", image_with({}));
    dir.write("BIG", std::string(5000, 'b'));
    dir.write("BIG.inf", "$.BIG 0 0");
    dir.write("NEXT", "n");
    dir.write("NEXT.inf", "$.NEXT 0 0");

    const outcome r = run_vasket_with_file_limit(dir, {"-ar", "x.ssd", "BIG", "NEXT"}, 2048);

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "adding file BIG\nFile x.ssd cannot be written\n");
    EXPECT_EQ(dir.read("BIG"), std::string(5000, 'b'));
    EXPECT_EQ(dir.read("BIG.inf"), "$.BIG 0 0");
    EXPECT_TRUE(dir.exists("NEXT"));
}

TEST(Add, LetterRDeletesEachPairOnceItIsOnTheImage)
{
    scratch_dir dir;
    dir.write("x.ssd", image_with({}));
    dir.write("GAME", "abc");
    dir.write("GAME.inf", "$.GAME 1900 8023");

    const outcome r = run_vasket(dir, {"-ar", "x.ssd", "GAME"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.files(), std::vector<std::string>{"x.ssd"});
    EXPECT_EQ(dir.read("x.ssd"), image_with({{'$', "GAME", 0x1900, 0x8023, "abc"}}));
}

// With r the info file of an archive file is deleted, but never when that name
// is the image the file was just added to.
TEST(Add, LetterRNeverDeletesTheImage)
{
    for (const char* option : {"-abr", "-ar"}) {
        SCOPED_TRACE(option);
        scratch_dir dir;
        dir.write("x.inf", image_with({}, "", 800, 3));
        dir.write("x", "abc");

        const outcome r = run_vasket(dir, {option, "x.inf", "x"});

        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "adding file x\n\n");
        EXPECT_EQ(dir.files(), std::vector<std::string>{"x.inf"});
        const std::string after = dir.read("x.inf");
        ASSERT_EQ(after.size(), 768u);
        EXPECT_EQ(after.substr(512), "abc" + std::string(253, '\0'));
        EXPECT_EQ(byte_of(after, 261), 8u);
    }
}

// Slot 0 holds a low file and slot 1 a higher one, out of the usual order, as
// another tool may leave them: the new file goes after the highest end of any
// file, never over the higher one, and the space check is made there.
TEST(Add, NewFileGoesAfterTheHighestEndOfAnyFile)
{
    const auto with_sectors = [](int sectors) {
        std::string img(13 * 256, '\0');
        put_bytes(img, 261, {16, 0x00, static_cast<unsigned>(sectors)});
        put_raw_entry(img, 0, "LOW", '$', 0, 0, 256, 0x00, 2);     // sector 2
        put_raw_entry(img, 1, "HIGH", '$', 0, 0, 0x300, 0x00, 10); // sectors 10-12
        img.replace(2 * 256, 256, std::string(256, 'l'));
        img.replace(10 * 256, 0x300, std::string(0x300, 'h'));
        return img;
    };
    std::string added = with_sectors(14) + "n" + std::string(255, '\0');
    added[261] = 24;
    put_raw_entry(added, 0, "NEW", '$', 0, 0, 1, 0x00, 13);
    put_raw_entry(added, 1, "LOW", '$', 0, 0, 256, 0x00, 2);
    put_raw_entry(added, 2, "HIGH", '$', 0, 0, 0x300, 0x00, 10);
    const struct {
        const char* what;
        std::string before;
        int status;
        std::string out;
        std::string after;
    } cases[] = {
        {"room after the highest file", with_sectors(14), 0, "adding file NEW\n\n", added},
        {"no room after it", with_sectors(13), 1, "Not enough space on the diskimage\n\n", with_sectors(13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        dir.write("x.ssd", c.before);
        dir.write("NEW", "n");

        const outcome r = run_vasket(dir, {"-ab", "x.ssd", "NEW"});

        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read("x.ssd"), c.after);
    }
}

// A link that points nowhere is no unreadable image: -a makes the new image in
// its place, as -new does, and creates nothing where the link pointed.
TEST(Add, ALinkThatPointsNowhereGetsTheNewImage)
{
    scratch_dir dir;
    std::filesystem::create_symlink("gone.ssd", dir.at("x.ssd"));
    dir.write("GAME", "abc");

    const outcome r = run_vasket(dir, {"-ab", "x.ssd", "GAME"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "New diskimage made\nadding file GAME\n\n");
    EXPECT_EQ(dir.read("x.ssd"), image_with({{'$', "GAME", 0, 0, "abc"}}, "", 800, 3));
    EXPECT_FALSE(std::filesystem::is_symlink(dir.at("x.ssd")));
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"GAME", "x.ssd"}));
}

// A damaged catalogue whose file in slot 0 ends inside the catalogue sectors
// would have the new file written over the catalogue: refused, image untouched.
TEST(Add, FreeSpaceInsideTheCatalogueIsRefused)
{
    std::string img = image_with({}, "TITLE");
    put_raw_entry(img, 0, "ZERO", '$', 0, 0, 0, 0x00, 0); // length 0 at sector 0
    img[261] = 8;
    scratch_dir dir;
    dir.write("x.ssd", img);
    dir.write("G", "abc");

    const outcome r = run_vasket(dir, {"-abr", "x.ssd", "G"});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File x.ssd: the file in slot 0 ends inside the catalogue\n");
    EXPECT_EQ(dir.read("x.ssd"), img);
    EXPECT_EQ(dir.read("G"), "abc");
}

// Extraction and adding are inverse: every file extracted and added to a new
// image lists with the same name, addresses, length, access and CRC.
TEST(Add, ExtractedFilesAddedToANewImageListTheSame)
{
    scratch_dir dir;
    dir.write("rt.ssd", image_with({{'$', "ONE", 0x1900, 0x8023, std::string(1000, '1')},
                                    {'A', "TWO", 0xFF1900, 0xFF8023, "", true},
                                    {'B', "THREE", 0x0E00, 0x0E00, std::string(256, '3')},
                                    {'$', "FOUR", 0x3000, 0x3000, "abc"}},
                                   "", 800, 3));

    const outcome extracted = run_vasket(dir, {"-e", "rt.ssd"});
    ASSERT_EQ(extracted.status, 0) << extracted.out;

    // Lowest file first, so the new image has the old one's layout.
    const outcome added = run_vasket(dir, {"-a", "copy.ssd", "rt.$_ONE", "rt.A_TWO", "rt.B_THREE", "rt.$_FOUR"});
    EXPECT_EQ(added.status, 0);
    EXPECT_EQ(added.out, "New diskimage made\n"
                         "adding file rt.$_ONE\nadding file rt.A_TWO\nadding file rt.B_THREE\nadding file rt.$_FOUR\n\n");

    const outcome before = run_vasket(dir, {"-crc", "rt.ssd"});
    const outcome after = run_vasket(dir, {"-crc", "copy.ssd"});
    EXPECT_EQ(before.status, 0);
    EXPECT_EQ(after.status, 0);
    EXPECT_EQ(after.out, before.out);
    EXPECT_EQ(dir.read("copy.ssd"), dir.read("rt.ssd"));
}

// A file that yields fewer bytes than its size says (here a system file that
// reports 4096 bytes and holds a few) must not be entered padded with zeros,
// nor deleted by letter r.
TEST(Add, AnArchiveFileShorterThanItsSizeIsNotEntered)
{
    const char* short_file = "/sys/devices/system/cpu/online";
    if (!std::filesystem::exists(short_file) || std::filesystem::file_size(short_file) != 4096)
        GTEST_SKIP() << "no system file that reports more bytes than it holds";
    scratch_dir dir;
    dir.write("x.ssd", image_with({}));
    std::filesystem::create_symlink(short_file, dir.at("CPUS"));

    const outcome r = run_vasket(dir, {"-abr", "x.ssd", "CPUS"});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "adding file CPUS\nArchive file CPUS cannot be read\n");
    EXPECT_EQ(dir.read("x.ssd").substr(0, 512), image_with({}).substr(0, 512));
    EXPECT_TRUE(dir.exists("CPUS"));
}
