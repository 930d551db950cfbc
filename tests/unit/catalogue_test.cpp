// The catalogue encoding, the title, slot moves and the name rules, byte by byte.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dfs/catalogue.h"
#include "host/byte_file.h"
#include "support/image_builder.h"
#include "support/scratch_dir.h"

using vasket::byte_file;
using vasket::catalogue_entry;
using bytes8 = std::array<std::uint8_t, 8>;

namespace {
// Seven name bytes padded with blanks, then the directory; its top bit, the lock, is clear.
const bytes8 abc_in_dollar{'A', 'B', 'C', ' ', ' ', ' ', ' ', '$'};
}

// The mixed byte holds, from the top, two bits each for exec, length, load and start. One set bit
// of a pair is enough: 0x04 sets the lower load bit and turns 0x1900 into 0xFF1900, while exec
// stays 0x8023.
TEST(DecodeEntry, EitherHighAddressBitGivesFFxxxx)
{
    const struct {
        std::uint8_t eellddss;
        std::uint32_t load;
        std::uint32_t exec;
    } cases[] = {{0x00, 0x001900, 0x8023}, {0x04, 0xFF1900, 0x8023}, {0x08, 0xFF1900, 0x8023},
                 {0x0C, 0xFF1900, 0x8023}, {0x40, 0x1900, 0xFF8023}, {0x80, 0x1900, 0xFF8023},
                 {0xC0, 0x1900, 0xFF8023}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "eellddss=0x" << std::hex << int(c.eellddss));
        // Low byte first: load 0x1900, exec 0x8023, length 0; the last byte is the start sector,
        // 2.
        const bytes8 sector1{0x00, 0x19, 0x23, 0x80, 0x00, 0x00, c.eellddss, 0x02};
        const catalogue_entry e = vasket::decode_entry(abc_in_dollar, sector1);
        EXPECT_EQ(e.loadaddress, c.load);
        EXPECT_EQ(e.execaddress, c.exec);
        EXPECT_EQ(e.length, 0u);
    }
}

TEST(DecodeEntry, LengthHasEighteenBitsAndNoHighAddressRule)
{
    // Bits 4-5 of 0x30 are 3, above 0xFFFF: 3 x 65536 + 65535 = 0x3FFFF, with no filling up to FF
    // as for addresses.
    const bytes8 sector1{0, 0, 0, 0, 0xFF, 0xFF, 0x30, 0x00};
    EXPECT_EQ(vasket::decode_entry(abc_in_dollar, sector1).length, 0x3FFFFu);
    // 0x1170 is 4464, and the length bits 01 add 65536.
    const bytes8 sector1b{0, 0, 0, 0, 0x70, 0x11, 0x10, 0x00};
    EXPECT_EQ(vasket::decode_entry(abc_in_dollar, sector1b).length, 70000u);
}

TEST(DecodeEntry, StartSectorHasTenBits)
{
    // Bits 0-1 of the mixed byte come above the last byte: 3 x 256 + 255 = 1023, and below 1 x 256
    // + 44 = 300.
    const bytes8 sector1{0, 0, 0, 0, 0, 0, 0x03, 0xFF};
    EXPECT_EQ(vasket::decode_entry(abc_in_dollar, sector1).startsector, 1023);
    const bytes8 sector1b{0, 0, 0, 0, 0, 0, 0x01, 0x2C};
    EXPECT_EQ(vasket::decode_entry(abc_in_dollar, sector1b).startsector, 300);
}

TEST(DecodeEntry, NamesKeepInnerBlanksAndLoseTrailingOnes)
{
    // The directory byte carries the lock in its top bit: 0xC1 is 'A' (0x41) plus 0x80. In a name
    // byte the top bit is kept as part of the character, as 0xE1 shows, and seven blanks give an
    // empty name after "$.".
    const struct {
        bytes8 sector0;
        std::string bbcfile_naam;
        bool locked;
    } cases[] = {
        {{'A', 'B', 'C', ' ', ' ', ' ', ' ', '$'}, "$.ABC", false},
        {{'A', ' ', 'B', ' ', ' ', ' ', ' ', '$'}, "$.A B", false},
        {{' ', ' ', ' ', ' ', ' ', ' ', ' ', '$'}, "$.", false},
        {{'H', 'E', 'L', 'L', 'O', 'W', 'D', 0xC1}, "A.HELLOWD", true},
        {{'A', 'B', 0, 'C', ' ', ' ', ' ', 'B'}, "B.AB", false},
        {{0xE1, 'x', ' ', ' ', ' ', ' ', ' ', '$'}, "$.\xE1x", false},
        // Blanks are cut from the seventh byte backwards, then a zero byte ends the
        // name: a blank before the zero stays.
        {{'A', 'B', ' ', 0, 'C', 'D', 'E', '$'}, "$.AB ", false},
        {{'A', 'B', ' ', 0, ' ', ' ', ' ', '$'}, "$.AB ", false},
        {{'A', 'B', ' ', ' ', ' ', ' ', 0, '$'}, "$.AB    ", false},
    };
    // The names and the lock come from sector 0 alone, so the second half can stay zero.
    const bytes8 sector1{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bbcfile_naam);
        const catalogue_entry e = vasket::decode_entry(c.sector0, sector1);
        EXPECT_EQ(vasket::bbcfile_naam(e), c.bbcfile_naam);
        EXPECT_EQ(e.locked, c.locked);
    }
}

TEST(EncodeEntry, WritesTheBytesOfTheLayout)
{
    catalogue_entry e;
    e.directory = 'A';
    e.name = "HELLO";
    e.locked = true;
    e.loadaddress = 0xFF1900;
    e.execaddress = 0xFF8023;
    e.length = 0x12345;
    e.startsector = 0x2FE;
    bytes8 s0{}, s1{};
    vasket::encode_entry(e, s0, s1);
    EXPECT_EQ(s0, (bytes8{'H', 'E', 'L', 'L', 'O', ' ', ' ', 0xC1}));
    // eellddss: exec 11, length 01, load 11, start 10.
    EXPECT_EQ(s1, (bytes8{0x00, 0x19, 0x23, 0x80, 0x45, 0x23, 0xDE, 0xFE}));
    EXPECT_EQ(vasket::decode_entry(s0, s1).loadaddress, 0xFF1900u);
    EXPECT_EQ(vasket::decode_entry(s0, s1).execaddress, 0xFF8023u);
}

TEST(EncodeEntry, AddressesAboveEighteenBitsLoseTheirUpperBits)
{
    catalogue_entry e;
    e.name = "X";
    e.loadaddress = 0xFFFF1900;
    bytes8 s0{}, s1{};
    vasket::encode_entry(e, s0, s1);
    EXPECT_EQ(s1[0], 0x00);
    EXPECT_EQ(s1[1], 0x19);
    // Bits 16-17 of 0xFFFF1900 go to bits 2-3, giving 0x0C; nothing of the upper bits spills into
    // the exec or length bits.
    EXPECT_EQ(s1[6], 0x0C);
}

// Eight title bytes lie in sector 0 and four in sector 1. A zero in the first part also cuts off
// the second.
TEST(Title, EndsAtTheFirstZeroByte)
{
    using head = std::array<std::uint8_t, 8>;
    using tail = std::array<std::uint8_t, 4>;
    EXPECT_EQ(vasket::decode_title(head{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, tail{'I', 'J', 'K', 'L'}),
              "ABCDEFGHIJKL");
    EXPECT_EQ(vasket::decode_title(head{'A', 'B', 'C', 0, 'E', 'F', 'G', 'H'}, tail{'I', 'J', 'K', 'L'}), "ABC");
    EXPECT_EQ(vasket::decode_title(head{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, tail{'I', 0, 'K', 'L'}),
              "ABCDEFGHI");
    EXPECT_EQ(vasket::decode_title(head{}, tail{'I', 'J', 'K', 'L'}), "");
}

// An argument without a directory means $. The name part counts only up to seven characters, so
// ABCDEFGHIJ finds $.ABCDEFG, and letter case matters.
TEST(NameMatching, FollowsTheCommandLineRule)
{
    const struct {
        const char* argument;
        const char* name;
        bool matches;
    } cases[] = {
        {"HELLO", "$.HELLO", true},      {"HELLO", "A.HELLO", false},    {"A.HELLO", "A.HELLO", true},
        {"A.HELLO", "$.HELLO", false},   {"ABCDEFGHIJ", "$.ABCDEFG", true}, {"hello", "$.HELLO", false},
        {"X", "$.X", true},              {"A.BCDEFGHIJ", "A.BCDEFGH", true}, {"$.HELLO", "$.HELLO", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.argument) + " vs " + c.name);
        EXPECT_EQ(vasket::dfs_name_matches(c.argument, c.name), c.matches);
    }
}

namespace {
// The 512 catalogue bytes of an image typed as a string, and back.
vasket::catalogue_block block_of(const std::string& img, std::size_t base = 0)
{
    vasket::catalogue_block cat{};
    for (std::size_t i = 0; i < cat.size() && base + i < img.size(); ++i)
        cat[i] = static_cast<std::uint8_t>(img[base + i]);
    return cat;
}
std::string text_of(const vasket::catalogue_block& cat)
{
    return std::string(cat.begin(), cat.end());
}
} // namespace

TEST(CatalogueBlock, HeaderFieldsAreDecoded)
{
    const auto cat = block_of(image_with({{'$', "A", 0, 0, "a"}, {'$', "B", 0, 0, "b"}}, "GAMESDISC123", 0x31F, 2));
    const vasket::catalogue_header h = vasket::decode_header(cat);
    EXPECT_EQ(h.bbcdisk_naam, "GAMESDISC123");
    // The count byte as stored, 8 per file; rfiles is the number itself.
    EXPECT_EQ(h.files, 16);
    EXPECT_EQ(h.rfiles, 2);
    EXPECT_EQ(h.bootoption, 2);
    // 799 needs bits 8-9, which share byte 262 with the boot option.
    EXPECT_EQ(h.sectorsondisk, 0x31F);
}

TEST(CatalogueBlock, InsertingMovesThirtySlotsAndEntersSlotZero)
{
    // Entries at sectors 2 and 10: slot 0 = sector 10, length 0x300.
    std::string img = image_with({{'$', "LOW", 0, 0, std::string(8 * 256, 'l')}, {'$', "HIGH", 0, 0, std::string(0x300, 'h')}});
    img[8 + 8 * 30] = 'Z'; // slot 30 is overwritten by slot 29's bytes
    auto cat = block_of(img);
    // HIGH starts at 10 and fills 0x300 / 256 = 3 sectors.
    EXPECT_EQ(vasket::first_free_sector(cat), 13);

    catalogue_entry e;
    e.name = "NEW";
    e.startsector = 13;
    e.length = 5;
    vasket::insert_entry(cat, e);

    const std::string after = text_of(cat);
    EXPECT_EQ(byte_of(after, 261), 24u);
    EXPECT_EQ(after.substr(8, 8), "NEW    $");
    EXPECT_EQ(after.substr(16, 8), "HIGH   $");
    EXPECT_EQ(after.substr(24, 8), "LOW    $");
    // Length 5 and start 13; the explicit 8 keeps the zero bytes, at which the literal would
    // otherwise end.
    EXPECT_EQ(after.substr(264, 8), std::string("\0\0\0\0\x05\0\0\x0d", 8));
    // The second halves, at 264 + 8n, must move together with the names at 8 + 8n, or files would
    // get each other's addresses.
    EXPECT_EQ(after.substr(272, 8), img.substr(264, 8));
    EXPECT_EQ(after.substr(280, 8), img.substr(272, 8));
    EXPECT_EQ(after.substr(8 + 8 * 30, 8), img.substr(8 + 8 * 29, 8));
    EXPECT_EQ(after.substr(0, 8), img.substr(0, 8)); // the title stays
    EXPECT_EQ(after.substr(256, 5), img.substr(256, 5));
    EXPECT_EQ(after.substr(262, 2), img.substr(262, 2));
}

TEST(CatalogueBlock, RemovingClosesTheGapAndTheLastSlotKeepsItsBytes)
{
    std::string img = image_with({{'$', "A", 0, 0, "a"}, {'$', "B", 0, 0, "b"}, {'$', "C", 0, 0, "c"}});
    // Marks both halves of slot 30, which no file uses here, so that a cleared slot would differ
    // from a kept one.
    img[8 + 8 * 30] = 'Z';
    img[264 + 8 * 30] = 0x77;
    auto cat = block_of(img);
    vasket::remove_entry(cat, 0); // C

    const std::string after = text_of(cat);
    EXPECT_EQ(after.substr(8, 8), "B      $");
    EXPECT_EQ(after.substr(16, 8), "A      $");
    EXPECT_EQ(after.substr(264, 8), img.substr(272, 8));
    EXPECT_EQ(after.substr(272, 8), img.substr(280, 8));
    // Slot 29 receives slot 30's marked bytes, and slot 30 keeps them as well, as nothing lies
    // above to move in.
    EXPECT_EQ(after.substr(8 + 8 * 29, 8), img.substr(8 + 8 * 30, 8));
    EXPECT_EQ(after.substr(8 + 8 * 30, 8), img.substr(8 + 8 * 30, 8));
    EXPECT_EQ(after.substr(264 + 8 * 30, 8), img.substr(264 + 8 * 30, 8));
    EXPECT_EQ(byte_of(after, 261), 24u); // the count byte is the caller's business
    EXPECT_EQ(after.substr(256, 8), img.substr(256, 8));
}

// The first free sector lies after every file, whatever the order of the slots.
TEST(CatalogueBlock, FirstFreeSectorIsTheHighestEndOfAnyFile)
{
    // A file's end is its start plus its length in whole sectors, rounded up. 0x1000 bytes from
    // sector 2 end at 18, past the file that starts later, at 5. With the mixed byte 0x11 the
    // length becomes 0x10001, which needs 0x101 sectors, and the start 0x100. With no files the
    // answer is 2, just after the catalogue.
    const struct {
        const char* what;
        std::vector<std::array<unsigned, 3>> slots; // length low 16 bits, eellddss, start sector bits 0-7
        int first_free;
    } cases[] = {
        {"empty", {}, 2},
        {"slot 0 highest", {{0x300, 0x00, 10}, {0x100, 0x00, 2}}, 13},
        {"a lower file in slot 0", {{0x100, 0x00, 2}, {0x300, 0x00, 10}}, 13},
        {"overlapping files", {{0x1000, 0x00, 2}, {0x100, 0x00, 5}}, 18},
        {"length bits 16-17 and start bits 8-9", {{0x0000, 0x00, 2}, {0x0001, 0x11, 0x00}}, 0x100 + 0x101},
        {"a zero-length file on top", {{0, 0x00, 13}, {0x300, 0x00, 10}}, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Slots are written raw because image_with places files in rising order and could not give
        // these cases.
        std::string img = image_with({});
        for (std::size_t n = 0; n < c.slots.size(); ++n)
            put_raw_entry(img, static_cast<int>(n), "F" + std::to_string(n), '$', 0, 0, c.slots[n][0],
                          static_cast<std::uint8_t>(c.slots[n][1]), static_cast<std::uint8_t>(c.slots[n][2]));
        // put_raw_entry writes only the slot's two halves, so the count is set here.
        img[261] = static_cast<char>(8 * c.slots.size());
        EXPECT_EQ(vasket::first_free_sector(block_of(img)), c.first_free);
    }
}

TEST(CatalogueBlock, StartSectorAndSectorCountKeepTheOtherBitsOfTheirBytes)
{
    std::string img(512, '\0');
    img[262] = '\xF2'; // bits 2-7 set, sector count bits 8-9 = 10
    img[270] = '\xFE'; // exec, length and load bits all set, start bits 8-9 = 10
    auto cat = block_of(img);

    // 0x105 splits into bits 01 and 0x05: 0xFE becomes 0xFD, its upper six bits untouched.
    vasket::set_start_sector(cat, 0, 0x105);
    // Bits 8-9 of 0x3FF turn 0xF2 into 0xF3; the boot bits stay.
    vasket::set_sectorsondisk(cat, 0x3FF);
    EXPECT_EQ(cat[270], 0xFDu);
    EXPECT_EQ(cat[271], 0x05u);
    EXPECT_EQ(cat[262], 0xF3u);
    EXPECT_EQ(cat[263], 0xFFu);

    vasket::set_boot_and_sectors(cat, 1, 0x190);
    EXPECT_EQ(cat[262], 0x11u); // boot option 1 in bits 4-5, the other bits cleared
    EXPECT_EQ(cat[263], 0x90u);
}

TEST(CatalogueBlock, NewCatalogueHasBootOption3AndTwelveBitsOfSectorCount)
{
    std::string expected(512, '\0');
    // 800 is 0x320: boot option 3 in bits 4-5 and the 3 of the count give 0x33.
    expected[262] = 0x33;
    expected[263] = 0x20;
    EXPECT_EQ(text_of(vasket::new_catalogue(800)), expected);
    // The F above bit 11 is dropped; A joins the boot option, and BC fills the low byte.
    expected[262] = 0x3A;
    expected[263] = '\xBC';
    EXPECT_EQ(text_of(vasket::new_catalogue(0xFABC)), expected); // bits 8-11 into bits 0-3
}

// googletest builds a new fixture for each test, so each starts with an empty folder of its own.
class ImageFile : public testing::Test {
protected:
    scratch_dir dir;
    byte_file open(const std::string& bytes)
    {
        dir.write("t.ssd", bytes);
        return byte_file(dir.at("t.ssd"), byte_file::mode::read_write);
    }
};

TEST_F(ImageFile, CatalogueIsReadAndWrittenWhereItsSideStartsAndShortImagesReadAsZeros)
{
    // The x bytes on both sides of the catalogue show any read or write that strays.
    std::string img(1200, 'x');
    const std::string second = image_with({{'B', "TWO", 0x1234, 0, "z"}});
    img.replace(512, 512, second.substr(0, 512));
    byte_file file = open(img);
    const auto at = [&file](long start) {
        vasket::side_layout l;
        l.start = start;
        return vasket::image_side(file, l);
    };
    vasket::image_side image = at(512);

    const vasket::catalogue_block cat = vasket::read_catalogue(image);
    EXPECT_EQ(text_of(cat), second.substr(0, 512));
    const catalogue_entry e = vasket::decode_entry(cat, 0);
    EXPECT_EQ(vasket::bbcfile_naam(e), "B.TWO");
    EXPECT_EQ(e.loadaddress, 0x1234u);
    // Only 100 of the 1200 bytes remain from 1100; the other 412 of the block read as zero.
    vasket::image_side near_end = at(1100);
    EXPECT_EQ(text_of(vasket::read_catalogue(near_end)), std::string(100, 'x') + std::string(412, '\0'));

    vasket::catalogue_block changed = cat;
    changed[0] = 'T';
    EXPECT_TRUE(vasket::write_catalogue(image, changed));
    file.close();
    // The whole file is compared: one changed byte, and neither length nor neighbours touched.
    std::string expected = img;
    expected[512] = 'T';
    EXPECT_EQ(dir.read("t.ssd"), expected);
}

TEST_F(ImageFile, ReadingAFileStopsAtItsLength)
{
    // 300 bytes take two sectors, 512 bytes; the 212 after the file's end must not reach the
    // callback.
    byte_file file = open(image_with({{'$', "F", 0, 0, std::string(300, 'x')}}));
    vasket::image_side image(file, vasket::single_sided_layout());
    std::string got;
    vasket::read_dfs_file(image, vasket::decode_entry(vasket::read_catalogue(image), 0),
                          [&got](std::span<const std::uint8_t> bytes) { got.append(bytes.begin(), bytes.end()); });
    EXPECT_EQ(got, std::string(300, 'x'));
}
