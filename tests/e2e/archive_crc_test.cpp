// -icrc (archive files with their info files) and -xcrc (__CATALOG__),
// through the built binary. The CRCs of "abc" (9DD6) and "f" (0C60) are the
// published CRC-16/XMODEM values.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/run_vasket.h"

TEST(Icrc, VerdictForEachWrittenFormAndRecordedCrc)
{
    const struct {
        const char* archive;
        const char* data;
        const char* info;
        const char* out;
    } cases[] = {
        {"X1", "abc", "$.ELITE      1900   8023 Locked CRC=9DD6", "bestand X1        ($.ELITE  ) CRC in orde\n"},
        {"X1", "f", "$.ELITE    1900    8023 Locked  CRC= C60", "bestand X1        ($.ELITE  ) CRC in orde\n"},
        {"X1", "f", "$.ELITE     1900   8023  CRC= C60", "bestand X1        ($.ELITE  ) CRC in orde\n"},
        {"X1", "abc", "$.ELITE 1900 8023 CRC=1234",
         "bestand X1        ($.ELITE  ) CRC wrong, found: 1234, calculated: 9DD6\n"},
        {"X1", "abc", "$.ELITE 1900 8023 CRC= ABC",
         "bestand X1        ($.ELITE  ) CRC wrong, found:  ABC, calculated: 9DD6\n"},
        {"X1", "abc", "$.ELITE 1900 8023 Locked", "bestand X1        ($.ELITE  ) CRC ontbreekt\n"},
        // "CRC=" with no number after it is no recorded CRC.
        {"X1", "abc", "$.ELITE 1900 8023 CRC=\n", "bestand X1        ($.ELITE  ) CRC ontbreekt\n"},
        {"X1", "abc", "$.ELITE 1900 8023 CRC=zz", "bestand X1        ($.ELITE  ) CRC ontbreekt\n"},
        // A headless info file shows the archive file's name, cut to 9.
        {"LONGARCHIVE", "abc", "1900 8023 CRC=9DD6", "bestand LONGARCHIVE (LONGARCHI) CRC in orde\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        scratch_dir dir;
        dir.write(c.archive, c.data);
        dir.write(std::string(c.archive) + ".inf", c.info);
        const outcome r = run_vasket(dir, {"-icrc", c.archive});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(dir.read(std::string(c.archive) + ".inf"), c.info); // nothing changes
    }
}

// The name is the first word of the info file wherever it stands, and the CRC is
// looked for in the first line only.
TEST(Icrc, TheNameMayFollowBlankLinesAndTheCrcMustBeOnTheFirstLine)
{
    const struct {
        std::string info;
        const char* out;
    } cases[] = {
        {"\n\n  $.ELITE 1900 8023 CRC=9DD6", "bestand X1        ($.ELITE  ) CRC ontbreekt\n"},
        {"$.ELITE 1900 8023\nCRC=9DD6", "bestand X1        ($.ELITE  ) CRC ontbreekt\n"},
        // The first line is read as 98 characters; the name begins in the 98th.
        {std::string(97, ' ') + "$.ELITE 1900 8023 CRC=9DD6", "bestand X1        ($.ELITE  ) CRC ontbreekt\n"},
        {"$.ELITEXYZW 1900 8023 CRC=9DD6\n", "bestand X1        ($.ELITEXY) CRC in orde\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        scratch_dir dir;
        dir.write("X1", "abc");
        dir.write("X1.inf", c.info);
        const outcome r = run_vasket(dir, {"-icrc", "X1"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(Icrc, ListArgumentsAndMissingFiles)
{
    scratch_dir dir;
    dir.write("A", "abc");
    dir.write("A.inf", "$.A 0 0 CRC=9DD6");
    dir.write("NOARC.inf", "$.B 0 0 CRC=9DD6");
    const outcome r = run_vasket(dir, {"-icrc", "A.inf", "NOINFO", "NOARC", "A"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Info file NOINFO.inf cannot be opened, skipping file\n"
                     "Archive file NOARC cannot be opened\n"
                     "bestand A         ($.A      ) CRC in orde\n");

    const outcome none = run_vasket(dir, {"-icrc"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "No archive file list given\n");
    const outcome typed = run_vasket(dir, {}, "-icrc A\n");
    EXPECT_EQ(typed.status, 1);
    EXPECT_EQ(typed.out, "Which option?No archive file list given\n");
}

TEST(Xcrc, EachFileLineOfTheCatalogue)
{
    scratch_dir dir;
    dir.write("$.A", "abc");
    dir.write("$.B", "abc");
    dir.write("$.C", "abc");
    dir.write("$.SHORT", "f");
    dir.write("ELITE", "abc");
    dir.write("__CATALOG__", "$.A           1900   8023      3     CRC=9DD6\n"
                             "$.B        L  1900   8023      3     CRC=1234\n"
                             "ELITE         1900   8023      3     CRC=0000\n"
                             "$.C           1900   8023      3\n"
                             "$.SHORT   CRC= C60\n"
                             "$.A\n"
                             // Read in pieces of 98 characters: this "CRC=" stands in the second.
                             "$.A" + std::string(100, ' ') + "CRC=9DD6\n"
                             "$.C           1900   8023      3     CRC=");
    const outcome r = run_vasket(dir, {"-xcrc"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "file $.A       CRC all right\n"
                     "file $.B       CRC wrong, found: 1234, calculated: 9DD6\n"
                     "file $.C       CRC missing\n"
                     "file $.SHORT   CRC all right\n"
                     "file $.A       CRC missing\n"
                     "file $.A       CRC missing\n"
                     "file $.C       CRC missing\n");
    EXPECT_EQ(r.err, "");

    // No list is needed: the option word may be typed.
    const outcome typed = run_vasket(dir, {}, "-xcrc\n");
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(typed.out, "Which option?" + r.out);
}

// A file that cannot be opened is not checked, whatever CRC its line records (an
// empty file's 0000 included), and the run ends with status 1; a line without
// "CRC=" is "missing" and its file is never opened.
TEST(Xcrc, AFileThatIsNotThereIsNeverAllRight)
{
    const struct {
        const char* line;
        int status;
        const char* out;
    } cases[] = {
        {"$.GONE        1900   8023      0     CRC=0000\n", 1,
         "file $.GONE    CRC File $.GONE couldn't be opened\nnot checked\n"},
        {"$.GONE        1900   8023      3     CRC=9DD6\n", 1,
         "file $.GONE    CRC File $.GONE couldn't be opened\nnot checked\n"},
        {"$.GONE        1900   8023      3\n", 0, "file $.GONE    CRC missing\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        scratch_dir dir;
        dir.write("$.A", "abc");
        dir.write("__CATALOG__", std::string(c.line) + "$.A           1900   8023      3     CRC=9DD6\n");
        const outcome r = run_vasket(dir, {"-xcrc"});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, std::string(c.out) + "file $.A       CRC all right\n"); // the check goes on
        EXPECT_EQ(r.err, "");
    }
}

// Only blanks end the name: a tab in the name columns is part of the host file's name.
TEST(Xcrc, TheNameLosesOnlyItsTrailingBlanks)
{
    scratch_dir dir;
    dir.write("$.T\t", "abc");
    dir.write("$.T", "f");
    dir.write("__CATALOG__", "$.T\t       1900   8023      3     CRC=9DD6\n");
    const outcome r = run_vasket(dir, {"-xcrc"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "file $.T\t      CRC all right\n");
}

TEST(Xcrc, NoCatalogue)
{
    scratch_dir dir;
    const outcome r = run_vasket(dir, {"-xcrc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "__CATALOG__ couldn't be opened\n");
}

namespace {
// CRC-16/XMODEM, bit by bit: polynomial 0x1021, starting at 0.
unsigned xmodem(const std::string& bytes)
{
    unsigned crc = 0;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
    return crc;
}

std::string hex4(unsigned crc)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", crc);
    return text;
}
} // namespace

// Every byte of a host file counts, also those past the first 64 KiB.
TEST(ArchiveCrc, HostFilesLongerThan64KiBAreReadWhole)
{
    std::string data(100003, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 7 + i / 65536 * 11 + 3) & 0xFF);
    const std::string crc = hex4(xmodem(data));
    const std::string first_64k = hex4(xmodem(data.substr(0, 65536)));
    ASSERT_NE(crc, first_64k);

    scratch_dir dir;
    dir.write("BIG", data);
    dir.write("BIG.inf", "$.BIG 0 0");
    // -y adds the CRC, -icrc agrees with it and refuses the CRC of the first 64 KiB.
    EXPECT_EQ(run_vasket(dir, {"-y", "BIG"}).out, "Bestand BIG       ($.BIG    ) CRC added\n");
    EXPECT_EQ(dir.read("BIG.inf"), "$.BIG          0      0  CRC=" + crc);
    EXPECT_EQ(run_vasket(dir, {"-icrc", "BIG"}).out, "bestand BIG       ($.BIG    ) CRC in orde\n");
    dir.write("OLD", data);
    dir.write("OLD.inf", "$.OLD 0 0 CRC=" + first_64k);
    const outcome wrong = run_vasket(dir, {"-icrc", "OLD"});
    EXPECT_EQ(wrong.out, "bestand OLD       ($.OLD    ) CRC wrong, found: " + first_64k + ", calculated: " + crc + "\n");
    // -x records it in __CATALOG__, -xcrc checks it there.
    EXPECT_EQ(run_vasket(dir, {"-x", "BIG"}).status, 0);
    EXPECT_EQ(dir.read("__CATALOG__"), "$.BIG              0      0  186A3     CRC=" + crc + "\n");
    EXPECT_EQ(run_vasket(dir, {"-xcrc"}).out, "file $.BIG     CRC all right\n");
    dir.write("__CATALOG__", "$.BIG              0      0  186A3     CRC=" + first_64k + "\n");
    EXPECT_NE(run_vasket(dir, {"-xcrc"}).out, "file $.BIG     CRC all right\n");
}
