// -c and -crc through the built binary: the listing text to the character and
// the tests every image command shares.
#include <gtest/gtest.h>

#include "support/image_builder.h"
#include "support/run_vasket.h"

namespace {
const std::string column_header = "File       Load   Exec  Length Access  startsector\n";

// The same header is expected from -c and -crc, so the CRC values stand under no column name of
// their own. An empty title must print as "(no name)", and an empty boot text leaves the space
// after "bootoption:" in place.
std::string header(const std::string& title, int sectors, const std::string& boot)
{
    return "\nDisk :" + (title.empty() ? std::string("(no name)") : title) + "\n" + std::to_string(sectors) +
           " sectors on disk\nbootoption: " + boot + "\n" + column_header;
}
} // namespace

// With no files the total follows the column names directly: no blank line and no "0 files" line
// come between them.
TEST(Listing, EmptyCatalogueGivesHeaderAndTotalWithoutFooter)
{
    scratch_dir dir;
    dir.write("e.ssd", image_with({}));
    const outcome r = run_vasket(dir, {"-c", "e.ssd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, header("", 800, "none") + "Total 0 bytes\n");
    EXPECT_EQ(r.err, "");
}

TEST(Listing, ColumnsOfLockedAndUnlockedFiles)
{
    scratch_dir dir;
    std::string img = image_with({}, "GAMES", 800, 3);
    // Slot 0: A.DATA at sector 300, length 0x12345; slot 1: $.HELLO, locked, at sector 2.
    img[261] = 16;
    // Byte 261 holds eight times the number of files, so 16 announces two. The packed byte 0x11
    // gives the start sector and the length their high bits: 0x100 + 0x2C is sector 300, and
    // 0x10000 + 0x2345 is length 0x12345.
    put_raw_entry(img, 0, "DATA   ", 'A', 0x3000, 0x0000, 0x2345, 0x11, 0x2C);
    // Bit 7 of the directory byte is the lock. In 0xCC both address fields have their two high
    // bits set, which the listing shows as the prefix FF: 0x1900 becomes FF1900.
    put_raw_entry(img, 1, "HELLO  ", '$' | 0x80, 0x1900, 0x8023, 0x0200, 0xCC, 0x02);
    dir.write("g.ssd", img);

    const outcome r = run_vasket(dir, {"-c", "g.ssd"});
    EXPECT_EQ(r.status, 0);
    // Addresses and lengths are in hex, start sectors and the total in decimal: 0x12345 + 0x200 is
    // 74565 + 512 = 75077.
    EXPECT_EQ(r.out, header("GAMES", 800, "*EXEC !BOOT") +
                         "A.DATA      3000      0  12345           300\n"
                         "$.HELLO   FF1900 FF8023    200 Locked      2\n"
                         "\n2 files\n"
                         "Total 75077 bytes\n");
}

TEST(Listing, CrcColumnAndFooterForOneFile)
{
    scratch_dir dir;
    dir.write("c.ssd", image_with({{'$', "ABC", 0x1900, 0x8023, "abc"}}));
    const outcome r = run_vasket(dir, {"-crc", "c.ssd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, header("", 800, "none") +
                         "$.ABC       1900   8023      3             2       CRC= 9DD6\n"
                         "\n1 file\n"
                         "Total 3 bytes\n");
}

TEST(Listing, CrcCoversEveryByteOfLongAndEmptyFiles)
{
    scratch_dir dir;
    // 70000 bytes is 0x11170, more than 16 bits hold, so the length needs its high bits from the
    // packed byte. As 7 is odd, the pattern runs through all 256 byte values before it repeats.
    std::string big;
    for (int i = 0; i < 70000; ++i)
        big.push_back(static_cast<char>((i * 7 + 3) % 256));
    dir.write("b.ssd", image_with({{'$', "EMPTY", 0, 0, ""}, {'$', "BIG", 0, 0, big}}));
    const outcome r = run_vasket(dir, {"-crc", "b.ssd"});
    EXPECT_EQ(r.status, 0);
    // The file given last is listed first. Both start at sector 2 because the empty file takes no
    // sector, and its CRC is the start value 0000.
    EXPECT_EQ(r.out, header("", 800, "none") +
                         "$.BIG          0      0  11170             2       CRC= 8213\n"
                         "$.EMPTY        0      0      0             2       CRC= 0000\n"
                         "\n2 files\n"
                         "Total 70000 bytes\n");
}

TEST(Listing, TitleAndBootOptionRules)
{
    const struct {
        std::string title;
        unsigned byte262;
        std::string expected_header;
    } cases[] = {
        {"TWELVECHARSX", 0x13, header("TWELVECHARSX", 0x320, "*LOAD !BOOT")},
        {"", 0x20, header("", 0x20, "*RUN !BOOT")},
        {"X", 0x50, header("X", 0x20, "")},   // boot option 5 has no name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        scratch_dir dir;
        std::string img = image_with({}, c.title);
        // The low two bits are the high bits of the sector count and the upper half is the boot
        // option. 0x13 with 0x20 in byte 263 gives 0x320 = 800 sectors and option 1; 0x20 gives 32
        // sectors and option 2.
        img[262] = static_cast<char>(c.byte262);
        img[263] = 0x20;
        dir.write("t.ssd", img);
        const outcome r = run_vasket(dir, {"-c", "t.ssd"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.expected_header + "Total 0 bytes\n");
    }
}

TEST(Listing, ZeroAtTheThirdTitleByteCutsTheTitle)
{
    scratch_dir dir;
    std::string img = image_with({}, "ABCDEFGHIJKL");
    // The zero lies at offset 3, so three characters remain. The letters E to L behind it, four of
    // them in the second sector, must not show up again.
    img[3] = 0;
    dir.write("t.ssd", img);
    EXPECT_EQ(run_vasket(dir, {"-c", "t.ssd"}).out, header("ABC", 800, "none") + "Total 0 bytes\n");
}

TEST(Listing, TotalSumsLengthsNotSectors)
{
    scratch_dir dir;
    dir.write("t.ssd", image_with({{'$', "ONE", 0, 0, "1"}, {'$', "TWO", 0, 0, std::string(257, '2')}}));
    const outcome r = run_vasket(dir, {"-c", "t.ssd"});
    EXPECT_EQ(r.status, 0);
    // The expected tail is exactly 25 characters long. The files take one and two sectors, so a
    // total made from sectors would be 768 instead of 1 + 257 = 258.
    EXPECT_EQ(r.out.substr(r.out.size() - 25), "\n2 files\nTotal 258 bytes\n");
}

// A DFS catalogue has room for 31 files at most, so this is the full case: the count byte is 31 x
// 8 = 248.
TEST(Listing, ThirtyOneEntriesAreListed)
{
    std::vector<test_file> files;
    for (int i = 0; i < 31; ++i)
        files.push_back({'$', "F" + std::to_string(i), 0, 0, ""});
    scratch_dir dir;
    dir.write("full.ssd", image_with(files));
    const outcome r = run_vasket(dir, {"-c", "full.ssd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("$.F30          0      0      0             2\n$.F29"), std::string::npos);
    EXPECT_NE(r.out.find("\n31 files\nTotal 0 bytes\n"), std::string::npos);
}

TEST(Listing, FileRunningPastTheEndStopsTheCrcListingMidLine)
{
    scratch_dir dir;
    std::string img = image_with({{'$', "BIG", 0, 0, std::string(600, 'x')}});
    img.resize(512 + 300); // the file needs 3 sectors; the image ends inside its second
    dir.write("big.ssd", img);

    const outcome crc = run_vasket(dir, {"-crc", "big.ssd"});
    EXPECT_EQ(crc.status, 1);
    // The line is printed up to the length, 600 = 0x258, before the file's bytes are read; the
    // message then takes the place of the start sector, and no footer or total follows.
    EXPECT_EQ(crc.out, header("", 800, "none") + "$.BIG          0      0    258       " +
                           "unexpected end of the diskimage at file $.BIG\n\n");

    // Without CRCs the file's bytes are never read.
    const outcome plain = run_vasket(dir, {"-c", "big.ssd"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, header("", 800, "none") + "$.BIG          0      0    258             2\n\n1 file\nTotal 600 bytes\n");
}

TEST(SharedImageTests, DamagedOrMissingImagesAreRefused)
{
    // 12 is no multiple of 8, so it cannot be a file count.
    std::string bad_count = image_with({{'$', "A", 0, 0, "a"}});
    bad_count[261] = 12;
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string bytes; // empty: no file is written
        std::string out;
    } cases[] = {
        {"missing", {"-c", "none.ssd"}, "", "File none.ssd cannot be opened\n\n"},
        {"511 bytes", {"-c", "i.ssd"}, std::string(511, '\0'), "nothing on the diskimage\n\n"},
        {"511 bytes, crc", {"-crc", "i.ssd"}, std::string(511, '\0'), "nothing on the diskimage\n\n"},
        {"count byte 12", {"-crc", "i.ssd"}, bad_count, "bad diskimage (fileno byte)\n"},
        {"a directory", {"-c", "dir"}, "", "File dir cannot be opened\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        // The directory is there in each round, though only the last case names it: a path that
        // exists but is no file gets the same message as a missing one.
        dir.make_dir("dir");
        if (!c.bytes.empty())
            dir.write("i.ssd", c.bytes);
        const outcome r = run_vasket(dir, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

// 512 bytes, two sectors, is the smallest image accepted, one byte more than the refused 511. A
// sector count of 0 is printed as it stands and is not taken for damage.
TEST(SharedImageTests, A512ByteImageWithZeroCountIsAnEmptyDisc)
{
    scratch_dir dir;
    dir.write("z.ssd", std::string(512, '\0'));
    const outcome r = run_vasket(dir, {"-c", "z.ssd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, header("", 0, "none") + "Total 0 bytes\n");
}
