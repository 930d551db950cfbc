// The pieces of catalogue-text splitting and of the __CATALOG__ rewrite.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "commands/SPLITS_CAT.h"
#include "commands/XBEEB.h"

namespace {
// A stream over `text`, as the catalogue text would deliver it.
struct memory_text {
    explicit memory_text(std::string t) : text(std::move(t)), f(fmemopen(text.data(), text.size(), "r")) {}
    ~memory_text() { std::fclose(f); }
    std::string text;
    std::FILE* f;
};
} // namespace

TEST(ScanCatalogueLine, AddressesLockedFlagAndCrc)
{
    struct scan_case {
        const char* rest;
        int args;
        std::uint32_t load, exec;
        std::uint16_t crc;
        bool locked;
    };
    const scan_case cases[] = {
        // "L" between name and addresses; the rest has no "=".
        {"  L  FF1900 FF8023 004000 012\n", 2, 0xFF1900, 0xFF8023, 0, true},
        {" 1900 8023 CRC=0A3F", 3, 0x1900, 0x8023, 0x0A3F, false},
        {" 1900 8023 CRC= 0A3F\n", 3, 0x1900, 0x8023, 0x0A3F, false},
        // The -crc listing: "Locked" after the length does not lock the file.
        {"    FF1900 FF8023    100 Locked     12       CRC= 0A3F\n", 3, 0xFF1900, 0xFF8023, 0x0A3F, false},
        {"\tL1900 8023 x=1C60", 3, 0x1900, 0x8023, 0x1C60, true},
        // Something other than "=" must stand before the "=".
        {" 1900 8023 =5\n", 2, 0x1900, 0x8023, 0, false},
        {" 1900 8023 CRC=\n", 2, 0x1900, 0x8023, 0, false},
        // At least one blank, tab or "L" before the load address.
        {"1900 8023\n", 0, 0, 0, 0, false},
        {" l 1900 8023\n", 0, 0, 0, 0, false},
        {" 1900\n", 1, 0x1900, 0, 0, false},
        {"\n", 0, 0, 0, 0, false},
        {"", 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        const auto v = vasket::scan_catalogue_line(c.rest);
        EXPECT_EQ(v.args, c.args);
        if (c.args >= 1) {
            EXPECT_EQ(v.load, c.load);
        }
        if (c.args >= 2) {
            EXPECT_EQ(v.exec, c.exec);
        }
        if (c.args == 3) {
            EXPECT_EQ(v.crc, c.crc);
        }
        EXPECT_EQ(v.locked, c.locked);
    }
}

TEST(ReadCatalogueUnit, FirstWordAndRestOfLine)
{
    memory_text in("\n\nDisk :(no name)\n800 sectors on disk\nA.BCDEFGHIJKLM 1900\n$.X 1 2");
    const std::pair<std::string, std::string> expected[] = {
        {"Disk", " :(no name)\n"},
        {"800", " sectors on disk\n"},
        // A word of 12 characters is cut to 9; its 13th and later characters start the rest.
        {"A.BCDEFGH", "LM 1900\n"},
        // The last line needs no line end.
        {"$.X", " 1 2"},
    };
    for (const auto& [word, rest] : expected) {
        SCOPED_TRACE(word);
        const auto unit = vasket::read_catalogue_unit(in.f);
        ASSERT_TRUE(unit.has_value());
        EXPECT_EQ(unit->bbcfile_naam, word);
        EXPECT_EQ(unit->read_line, rest);
    }
    EXPECT_FALSE(vasket::read_catalogue_unit(in.f).has_value());
}

TEST(ReadCatalogueUnit, ARestLongerThan98CharactersStartsTheNextUnit)
{
    memory_text in("$.A " + std::string(97, '1') + "abcdefghijklmn\n");
    const auto first = vasket::read_catalogue_unit(in.f);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->read_line, " " + std::string(97, '1'));
    const auto second = vasket::read_catalogue_unit(in.f);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->bbcfile_naam, "abcdefghi");
    EXPECT_EQ(second->read_line, "mn\n");
}

TEST(CatalogueInfoName, ShortNamesAndNoWayOutOfTheDirectory)
{
    struct name_case {
        const char* dfs;
        bool no_bbc_dir;
        const char* info;
    };
    const name_case cases[] = {
        {"$.GAME", false, "$.GAME.inf"},
        {"$.GAME", true, "GAME.inf"},
        {"A.GAME", false, "A.GAME.inf"},
        {"A.GAME", true, "AGAME.inf"},
        {"$./etc/x", false, "$._etc_x.inf"},
        {"$./etc/x", true, "_etc_x.inf"},
        {"../x", false, ".._x.inf"},
        {"../x", true, "._x.inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dfs);
        EXPECT_EQ(vasket::catalogue_info_name(c.dfs, c.no_bbc_dir), c.info);
    }
}

TEST(RewriteCatalogueLine, LeavesOutOrRenamesTheLinesOfOneName)
{
    using vasket::clash_answer;
    const std::string line = "$.ELITE    L  FF1900 FF8023      3     CRC=9DD6\n";
    const std::string other = "$.ELITE2      1900   8023      3     CRC=9DD6\n";

    EXPECT_EQ(vasket::rewrite_catalogue_line(line, clash_answer::overwrite, "$.ELITE", ""), std::nullopt);
    EXPECT_EQ(vasket::rewrite_catalogue_line(other, clash_answer::overwrite, "$.ELITE", ""), other);
    EXPECT_EQ(vasket::rewrite_catalogue_line(line, clash_answer::rename_existing, "$.ELITE", "$.OLD"),
              "$.OLD      L  FF1900 FF8023      3     CRC=9DD6\n");
    EXPECT_EQ(vasket::rewrite_catalogue_line(other, clash_answer::rename_existing, "$.ELITE", "$.OLD"), other);
    // A line shorter than the name columns keeps its line end.
    EXPECT_EQ(vasket::rewrite_catalogue_line("$.ELITE\n", clash_answer::rename_existing, "$.ELITE", "$.OLD"),
              "$.OLD    \n");
    // The token for answer 3 is read as 9 characters, for answer 1 as 12.
    EXPECT_EQ(vasket::rewrite_catalogue_line("$.ELITEXYZ 1\n", clash_answer::rename_existing, "$.ELITEXY", "$.N"),
              "$.N      Z 1\n");
    EXPECT_EQ(vasket::rewrite_catalogue_line("$.ELITEXYZ 1\n", clash_answer::overwrite, "$.ELITEXY", ""),
              "$.ELITEXYZ 1\n");
}
