// The problem finder and the JSON index of one image, from catalogue bytes built
// by the test image builder and then damaged in one place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "dfs/check.h"
#include "dfs/dfs_filing_system.h"
#include "dfs/image_json.h"
#include "support/image_builder.h"

namespace {
using lines = std::vector<std::string>;

// The span points into the string's own storage, so the string must outlive it and must not be
// resized while the span is in use.
std::span<const std::uint8_t> bytes_of(const std::string& image)
{
    // Reading the chars as unsigned bytes gives a byte such as 0xE9 the value 233, even where
    // plain char is signed.
    return {reinterpret_cast<const std::uint8_t*>(image.data()), image.size()};
}

// The problems of a whole single-sided image file held in `image`.
lines problems_of(const std::string& image, int most_sectors = 1023)
{
    const auto bytes = bytes_of(image);
    // span::first needs a count no larger than the span, so the 300-byte and empty images are
    // passed on whole instead of being cut at 512. The full file size goes along separately,
    // because the end-of-image check needs it and the catalogue bytes alone do not tell it.
    return vasket::catalogue_problems(bytes.first(std::min<std::size_t>(bytes.size(), 512)),
                                      static_cast<long>(image.size()), most_sectors);
}

// A at sectors 2-4 (600 bytes, slot 1), B at sector 5 (3 bytes, slot 0); 1536 bytes.
std::string two_files()
{
    // A's data ends at byte 2 * 256 + 600 = 1112 and B's at 5 * 256 + 3 = 1283. The cases that
    // shorten the image rely on these two ends: at 1200 bytes only B is cut.
    return image_with({{'$', "A", 0, 0, std::string(600, 'a')}, {'$', "B", 0, 0, "bbb"}});
}

// Sets slot n's start sector (below 256) in the catalogue bytes.
void set_start(std::string& image, int n, int sector)
{
    // Sector 1 begins at byte 256, its first 8 bytes are not entries, and each slot then has 8
    // bytes with the low byte of the start last: slot 1 gives 264 + 8 + 7 = 279. The start's high
    // bits lie in the byte before and are left alone.
    image[static_cast<std::size_t>(264 + 8 * n + 7)] = static_cast<char>(sector);
}

// The image is taken by value, so each case damages its own copy and can be written as a single
// expression in the table.
std::string with(std::string image, const std::function<void(std::string&)>& change)
{
    change(image);
    return image;
}
} // namespace

// Whole lists are compared, so a missing line, an extra line or another order fails. Each damage
// must therefore avoid side effects: the out-of-order case moves B to sector 10 and also grows the
// image to 11 sectors, or B would be reported as past the end too.
TEST(CatalogueProblems, EachDamageGivesExactlyItsLines)
{
    // A full catalogue has 31 entries and a count byte of 31 * 8 = 248. Starting from it, 250
    // breaks both rules at once, the limit and the multiple of 8.
    std::vector<test_file> thirty_one;
    // The running number keeps the names distinct, so no duplicate lines join the expected one.
    for (int i = 0; i < 31; ++i)
        thirty_one.push_back({'$', "F" + std::to_string(i), 0, 0, "x"});

    // In the changes below, byte 261 is the count byte, and bytes 262 and 263 hold the high bits
    // and low byte of the sector count: 3 and 132 give 3 * 256 + 132 = 900. Bytes 270 and 271 hold
    // slot 0's start sector in the same way.
    const struct {
        const char* what;
        std::string image;
        // The limit of the kind of image, apart from the count in the catalogue: 900 sectors is a
        // problem against 800 and none against 1023.
        int most_sectors;
        // In the last case B moves to sector 3, the count becomes 4 and the image 900 bytes. A
        // still needs sectors 2 to 4 and 1112 bytes, so it breaks all three rules; B ends at 3 *
        // 256 + 3 = 771 and gets no line of its own.
        lines expected;
    } cases[] = {
        {"sound", two_files(), 1023, {}},
        {"zero-length files share a start sector; one name in two directories",
         image_with({{'$', "E1", 0, 0, ""}, {'$', "E2", 0, 0, ""}, {'A', "E1", 0, 0, "x"}}),
         800,
         {}},
        {"count byte 12",
         with(two_files(), [](std::string& i) { i[261] = 12; }),
         1023,
         {"count byte 12 is not a multiple of 8"}},
        {"count byte 250",
         with(image_with(thirty_one), [](std::string& i) { i[261] = static_cast<char>(250); }),
         1023,
         {"count byte 250 is above 248 (31 entries) and not a multiple of 8"}},
        {"sector count 0: the files are not held against it",
         with(two_files(), [](std::string& i) { i[262] = 0, i[263] = 0; }),
         1023,
         {"sector count 0 is below 2, the catalogue's own sectors"}},
        {"sector count 900 on a kind that holds 800",
         with(two_files(), [](std::string& i) { i[262] = 3, i[263] = static_cast<char>(132); }),
         800,
         {"sector count 900 is more than the 800 sectors this kind of image holds"}},
        {"sector count 900 on a kind that holds 1023",
         with(two_files(), [](std::string& i) { i[262] = 3, i[263] = static_cast<char>(132); }),
         1023,
         {}},
        {"a file past the sector count",
         with(two_files(), [](std::string& i) { i[262] = 0, i[263] = 5; }),
         1023,
         {"file $.B (slot 0) needs sectors 5 to 5, past the sector count 5"}},
        {"a file of no length starting past the sector count",
         with(image_with({{'$', "Z", 0, 0, ""}}), [](std::string& i) { i[270] = 3, i[271] = static_cast<char>(132); }),
         1023,
         {"file $.Z (slot 0) starts at sector 900, past the sector count 800"}},
        {"a file past the end of the image",
         with(two_files(), [](std::string& i) { i.resize(1200); }),
         1023,
         {"file $.B (slot 0) runs past the end of the image: it needs 1283 bytes, the image holds 1200"}},
        {"a file starting inside the catalogue",
         with(two_files(), [](std::string& i) { set_start(i, 1, 1); }),
         1023,
         {"file $.A (slot 1) starts at sector 1, inside the catalogue (sectors 0 and 1)"}},
        {"overlapping files",
         with(two_files(), [](std::string& i) { set_start(i, 0, 4); }),
         1023,
         {"file $.A (slot 1) overlaps $.B (slot 0) in sectors 4 to 4"}},
        {"entries out of order",
         with(image_with({{'$', "A", 0, 0, "a"}, {'$', "B", 0, 0, "b"}, {'$', "C", 0, 0, "c"}}),
              [](std::string& i) { set_start(i, 1, 10), i.resize(11 * 256); }),
         1023,
         {"file $.B (slot 1) starts at sector 10, above $.C (slot 0) at sector 4: the entries are out of order"}},
        {"one name three times, letter case ignored",
         image_with({{'$', "ELITE", 0, 0, "1"}, {'$', "elite", 0, 0, "2"}, {'$', "Elite", 0, 0, "3"}}),
         1023,
         {"file $.elite (slot 1) has the same name as $.Elite (slot 0)",
          "file $.ELITE (slot 2) has the same name as $.Elite (slot 0)"}},
        {"an empty name", image_with({{'$', "", 0, 0, "x"}}), 1023, {"file $. (slot 0) has an empty name"}},
        {"names with bytes outside printable ASCII; a backslash is printable",
         image_with({{'$',
                      "A\x01"
                      "B",
                      0, 0, "1"},
                     {'$', "CAF\xE9", 0, 0, "2"},
                     {'$', std::string("AB\0", 3), 0, 0, "3"},
                     {'\x7F', "X", 0, 0, "4"},
                     {'$', "A\\B", 0, 0, "5"}}),
         1023,
         {"file \\x7F.X (slot 1) has bytes outside printable ASCII in its name",
          "file $.AB\\x00 (slot 2) has bytes outside printable ASCII in its name",
          "file $.CAF\\xE9 (slot 3) has bytes outside printable ASCII in its name",
          "file $.A\\x01B (slot 4) has bytes outside printable ASCII in its name"}},
        {"an image of 300 bytes", std::string(300, '\0'), 1023, {"shorter than 512 bytes (300 bytes): no catalogue"}},
        {"an empty file", "", 1023, {"shorter than 512 bytes (0 bytes): no catalogue"}},
        // Slot by slot, and in each slot its name, duplicate, order, catalogue, sector count, image end, overlaps.
        {"two slots of zero bytes",
         with(image_with({}), [](std::string& i) { i[261] = 16; }),
         1023,
         {"file \\x00.\\x00\\x00\\x00\\x00\\x00\\x00\\x00 (slot 0) has bytes outside printable ASCII in its name",
          "file \\x00.\\x00\\x00\\x00\\x00\\x00\\x00\\x00 (slot 0) starts at sector 0, inside the catalogue (sectors 0 and 1)",
          "file \\x00.\\x00\\x00\\x00\\x00\\x00\\x00\\x00 (slot 1) has bytes outside printable ASCII in its name",
          "file \\x00.\\x00\\x00\\x00\\x00\\x00\\x00\\x00 (slot 1) has the same name as \\x00.\\x00\\x00\\x00\\x00\\x00\\x00\\x00 (slot 0)",
          "file \\x00.\\x00\\x00\\x00\\x00\\x00\\x00\\x00 (slot 1) starts at sector 0, inside the catalogue (sectors 0 and 1)"}},
        {"one file with three problems",
         with(two_files(), [](std::string& i) { set_start(i, 0, 3), i[262] = 0, i[263] = 4, i.resize(900); }),
         1023,
         {"file $.A (slot 1) needs sectors 2 to 4, past the sector count 4",
          "file $.A (slot 1) runs past the end of the image: it needs 1112 bytes, the image holds 900",
          "file $.A (slot 1) overlaps $.B (slot 0) in sectors 3 to 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(problems_of(c.image, c.most_sectors), c.expected);
    }
}

TEST(CatalogueProblems, TheSideBytesNotTheCatalogueDecideTheEndOfTheImage)
{
    // A side of a double-sided image holds fewer bytes than its host file.
    const std::string image = two_files();
    // The string holds 1536 bytes and the catalogue says 800 sectors, yet the 1200 passed here
    // decides: B's end at 1283 is beyond it, A's at 1112 is not.
    EXPECT_EQ(vasket::catalogue_problems(bytes_of(image).first(512), 1200, 800),
              (lines{"file $.B (slot 0) runs past the end of the image: it needs 1283 bytes, the image holds 1200"}));
}

TEST(JsonString, EveryByteOutsidePrintableAsciiIsEscaped)
{
    // The string with a leading zero byte is given its length, since the constructor without one
    // would stop at that zero and test an empty string.
    const struct {
        std::string bytes;
        std::string json;
    } cases[] = {
        {"", "\"\""},
        {"$.ELITE ~", "\"$.ELITE ~\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("\0\x01\n\x1F\x7F", 5), "\"\\u0000\\u0001\\u000A\\u001F\\u007F\""},
        {"CAF\xE9\xFF", "\"CAF\\u00E9\\u00FF\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(vasket::json_string(c.bytes), c.json);
    }
}

TEST(ImageJson, AnImageWithoutCatalogueHasItsNamesAndProblemsAndNullFields)
{
    // The disc and the number are left unset; that is what gives the null title, boot option,
    // sectors and number, and the empty file list.
    vasket::image_index image;
    image.name = "games.dsd:2";
    image.file = "games.dsd";
    image.side = 1;
    image.problems = {"shorter than 512 bytes (0 bytes): no catalogue"};
    // The text is compared exactly, so line breaks and leading spaces count as part of the format.
    EXPECT_EQ(vasket::image_json(image),
              "{\"name\": \"games.dsd:2\", \"file\": \"games.dsd\", \"side\": 1, \"number\": null, \"title\": null, "
              "\"boot_option\": null, \"sectors\": null,\n"
              " \"files\": [],\n"
              " \"problems\": [\"shorter than 512 bytes (0 bytes): no catalogue\"]}");

    // Here file and side stay unset as well and turn null, while the name and the problems are
    // still written.
    vasket::image_index refused;
    refused.name = "x:3";
    refused.problems = {"a", "b"};
    EXPECT_EQ(vasket::image_json(refused),
              "{\"name\": \"x:3\", \"file\": null, \"side\": null, \"number\": null, \"title\": null, "
              "\"boot_option\": null, \"sectors\": null,\n"
              " \"files\": [],\n"
              " \"problems\": [\"a\", \"b\"]}");
}

TEST(ImageJson, FilesCarryTheListingsAddressesAndANullCrcWhereTheImageCutsThemShort)
{
    // The file listed first gets the lower sector and the higher slot, so B.DATA is slot 0 and
    // leads the output. Load address 0x31900 has both bits 16 and 17 set and is printed as FF1900;
    // 0x3000 has neither and stays 3000.
    std::string img =
        image_with({{'$', "HELLO", 0x31900, 0x38023, "abc", true}, {'B', "DATA", 0x3000, 0, "xy"}}, "GAMES", 800, 3);
    const vasket::catalogue_reading reading = vasket::read_catalogue_bytes(bytes_of(img).first(512));
    vasket::image_index image;
    image.name = "g.ssd";
    image.file = "g.ssd";
    vasket::disc_index index;
    index.fields = {reading.header.bbcdisk_naam, reading.header.bootoption, reading.header.sectorsondisk};
    // The entries keep their slot order, which the CRC list below has to follow.
    for (const vasket::catalogue_entry& e : reading.entries)
        index.files.push_back(vasket::dfs_disc_entry(e));
    // Only a pointer is stored, so index must stay alive until image_json has run.
    image.disc = &index;
    // CRCs belong to files by position: the empty one goes to B.DATA and prints as null, 0x9DD6
    // goes to $.HELLO.
    image.crcs = {std::nullopt, 0x9DD6};
    EXPECT_EQ(
        vasket::image_json(image),
        "{\"name\": \"g.ssd\", \"file\": \"g.ssd\", \"side\": null, \"number\": null, \"title\": \"GAMES\", "
        "\"boot_option\": 3, \"sectors\": 800,\n"
        " \"files\": [\n"
        "  {\"name\": \"B.DATA\", \"load\": \"3000\", \"exec\": \"0\", \"length\": 2, \"start_sector\": 3, "
        "\"locked\": false, \"crc\": null},\n"
        "  {\"name\": \"$.HELLO\", \"load\": \"FF1900\", \"exec\": \"FF8023\", \"length\": 3, \"start_sector\": 2, "
        "\"locked\": true, \"crc\": \"9DD6\"}\n"
        " ],\n"
        " \"problems\": []}");
}
