// The ADFS layer: the map's check byte, the map and directory decoders on bytes
// typed from the format, the name rules, the tree reader, and the side view of
// an L disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "adfs/adfs_disc.h"
#include "adfs/adfs_names.h"
#include "adfs/directory.h"
#include "adfs/free_space_map.h"
#include "host/image_side.h"
#include "support/adfs_builder.h"
#include "unit/adfs_bytes.h"

namespace {
using sector = std::array<std::uint8_t, 256>;

} // namespace

// Hand-summed: the carry of an addition goes into the next one, the last carry is dropped.
TEST(MapCheckByte, CarriesIntoTheNextAdditionAndDropsTheLast)
{
    const struct { std::size_t at; std::uint8_t value; std::uint8_t check; } cases[] = {
        {0, 0x00, 0xFF},    // 255 and nothing added
        {254, 0x01, 0x01},  // 255 + 1 = 0 carry 1; the next addition takes the 1
        {0, 0x01, 0x00},    // the last addition's carry is dropped
        {100, 0x02, 0x02},  // 255 + 2 = 1 carry 1, + 1 = 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << c.at << " = " << int(c.value));
        sector s{};
        s[c.at] = c.value;
        s[255] = 0x55; // the check byte itself is not summed
        EXPECT_EQ(vasket::map_check_byte(s), c.check);
    }
}

TEST(FreeSpaceMap, DecodesRunsSectorsBootOptionAndBothCheckBytes)
{
    sector s0{}, s1{};
    s0[0] = 0x07;                       // run 0 from sector 7
    s0[3] = 0x10; s0[4] = 0x01;         // run 1 from sector 0x110
    s0[252] = 0x00; s0[253] = 0x0A;     // 2560 sectors
    s1[0] = 0x03;                       // run 0: 3 sectors
    s1[3] = 0x00; s1[4] = 0x02;         // run 1: 512 sectors
    s1[251] = 0x34; s1[252] = 0x12;
    s1[253] = 2;
    s1[254] = 6;
    s0[255] = vasket::map_check_byte(s0);
    s1[255] = 0x00;                     // wrong on purpose
    const vasket::free_space_map m = vasket::decode_map(s0, s1);
    ASSERT_EQ(m.runs.size(), 2u);
    EXPECT_EQ(m.runs[0].start, 7);
    EXPECT_EQ(m.runs[0].length, 3);
    EXPECT_EQ(m.runs[1].start, 0x110);
    EXPECT_EQ(m.runs[1].length, 0x200);
    EXPECT_EQ(m.sectors, 2560);
    EXPECT_EQ(m.disc_id, 0x1234);
    EXPECT_EQ(m.bootoption, 2);
    EXPECT_EQ(m.free_sectors(), 515);
    EXPECT_EQ(m.check0, m.sum0);
    EXPECT_NE(m.check1, m.sum1);
    EXPECT_FALSE(m.checks_agree());

    // Encoding the fields again gives the same bytes, check bytes made right.
    vasket::map_sector e0{}, e1{};
    vasket::encode_map(m, e0, e1);
    s1[255] = vasket::map_check_byte(s1);
    EXPECT_EQ(e0, s0);
    EXPECT_EQ(e1, s1);
}

TEST(FreeSpaceMap, CountByteBeyond82RunsReadsOnly82)
{
    sector s0{}, s1{};
    s1[254] = 255;
    const vasket::free_space_map m = vasket::decode_map(s0, s1);
    EXPECT_EQ(m.run_count_byte, 255);
    EXPECT_EQ(m.runs.size(), 82u);
}

TEST(Directory, DecodesNamesAddressesAccessBitsAndTheTail)
{
    std::array<std::uint8_t, 1280> d{};
    const auto put = [&d](std::size_t at, std::initializer_list<int> bytes) {
        for (const int b : bytes)
            d[at++] = static_cast<std::uint8_t>(b);
    };
    put(0, {0x12, 'H', 'u', 'g', 'o'});
    // Entry 0: ABCDEFGHIJ, every bit 7 of bytes 0-6 set, and on byte 7-9 (no access bits there).
    put(5, {'A' | 0x80, 'B' | 0x80, 'C' | 0x80, 'D' | 0x80, 'E' | 0x80, 'F' | 0x80, 'G' | 0x80, 'H' | 0x80, 'I', 'J',
            0x00, 0x19, 0xFF, 0xFF, 0x23, 0x80, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 0x0A, 0x00, 0x00, 0x07});
    // Entry 1: "GO" ended by 0x0D, whose bit 7 is still L; R and L only.
    put(31, {'G' | 0x80, 'O', 0x0D | 0x80, 'X', 'X', 0, 0, 0, 0, 0});
    put(0x4CC, {'$', 0x0D});
    put(0x4D6, {0x02, 0x00, 0x00});
    put(0x4D9, {'M', 'y', ' ', 'd', 'i', 's', 'c', 0x0D});
    put(0x4FA, {0x12, 'H', 'u', 'g', 'o'});

    const vasket::directory_block_reading r = vasket::decode_directory(d);
    EXPECT_TRUE(r.marks);
    EXPECT_EQ(r.head_sequence, 0x12);
    EXPECT_EQ(r.name, "$");
    EXPECT_EQ(r.title, "My disc");
    EXPECT_EQ(r.parent, 2);
    ASSERT_EQ(r.entries.size(), 2u); // entry 2's first byte is 0
    const vasket::directory_entry& e = r.entries[0];
    EXPECT_EQ(e.name, "ABCDEFGHIJ");
    EXPECT_EQ(e.access, 0x7Fu);
    EXPECT_EQ(e.loadaddress, 0xFFFF1900u);
    EXPECT_EQ(e.execaddress, 0xFFFF8023u);
    EXPECT_EQ(e.length, 0x10000u);
    EXPECT_EQ(e.startsector, 0x0A);
    EXPECT_EQ(e.sequence, 7);
    EXPECT_EQ(r.entries[1].name, "GO");
    EXPECT_EQ(r.entries[1].access, unsigned{vasket::read_bit | vasket::locked_bit});

    d[0x4FC] = 'X';
    EXPECT_FALSE(vasket::decode_directory(d).marks);
}

TEST(Directory, FortySevenEntriesFillItWithoutAnEndMark)
{
    std::array<std::uint8_t, 1280> d{};
    for (int n = 0; n < 47; ++n)
        d[vasket::adfs::entry_at(n)] = static_cast<std::uint8_t>('A' + n % 26);
    d[0x4CB] = 'Z'; // the byte after entry 46 is no entry
    EXPECT_EQ(vasket::decode_directory(d).entries.size(), 47u);
}

TEST(AccessLetters, InAcornsOrderDELWR)
{
    using namespace vasket;
    const struct { unsigned bits; const char* letters; } cases[] = {
        {directory_bit | locked_bit | read_bit, "DLR"},
        {locked_bit | write_bit | read_bit, "LWR"},
        {write_bit | read_bit, "WR"},
        {execute_only_bit | locked_bit | write_bit | read_bit, "ELWR"},
        {public_read_bit | public_write_bit, ""},
        {0x7F, "DELWR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(access_letters(c.bits), c.letters) << c.bits;
}

TEST(AdfsNames, OrderIgnoresCaseAndAPrefixComesFirst)
{
    EXPECT_TRUE(vasket::adfs_name_before("abc", "ABD"));
    EXPECT_TRUE(vasket::adfs_name_before("AB", "abc"));
    EXPECT_FALSE(vasket::adfs_name_before("Elite", "ELITE"));
    EXPECT_FALSE(vasket::adfs_name_before("b", "A"));
    EXPECT_EQ(vasket::adfs_name_parts("$.GAMES.ELITE"), (std::vector<std::string>{"$", "GAMES", "ELITE"}));
}

TEST(AdfsNames, ListNamesMatchPartByPart)
{
    const struct { const char* argument; const char* name; bool matches; } cases[] = {
        {"$.GAMES.ELITE", "$.GAMES.ELITE", true},
        {"games.elite", "$.GAMES.ELITE", true},  // under $, letters without case
        {"$.GAMES.*", "$.GAMES.ELITE", true},
        {"$.*", "$.GAMES.ELITE", false},         // one part too few
        {"$.*.E#ITE", "$.GAMES.ELITE", true},
        {"*", "$.GAMES", true},
        {"$.GAMES", "$.GAMESX", false},
        {"$", "$", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vasket::adfs_name_matches(c.argument, c.name), c.matches) << c.argument << " " << c.name;
}

TEST(AdfsDisc, TreeIsReadDirectoryByDirectoryInListingOrder)
{
    adfs_test_disc disc;
    disc.title = "Root";
    disc.root = {adfs_dir("A", {adfs_dir("B", {adfs_dir("C", {adfs_file("F", 1, 2, "xyz")})})}), adfs_file("file", 0x1900, 0x8023, "hello"),
                 adfs_dir("Z", {})};
    const vasket::adfs_disc d = read_bytes(adfs_image(disc));
    EXPECT_TRUE(d.root);
    EXPECT_EQ(d.problems, std::vector<std::string>{});
    EXPECT_EQ(vasket::adfs_sector_problems(d), std::vector<std::string>{});
    std::vector<std::string> names;
    for (const auto& dir : d.tree)
        names.push_back(dir.full_name);
    EXPECT_EQ(names, (std::vector<std::string>{"$", "$.A", "$.A.B", "$.A.B.C", "$.Z"}));
    EXPECT_EQ(d.tree[0].title, "Root");
    EXPECT_EQ(d.tree[0].subdirectories, (std::vector<int>{1, -1, 4}));
    EXPECT_EQ(d.tree[3].entries.at(0).name, "F");
    EXPECT_EQ(d.map.free_sectors(), 640 - 7 - 4 * 5 - 1 - 1);
}

TEST(AdfsDisc, ALoopOfDirectoriesIsReportedAndNotWalked)
{
    adfs_test_disc disc;
    disc.root = {adfs_dir("A", {adfs_dir("B", {})})};
    std::string img = adfs_image(disc);
    // $.A.B (entry 0 of $.A at sector 7) points back at $.A itself, then at $.
    for (const long target : {7L, 2L}) {
        img[adfs_entry(7, 0) + 22] = static_cast<char>(target);
        const vasket::adfs_disc d = read_bytes(img);
        ASSERT_EQ(d.tree.size(), 3u);
        EXPECT_FALSE(d.tree[2].unread.empty());
        EXPECT_NE(std::find(d.problems.begin(), d.problems.end(), d.tree[2].unread), d.problems.end());
        EXPECT_NE(d.tree[2].unread.find("a loop of directories"), std::string::npos) << d.tree[2].unread;
    }
}

TEST(BothSidesLayout, LogicalSectorsLieWhereTheInterleaveOf16SectorsPutsThem)
{
    const vasket::side_layout l = vasket::both_sides_layout(80, 16);
    const struct { long sector; long file_sector; } cases[] = {
        {0, 0}, {15, 15}, {16, 32}, {1279, 158 * 16 + 15}, {1280, 16}, {1296, 48}, {2559, 159 * 16 + 15}};
    for (const auto& c : cases)
        EXPECT_EQ(l.file_offset(c.sector * 256 + 7), c.file_sector * 256 + 7) << c.sector;
    EXPECT_EQ(l.side_bytes(2560L * 256), 2560L * 256);
    EXPECT_EQ(l.side_bytes(4 * 4096 + 100), 2 * 4096 + 100); // side 0 tracks 0-1 and a part of track 2
    EXPECT_EQ(l.side_bytes(3 * 4096 + 100), 2 * 4096);       // the part is of side 1, behind no whole side 0
    EXPECT_EQ(l.most_sectors(), 2560);
}

TEST(BothSidesLayout, TheBuilderAndTheSideViewAgreeOnAWholeLDisc)
{
    std::string logical(2560 * 256, '\0');
    for (std::size_t n = 0; n < 2560; ++n)
        logical[n * 256] = static_cast<char>(n), logical[n * 256 + 1] = static_cast<char>(n >> 8);
    const std::string file = adfs_l_file(logical);
    const vasket::side_layout l = vasket::both_sides_layout(80, 16);
    for (long n = 0; n < 2560; n += 37)
        EXPECT_EQ(file.substr(static_cast<std::size_t>(l.file_offset(n * 256)), 2), logical.substr(static_cast<std::size_t>(n) * 256, 2));
}
