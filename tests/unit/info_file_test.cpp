// The info line: the three written forms, the one reader, and the rule for
// list arguments that name info files.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "archive/info_file.h"

namespace {

// Info lines are checked in both directions: the writers' text is compared with typed lines, and
// read_info_file is fed typed lines and then a writer's own output. Text becomes a stream through
// fmemopen, and this deleter closes it when the owning pointer goes. The reader splits a line into
// name, addresses and a remaining string, which info_locked and recorded_crc then search, so most
// read tests go through both stages.
struct closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using stream = std::unique_ptr<std::FILE, closer>;

// An info file held in memory; `text` must outlive the stream.
stream info_text(std::string& text)
{
    // The stream reads the string's own buffer, not a copy, and its size leaves out the
    // terminating zero.
    return stream(fmemopen(text.data(), text.size(), "r"));
}

// Taking text by value gives the stream a buffer that lasts for the whole call: the local stream
// is closed before the parameter is destroyed. The archive name matters only for lines that have
// no name of their own.
vasket::info_line read_line(std::string text, const std::string& archive = "games.$_ELITE",
                            std::size_t limit = 98)
{
    const stream in = info_text(text);
    return vasket::read_info_file(archive, in.get(), limit);
}

} // namespace

// Every form typed column by column: a change of one blank or of the CRC width fails.
TEST(InfoForms, EachWriterKeepsItsOwnSpacingAndCrcWidth)
{
    using namespace vasket;
    // The forms look alike but differ in columns. extraction_form and cleanup_form pad the name to
    // 9 and give each address at least 6 places after a blank; catalogue_split_form leaves the
    // name unpadded and uses 8 places for each address. For CRC 0x0A3F the extraction form writes
    // 0A3F, and the other two write a blank and A3F.
    const struct {
        const char* what;
        std::string written;
        std::string expected;
    } cases[] = {
        {"extraction, locked", extraction_form("$.ELITE", 0x1900, 0x8023, true, 0x0A3F),
         "$.ELITE     1900   8023 Locked CRC=0A3F"},
        {"extraction, unlocked, zero CRC", extraction_form("A.DATA", 0x3000, 0, false, 0),
         "A.DATA      3000      0 CRC=0000"},
        {"extraction, 9-character name, FF addresses", extraction_form("$.ABCDEFG", 0xFF1900, 0xFF8023, false, 0xBEEF),
         "$.ABCDEFG FF1900 FF8023 CRC=BEEF"},
        {"catalogue split, locked", catalogue_split_form("$.ELITE", 0x1900, 0x8023, true, 0x0A3F),
         "$.ELITE    1900    8023 Locked  CRC= A3F"},
        {"catalogue split, no CRC", catalogue_split_form("A.DATA", 0x3000, 0, false, std::nullopt),
         "A.DATA    3000       0"},
        {"catalogue split, name cut to 9", catalogue_split_form("$.TOOLONGNAME", 0x1900, 0x8023, false, 0x1),
         "$.TOOLONG    1900    8023  CRC=   1"},
        {"clean-up", cleanup_form("$.ELITE", 0x1900, 0x8023, 0x0A3F), "$.ELITE     1900   8023  CRC= A3F"},
        {"clean-up, wide address pushes right", cleanup_form("$.X", 0x12345678, 0xE00, 0xFFFF),
         "$.X       12345678    E00  CRC=FFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.written, c.expected);
    }
}

// What the readers get from each form, the headless form and the awkward lines.
TEST(ReadInfoFile, ReadsEveryWrittenFormAndTheHeadlessForm)
{
    // In the long-name case the 12 characters $.ELITE12345 are taken as the name token and 9 of
    // them kept, so the FF straight after them is read as the load address.
    const struct {
        const char* what;
        std::string text;
        std::string archive;
        std::string name;
        // False only for a line that starts with a blank, where the name comes from the archive
        // path instead.
        bool has_name;
        std::uint32_t load, exec;
        bool locked;
        // Empty when the line records no CRC, which is not the same as a recorded CRC of zero.
        std::optional<std::uint32_t> crc;
    } cases[] = {
        {"extraction form", "$.ELITE     1900   8023 Locked CRC=0A3F", "x", "$.ELITE", true, 0x1900, 0x8023, true, 0x0A3F},
        {"catalogue-split form", "$.ELITE    1900    8023 Locked  CRC= A3F", "x", "$.ELITE", true, 0x1900, 0x8023, true,
         0x0A3F},
        {"clean-up form", "$.ELITE     1900   8023  CRC= A3F", "x", "$.ELITE", true, 0x1900, 0x8023, false, 0x0A3F},
        {"headless: name from the archive file, first 9 characters", "  1900 8023 CRC=1234", "games/ELITE", "games/ELI",
         false, 0x1900, 0x8023, false, 0x1234},
        {"name token cut at 12; the rest starts the load address", "$.ELITE12345FF 8023", "x", "$.ELITE12", true, 0xFF,
         0x8023, false, std::nullopt},
        {"8 hex digits, lower case", "A.B ffff1900 12345678 CRC=abcd", "x", "A.B", true, 0xFFFF1900, 0x12345678, false,
         0xABCD},
        {"an L anywhere locks; CRC after it", "$.X 0 0 ; Loader CRC=0001", "x", "$.X", true, 0, 0, true, 0x0001},
        {"lower-case locked does not lock", "$.X 0 0 locked CRC=0001", "x", "$.X", true, 0, 0, false, 0x0001},
        {"nothing after CRC= gives no CRC", "$.X 0 0 CRC=", "x", "$.X", true, 0, 0, false, std::nullopt},
        {"only the first line counts", "$.X 0 0\nLocked CRC=1111", "x", "$.X", true, 0, 0, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const vasket::info_line line = read_line(c.text, c.archive);
        EXPECT_EQ(line.bbcfile_naam, c.name);
        EXPECT_EQ(line.has_name, c.has_name);
        EXPECT_EQ(line.loadaddress, c.load);
        EXPECT_EQ(line.execaddress, c.exec);
        // Both addresses must be marked as read; otherwise a zero left from a failed read would
        // pass for the cases that expect address 0.
        EXPECT_TRUE(line.load_read && line.exec_read);
        EXPECT_EQ(vasket::info_locked(line.rest_string), c.locked);
        EXPECT_EQ(vasket::recorded_crc(line.rest_string), c.crc);
    }
}

TEST(ReadInfoFile, RestOfLineStopsAtTheLineEndOrTheReadersLimit)
{
    // The rest keeps its leading blank and the newline, but nothing of the next line.
    EXPECT_EQ(read_line("$.X 1 2 Locked CRC=0001\nnext", "x").rest_string, " Locked CRC=0001\n");
    // The limit counts the leading blank too: " Locked" is exactly 7 characters.
    EXPECT_EQ(read_line("$.X 1 2 Locked CRC=0001", "x", 7).rest_string, " Locked");
}

TEST(ReadInfoFile, AddressThatIsNotHexadecimalIsReportedUnread)
{
    const vasket::info_line line = read_line("$.X zz 8023", "x");
    EXPECT_FALSE(line.load_read);
    // Reading stops at the first address that fails, so the valid 8023 after it is not picked up
    // either.
    EXPECT_FALSE(line.exec_read);
}

// The extraction writes its form and every reader reads it back unchanged.
TEST(ReadInfoFile, ExtractionFormReadsBackToTheSameFields)
{
    // The names have at most 9 characters, as longer ones would be cut on reading. The unlocked
    // file has CRC 0, which must come back as a value and not as missing.
    const struct {
        const char* name;
        std::uint32_t load, exec;
        bool locked;
        std::uint16_t crc;
    } cases[] = {{"$.ELITE", 0x1900, 0x8023, true, 0x0A3F}, {"A.DATA", 0xFF0E00, 0xFF8023, false, 0}, {"$.B", 0, 0, true, 0xFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The archive is called "other", so a matching name can only have come from the written
        // line.
        const vasket::info_line line =
            read_line(vasket::extraction_form(c.name, c.load, c.exec, c.locked, c.crc), "other");
        EXPECT_EQ(line.bbcfile_naam, c.name);
        EXPECT_EQ(line.loadaddress, c.load);
        EXPECT_EQ(line.execaddress, c.exec);
        EXPECT_EQ(vasket::info_locked(line.rest_string), c.locked);
        EXPECT_EQ(vasket::recorded_crc(line.rest_string), c.crc);
    }
}

TEST(InfoArgument, OnlyAFiveCharacterOrLongerLowerCaseInfEndingIsSkipped)
{
    // The bare ending .inf has four characters and so is not skipped, and upper-case .INF does not
    // count as the ending. The info name is made by adding .inf to the argument as it stands, even
    // when it already ends that way: a.inf gives a.inf.inf.
    const struct {
        const char* argument;
        bool skipped;
        const char* info_name;
    } cases[] = {
        {"games.$_ELITE.inf", true, "games.$_ELITE.inf.inf"}, {"a.inf", true, "a.inf.inf"},
        {".inf", false, ".inf.inf"},  {"x.INF", false, "x.INF.inf"},
        {"x.info", false, "x.info.inf"}, {"games/ELITE", false, "games/ELITE.inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(vasket::is_info_file_argument(c.argument), c.skipped);
        EXPECT_EQ(vasket::info_file_name(c.argument), c.info_name);
    }
}
