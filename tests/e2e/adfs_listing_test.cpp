// -c, -crc and -e of ADFS images through the built binary: S, M and L discs
// built byte by byte, the listing of a tree directory by directory, folders and
// info files, lists of names and patterns, host names from any name, damaged
// images read as far as they can be, and the refusals of the commands that
// change a DFS image.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/adfs_builder.h"
#include "support/run_vasket.h"

namespace {
// Must stay ahead of small_listing, which is built from it at start-up: the globals of one source
// file are initialised in the order of their definitions, so in the other order a string not yet
// constructed would be joined in.
const std::string column_header = "Name           Load     Exec   Length Access startsector\n";

// $ at 2-6; BASIC (a directory) at 7-11, ELITE at 12-14, ZAP at 15, BASIC's PROG
// at 16; one free run from 17 on.
adfs_test_disc small_disc(long sectors = 640)
{
    adfs_test_disc disc;
    disc.sectors = sectors;
    disc.title = "Check";
    // The order of the entries decides their sectors. A directory takes 5 sectors (0x500 bytes),
    // ELITE's 600 bytes round up to 3 (two hold just 512) and ZAP takes 1. PROG follows everything
    // that stands in $ itself, so it lands at 7 + 5 + 3 + 1 = 16.
    disc.root = {adfs_dir("BASIC", {adfs_file("PROG", 0x1900, 0x8023, "abc")}, "Basic"),
                 adfs_file("ELITE", 0xFFFF1900, 0xFFFF8023, std::string(600, 'e'), "LWR"),
                 adfs_file("ZAP", 0, 0, "123456789")};
    return disc;
}

// The totals count files and leave directories out: 3 + 600 + 9 = 612 bytes. Sectors 0 to 16 are
// in use, so 640 - 17 = 623 are free. A change to small_disc() must be followed here and in the
// other tests that spell out its sums.
const std::string small_listing = "\nDirectory :$\n"
                                  "Title :Check\n" +
                                  column_header +
                                  "BASIC             0        0      500 DLR         7\n"
                                  "ELITE      FFFF1900 FFFF8023      258 LWR        12\n"
                                  "ZAP               0        0        9 WR         15\n"
                                  "\nDirectory :$.BASIC\n"
                                  "Title :Basic\n" +
                                  column_header +
                                  "PROG           1900     8023        3 WR         16\n"
                                  "\n3 files\n"
                                  "Total 612 bytes\n"
                                  "640 sectors on disk, 623 free\n"
                                  "bootoption: none\n";
} // namespace

TEST(AdfsListing, TheTreeDirectoryByDirectoryThenTheFreeSpaceAndBootOption)
{
    scratch_dir dir;
    dir.write("t.adf", adfs_image(small_disc()));
    const outcome r = run_vasket(dir, {"-c", "t.adf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, small_listing);
    EXPECT_EQ(r.err, "");

    // Every ending, in any letter case, is an ADFS image.
    for (const char* name : {"t.ADS", "t.adM"}) {
        // The same 640-sector image goes under both names, and the listing must still say 640
        // sectors for t.adM: the size is not taken from the ending.
        dir.write(name, adfs_image(small_disc()));
        EXPECT_EQ(run_vasket(dir, {"-c", name}).out, small_listing) << name;
    }
}

TEST(AdfsListing, CrcOfAThreeDeepTreeOnAnMDisc)
{
    adfs_test_disc disc;
    disc.sectors = 1280;
    disc.boot = 2;
    // The title is the last argument, so One belongs to A and Two to B, while $ and C have none
    // and show (no title). MID is empty: its start sector is 0 and its CRC, taken over no bytes,
    // is 0000. In use are 2 sectors of map, 4 directories of 5 and 1 for DEEP, 23 in all, which
    // leaves 1280 - 23 = 1257.
    disc.root = {adfs_dir("A", {adfs_dir("B", {adfs_dir("C", {adfs_file("DEEP", 0x3000, 0x3000, "abc", "LR")})},
                                         "Two"),
                                adfs_file("MID", 0, 0, "")},
                          "One")};
    scratch_dir dir;
    dir.write("m.adm", adfs_image(disc));
    const outcome r = run_vasket(dir, {"-crc", "m.adm"});
    EXPECT_EQ(r.status, 0);
    // $.A at 7, $.A.B at 12, $.A.B.C at 17, DEEP at 22; MID has no sectors.
    EXPECT_EQ(r.out, "\nDirectory :$\nTitle :(no title)\n" + column_header +
                         "A                 0        0      500 DLR         7\n"
                         "\nDirectory :$.A\nTitle :One\n" + column_header +
                         "B                 0        0      500 DLR        12\n"
                         "MID               0        0        0 WR          0       CRC= 0000\n"
                         "\nDirectory :$.A.B\nTitle :Two\n" + column_header +
                         "C                 0        0      500 DLR        17\n"
                         "\nDirectory :$.A.B.C\nTitle :(no title)\n" + column_header +
                         "DEEP           3000     3000        3 LR         22       CRC= 9DD6\n"
                         "\n2 files\nTotal 3 bytes\n1280 sectors on disk, 1257 free\nbootoption: *RUN !BOOT\n");
}

TEST(AdfsListing, AnLDiscIsReadAcrossItsInterleavedSidesToItsLastSector)
{
    // A file of 3 sectors ends at sector 2559, on side 1's last track; another
    // starts on side 0's last track and goes on to side 1's first.
    const std::string last = std::string(256, 'a') + std::string(256, 'b') + std::string(200, 'c');
    // A side has 80 tracks of 16 sectors, so side 0 ends at sector 1279. From 1264 the x half
    // fills side 0's last track and the y half, from 1280 on, side 1's first. With one letter per
    // track, tracks swapped or read twice change the bytes.
    const std::string across = std::string(16 * 256, 'x') + std::string(16 * 256, 'y');
    adfs_test_disc disc;
    disc.sectors = 2560;
    // The last argument fixes the start sector instead of leaving the place to the builder. LAST
    // takes 2557 to 2559, the end of the disc. Free are 2560 - 7 - 32 - 3 = 2518 sectors.
    disc.root = {adfs_file("ACROSS", 0, 0, across, "WR", 1264), adfs_file("LAST", 0, 0, last, "WR", 2557)};
    scratch_dir dir;
    dir.write("l.adl", adfs_l_file(adfs_image(disc)));

    const outcome r = run_vasket(dir, {"-crc", "l.adl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\nDirectory :$\nTitle :(no title)\n" + column_header +
                         "ACROSS            0        0     2000 WR       1264       CRC= " + test_crc(across) + "\n" +
                         "LAST              0        0      2C8 WR       2557       CRC= " + test_crc(last) + "\n" +
                         "\n2 files\nTotal 8904 bytes\n2560 sectors on disk, 2518 free\nbootoption: none\n");

    const outcome e = run_vasket(dir, {"-e", "l.adl"});
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(dir.read("l.$/LAST"), last);
    EXPECT_EQ(dir.read("l.$/ACROSS"), across);
}

TEST(AdfsListing, FortySevenEntriesOfTenCharactersAndEveryAccessBit)
{
    const char* access[] = {"R", "W", "L", "E", "r", "w", "RWLErw"};
    // The letters the listing shows for the access string at the same index. The public bits r and
    // w show nothing, and RWLErw comes out as ELWR, so the order of printing is not that of the
    // string given.
    const char* letters[] = {"R", "W", "L", "E", "", "", "ELWR"};
    adfs_test_disc disc;
    std::string expected = "\nDirectory :$\nTitle :(no title)\n" + column_header;
    std::vector<std::string> names;
    for (int n = 0; n < 47; ++n) {
        // FILE, a letter for the tens, a digit for the units and WXYZ make ten characters: n = 46
        // gives FILEE6WXYZ. The names rise with n, which keeps the entries in the sorted order of
        // an ADFS directory.
        std::string name = "FILE" + std::string(1, static_cast<char>('A' + n / 10)) + std::to_string(n % 10) + "WXYZ";
        names.push_back(name);
        // Neighbouring files hold different letters, so a file read from the sector next to its
        // own is noticed.
        disc.root.push_back(adfs_file(name, 0, 0, std::string(1, static_cast<char>('a' + n % 26)), access[n % 7]));
        // A line is 52 characters with its line end: 10 of name, three numbers of 9, a blank, 6 of
        // access, 3 blanks, 4 of sector. Nothing is cut at 80.
        char line[80];
        std::snprintf(line, sizeof line, "%s        0        0        1 %-6s   %4d\n", name.c_str(), letters[n % 7], 7 + n);
        expected += line;
    }
    // The 47 files of one byte take a sector each, from 7 to 53, so 640 - 54 = 586 are free.
    expected += "\n47 files\nTotal 47 bytes\n640 sectors on disk, 586 free\nbootoption: none\n";
    scratch_dir dir;
    dir.write("f.ads", adfs_image(disc));

    const outcome r = run_vasket(dir, {"-c", "f.ads"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);

    EXPECT_EQ(run_vasket(dir, {"-e", "f.ads"}).status, 0);
    for (int n = 0; n < 47; ++n)
        EXPECT_EQ(dir.read("f.$/" + names[static_cast<std::size_t>(n)]), std::string(1, static_cast<char>('a' + n % 26)));
    // L set: "Locked" in the info file.
    EXPECT_EQ(dir.read("f.$/" + names[2] + ".inf"), "$." + names[2] + "      0      0 Locked CRC=" + test_crc("c"));
    // Index 0 has access R alone: without L the CRC follows the addresses directly.
    EXPECT_EQ(dir.read("f.$/" + names[0] + ".inf"), "$." + names[0] + "      0      0 CRC=" + test_crc("a"));
}

TEST(AdfsListing, AMapWithSeveralRunsGivesTheirSum)
{
    adfs_test_disc disc;
    // Gaps at 7-99, 101-199 and after 200: three free runs.
    disc.root = {adfs_file("A", 0, 0, "a", "WR", 100), adfs_file("B", 0, 0, "b", "WR", 200)};
    std::string img = adfs_image(disc);
    // This byte of the map marks the end of the list of free runs, at 3 bytes a run, so 9 means
    // three runs. It is asserted first because with a single run the sum below would prove
    // nothing. The runs are 93, 99 and 439 sectors long, together 631.
    ASSERT_EQ(img[256 + 254], 9);
    scratch_dir dir;
    dir.write("r.adf", img);
    const outcome r = run_vasket(dir, {"-c", "r.adf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\nDirectory :$\nTitle :(no title)\n" + column_header +
                         "A                 0        0        1 WR        100\n"
                         "B                 0        0        1 WR        200\n"
                         "\n2 files\nTotal 2 bytes\n640 sectors on disk, 631 free\nbootoption: none\n");
}

TEST(AdfsExtract, FoldersMirrorTheDirectoriesWithInfoFilesAndTheListing)
{
    scratch_dir dir;
    const std::string img = adfs_image(small_disc());
    dir.write("t.adf", img);
    const outcome r = run_vasket(dir, {"-e", "t.adf"});
    EXPECT_EQ(r.status, 0);
    // Extracting a whole disc prints nothing: the listing goes to t.cat, which is compared below.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // files() names folders as well as files, so the comparison also shows that nothing else was
    // left behind.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"t.$", "t.$/BASIC", "t.$/BASIC/PROG", "t.$/BASIC/PROG.inf",
                                                     "t.$/ELITE", "t.$/ELITE.inf", "t.$/ZAP", "t.$/ZAP.inf",
                                                     "t.adf", "t.cat"}));
    EXPECT_EQ(dir.read("t.$/ELITE"), std::string(600, 'e'));
    EXPECT_EQ(dir.read("t.$/ELITE.inf"), "$.ELITE   FFFF1900 FFFF8023 Locked CRC=" + test_crc(std::string(600, 'e')));
    EXPECT_EQ(dir.read("t.$/BASIC/PROG"), "abc");
    // The name is padded to 9 columns, then come a blank and the addresses in at least 6 columns.
    // $.BASIC.PROG is 12 characters long and is not cut; it pushes the addresses to the right.
    EXPECT_EQ(dir.read("t.$/BASIC/PROG.inf"), "$.BASIC.PROG   1900   8023 CRC=9DD6");
    EXPECT_EQ(dir.read("t.$/ZAP.inf"), "$.ZAP          0      0 CRC=31C3");
    EXPECT_EQ(dir.read("t.cat"), small_listing);
    EXPECT_EQ(dir.read("t.adf"), img);
}

TEST(AdfsExtract, LettersChooseTheFolders)
{
    // Compared with plain -e, which gives t.$/BASIC: d makes the image's name a folder (t/$), s
    // drops that name and # drops the $ level. With # but neither d nor s, the image's name goes
    // in front of the top entries, as in t.BASIC. The listing is called t.cat in all five cases.
    const struct { const char* word; std::vector<std::string> files; } cases[] = {
        {"-ed", {"t", "t/$", "t/$/BASIC", "t/$/BASIC/PROG", "t/$/ELITE", "t/$/ZAP", "t.adf", "t.cat"}},
        {"-ed#", {"t", "t/BASIC", "t/BASIC/PROG", "t/ELITE", "t/ZAP", "t.adf", "t.cat"}},
        {"-es#b", {"BASIC", "BASIC/PROG", "ELITE", "ZAP", "t.adf", "t.cat"}},
        {"-e#b", {"t.BASIC", "t.BASIC/PROG", "t.ELITE", "t.ZAP", "t.adf", "t.cat"}},
        {"-esr", {"$", "$/BASIC", "$/BASIC/PROG", "$/ELITE", "$/ZAP", "t.cat"}}, // every file written: the image goes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        scratch_dir dir;
        dir.write("t.adf", adfs_image(small_disc()));
        const outcome r = run_vasket(dir, {c.word, "t.adf"});
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> files;
        for (const std::string& f : dir.files())
            if (!f.ends_with(".inf"))
                files.push_back(f);
        std::vector<std::string> want = c.files;
        // files() comes sorted by bytes, where '.' stands before '/': t.adf precedes t/$, unlike
        // in the table above.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(files, want);
    }
}

TEST(AdfsExtract, AListTakesFullNamesPatternsPerPartAndDirectories)
{
    // A name that does not begin with $ is taken from $: zap means $.ZAP, whatever its letter
    // case, and *.PR#G means $.*.PR#G, where * covers the part BASIC and # one character. NONE
    // matches nothing and causes neither a message nor a failing status. The written names must
    // stand in listing order, files of $ first, because the output is compared as a whole.
    const struct { std::vector<std::string> list; std::vector<std::string> written; } cases[] = {
        {{"$.ZAP"}, {"$/ZAP"}},
        {{"zap", "$.basic.prog"}, {"$/ZAP", "$/BASIC/PROG"}},
        {{"$.*"}, {"$/ELITE", "$/ZAP", "$/BASIC/PROG"}},  // $.BASIC names a directory: the files below it
        {{"*.PR#G"}, {"$/BASIC/PROG"}},
        {{"$.E*", "NONE"}, {"$/ELITE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.front());
        scratch_dir dir;
        dir.write("t.adf", adfs_image(small_disc()));
        std::vector<std::string> args = {"-es", "t.adf"};
        args.insert(args.end(), c.list.begin(), c.list.end());
        const outcome r = run_vasket(dir, args);
        EXPECT_EQ(r.status, 0);
        std::string expected;
        long total = 0;
        for (const std::string& f : c.written) {
            expected += " " + f + "\n\n"; // the host name, and the end of its line
            // The sizes are those in small_disc(), with 3 for PROG: $.* gives 600 + 9 + 3 = 612.
            total += f == "$/ELITE" ? 600 : f == "$/ZAP" ? 9 : 3;
        }
        const std::size_t n = c.written.size();
        // The byte total covers the files picked, but the sector counts are those of the whole
        // disc in each case.
        expected += "number of files: " + std::to_string(n) + "\n\n" + std::to_string(n) + (n == 1 ? " file" : " files") +
                    "\nTotal " + std::to_string(total) + " bytes\n640 sectors on disk, 623 free\nbootoption: none\n";
        EXPECT_EQ(r.out, expected);
        for (const std::string& f : c.written)
            EXPECT_TRUE(dir.exists(f)) << f;
        // An extraction with a list writes no listing file, unlike one of the whole disc.
        EXPECT_FALSE(dir.exists("t.cat"));
    }
}

TEST(AdfsExtract, NamesFromTheImageNeverLeaveTheFolder)
{
    // A directory named "..", a file "a/b" in it, a file named "..", one of control bytes.
    adfs_test_disc disc;
    // The dots and the slash in these names become underscores: the directory turns into __, a/b
    // into a_b and ..x into __x. The control bytes reach the host name unchanged.
    disc.root = {adfs_dir("..", {adfs_file("a/b", 0, 0, "1")}), adfs_file("..x", 0, 0, "2"),
                 adfs_file(std::string("\x01\x02", 2), 0, 0, "3")};
    scratch_dir dir;
    // The run starts one level down, so that a file written above its working directory would
    // still be inside the scratch directory, where files() finds it.
    dir.make_dir("out");
    dir.write("out/t.adf", adfs_image(disc));
    const outcome r = run_vasket(dir, {"-e", "t.adf"}, "", "out");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("out/t.$/__/a_b"), "1");
    EXPECT_EQ(dir.read("out/t.$/__x"), "2");
    EXPECT_EQ(dir.read("out/t.$/\x01\x02"), "3");
    for (const std::string& f : dir.files())
        EXPECT_TRUE(f.starts_with("out")) << f;
}

TEST(AdfsDamaged, AnUnreadableDirectoryIsNamedAndTheRestIsRead)
{
    std::string img = adfs_image(small_disc());
    // The mark starts at byte 1 of a directory, behind its sequence number. A small h is enough to
    // make it no match, while the entries stay intact.
    img[adfs_sector(7) + 1] = 'h'; // $.BASIC has no Hugo marks
    scratch_dir dir;
    dir.write("t.adf", img);
    const outcome r = run_vasket(dir, {"-c", "t.adf"});
    EXPECT_EQ(r.status, 1);
    // PROG drops out of the count, leaving 600 + 9 = 609 bytes, but 623 sectors stay free: that
    // figure comes from the map and not from the directories that could be read.
    EXPECT_EQ(r.out, "\nDirectory :$\nTitle :Check\n" + column_header +
                         "BASIC             0        0      500 DLR         7\n"
                         "ELITE      FFFF1900 FFFF8023      258 LWR        12\n"
                         "ZAP               0        0        9 WR         15\n"
                         "\nDirectory :$.BASIC\n"
                         "directory $.BASIC at sector 7 has no Hugo marks\n"
                         "\n2 files\nTotal 609 bytes\n640 sectors on disk, 623 free\nbootoption: none\n");

    const outcome e = run_vasket(dir, {"-e", "t.adf"});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(dir.read("t.$/ZAP"), "123456789");
    EXPECT_FALSE(dir.exists("t.$/BASIC"));
}

TEST(AdfsDamaged, AFileTheImageCutsShortEndsTheRunAfterTheBytesItHolds)
{
    std::string img = adfs_image(small_disc());
    // What remains of ELITE is sector 12 whole and 10 bytes of sector 13: 256 + 10 = 266 bytes.
    img.resize(adfs_sector(13) + 10); // ELITE (12-14) is cut inside its second sector
    scratch_dir dir;
    dir.write("t.adf", img);
    const outcome r = run_vasket(dir, {"-e", "t.adf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "unexpected end of the diskimage at file $.ELITE\n\n");
    EXPECT_EQ(dir.read("t.$/ELITE"), std::string(266, 'e'));
    // The part that was read stays on the host, but no info file vouches for it with a CRC.
    EXPECT_FALSE(dir.exists("t.$/ELITE.inf"));
}

TEST(AdfsDamaged, BytesAnLFileHoldsBehindItsTwoSidesAreNoSectorsOfTheDisc)
{
    // OUT starts at sector 2560, past side 1's last track; the file goes on
    // with a track of other bytes.
    adfs_test_disc disc;
    disc.sectors = 2560;
    disc.root = {adfs_file("OUT", 0, 0, "", "WR", 2560)};
    std::string img = adfs_image(disc);
    // In a directory entry the length follows 10 bytes of name and two addresses of 4, so its low
    // byte is at 18. OUT is built empty and gets its length of 5 here, since the builder has no
    // sector 2560 to put data in.
    img[adfs_entry(2, 0) + 18] = 5;
    scratch_dir dir;
    // These 32 sectors lie in the file just where a reader that went by the file's size would look
    // for sector 2560. It would extract five x bytes; the test expects none.
    dir.write("l.adl", adfs_l_file(img) + std::string(2 * 4096, 'x'));
    const outcome r = run_vasket(dir, {"-e", "l.adl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "unexpected end of the diskimage at file $.OUT\n\n");
    EXPECT_EQ(dir.read("l.$/OUT"), "");
}

TEST(AdfsDamaged, AFileNamedAdfsWithoutARootIsRefusedInOneLine)
{
    scratch_dir dir;
    // At 16 sectors the file is long enough for the map and for a root at sectors 2 to 6, so the
    // missing marks are what it is refused for, and not its length.
    dir.write("x.adf", std::string(4096, '\0'));
    dir.write("short.adl", "tiny");
    for (const char* word : {"-c", "-crc", "-e"}) {
        SCOPED_TRACE(word);
        const outcome r = run_vasket(dir, {word, "x.adf"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "File x.adf is no ADFS image: no root directory: no Hugo marks at sector 2\n");
        // A refused -e leaves no folder and no listing file behind.
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"short.adl", "x.adf"}));
    }
    // The 4 in the message is the length of this file, not that of the map.
    EXPECT_EQ(run_vasket(dir, {"-c", "short.adl"}).out,
              "File short.adl is no ADFS image: shorter than the free-space map (4 bytes): no ADFS disc\n");
}

TEST(AdfsRefusals, TheDfsSizeChangesLeaveAnAdfsImageAsItIs)
{
    const std::string img = adfs_image(small_disc());
    for (const char* word : {"-40", "-80", "-max"}) {
        SCOPED_TRACE(word);
        scratch_dir dir;
        dir.write("t.adf", img);
        const outcome r = run_vasket(dir, {word, "t.adf"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "File t.adf is an ADFS disc: its size is that of its kind (S, M or L)\n");
        EXPECT_EQ(dir.read("t.adf"), img);
    }
    // -mget writes no DFS image under an ADFS name.
    scratch_dir dir;
    // These three steps put a DFS image into slot 0. They are asserted because -mget has to fail
    // on the name x.ads, not on an empty slot or a missing MMB file.
    ASSERT_EQ(run_vasket(dir, {"-mnew", "b.mmb"}).status, 0);
    ASSERT_EQ(run_vasket(dir, {"-new", "d.ssd"}).status, 0);
    ASSERT_EQ(run_vasket(dir, {"-mput", "b.mmb", "0", "d.ssd"}).status, 0);
    const outcome r = run_vasket(dir, {"-mget", "b.mmb", "0", "x.ads"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File x.ads would not be read as a single-sided image\n");
    EXPECT_FALSE(dir.exists("x.ads"));
    // Nor does -mput put an ADFS disc into a slot, which holds a DFS image.
    dir.write("t.adf", img);
    // Kept from before the command, to show that a refused -mput leaves the whole MMB file
    // unchanged and not just slot 1.
    const std::string mmb = dir.read("b.mmb");
    const outcome put = run_vasket(dir, {"-mput", "b.mmb", "1", "t.adf"});
    EXPECT_EQ(put.status, 1);
    EXPECT_EQ(put.out, "File t.adf is an ADFS image: this command takes DFS images only\n");
    EXPECT_EQ(dir.read("b.mmb"), mmb);
}

TEST(AdfsShow, TypeTakesFullNamesAndPatternsPerPart)
{
    scratch_dir dir;
    dir.write("t.adf", adfs_image(small_disc()));

    // A single file is typed without a heading, and a line end is added because its data has none.
    const outcome one = run_vasket(dir, {"-type", "t.adf", "zap"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, "123456789\n");

    // NONE is reported by its full name and turns the status to 1, unlike in an extraction, yet
    // BASIC.P* is still typed.
    const outcome missing = run_vasket(dir, {"-type", "t.adf", "BASIC.P*", "NONE"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "abc\nNo file $.NONE on the diskimage\n");

    // $.* takes every file of $ and below, in listing order, each under its name.
    const outcome all = run_vasket(dir, {"-type", "t.adf", "$.*"});
    EXPECT_EQ(all.status, 0);
    // BASIC is the first entry of $, but its PROG comes after the files of $ itself.
    EXPECT_EQ(all.out, "File $.ELITE\n" + std::string(600, 'e') + "\n\nFile $.ZAP\n123456789\n\nFile $.BASIC.PROG\nabc\n");
    EXPECT_EQ(run_vasket(dir, {"-list", "t.adf", "ZAP"}).out, "File $.ZAP is not a BASIC program\n");
}

// The most memory a run of the binary in `dir` took, in kilobytes; its output
// goes nowhere.
long peak_kilobytes(const scratch_dir& dir, const std::vector<std::string>& args)
{
    std::vector<std::string> words{vasket_binary()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Taken by reference: argv has to point into the strings of `words`, which must stay unchanged
    // until the exec. Pointers into copies would dangle after each round.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        // The directory changes before the exec, so a relative path from vasket_binary() would be
        // looked up in `dir`. The child leaves by _exit, which keeps it from flushing output
        // buffers copied from the test process.
        if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || chdir(dir.path().c_str()) != 0)
            _exit(127);
        execv(argv[0], argv.data());
        // Reached when execv fails, as it returns in no other case; 127 tells the parent that the
        // binary did not run.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, so earlier runs do not raise the figure. Another
    // exit status of the binary is accepted, since only its memory matters here; a crash or a run
    // that did not start gives -1.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 127)
        return -1;
    return usage.ru_maxrss;
}

// An L disc that is a chain of directories, each below the one before: every
// name of the tree is long, and the tree must still take room for each name
// once, not for every directory above it again.
TEST(AdfsListing, AChainOfDirectoriesAcrossTheWholeDiscIsReadInLittleMemory)
{
    // Built from the innermost directory outwards. The empty one and 510 around it make 511
    // directories, the outermost serving as $. They take 511 * 5 = 2555 sectors, with the map 2557
    // of 2560, so one more would not fit. The files are empty and take no sectors.
    adfs_test_entry below = adfs_dir("ZDIR", {});
    for (int depth = 0; depth < 510; ++depth) {
        std::vector<adfs_test_entry> entries;
        for (int n = 0; n < 46; ++n)
            entries.push_back(adfs_file(std::string("F") + char('A' + n / 10) + char('0' + n % 10), 0, 0, ""));
        // ZDIR goes last to keep the entries sorted, and as the 47th it fills the directory.
        // `below` is moved from here and given a new value on the next line.
        entries.push_back(std::move(below));
        below = adfs_dir("ZDIR", std::move(entries));
    }
    adfs_test_disc disc;
    disc.sectors = 2560;
    // The outermost directory gives up its entries to $ and its own name is dropped.
    disc.root = std::move(below.entries);
    scratch_dir dir;
    dir.write("chain.adl", adfs_l_file(adfs_image(disc)));
    for (const char* word : {"-c", "-crc", "-check"}) {
        SCOPED_TRACE(word);
        const long peak = peak_kilobytes(dir, {word, "chain.adl"});
        // Catches the -1 of a failed run, which would pass the upper limit below. Written out in
        // full, the names of the 510 * 46 = 23460 files come to about 30 million characters for a
        // single copy.
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, 64 * 1024);
    }
}
