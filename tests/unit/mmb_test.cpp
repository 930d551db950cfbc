// The MMB table: chunks, entries, drive bytes and where an image lies, with
// every offset typed from the layout (8192-byte table, 204800-byte images,
// 511 images and 104660992 bytes a chunk).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dfs/mmb.h"
#include "support/scratch_dir.h"

namespace {
using vasket::mmb_image;

// A high half of 0xA marks an extended file, and the low half is the number of chunks beyond the
// first: 0xA7 gives 7 + 1 = 8. Any other high half means one chunk, also for the neighbours 0x9F
// and 0xB0.
TEST(MmbTable, ByteEightGivesTheChunksOfAnExtendedFile)
{
    const struct { std::uint8_t byte8; int chunks; } cases[] = {
        {0x00, 1}, {0xA0, 1}, {0xA1, 2}, {0xA7, 8}, {0xAF, 16}, {0xB0, 1}, {0x9F, 1}, {0xFF, 1},
    };
    for (const auto& c : cases) {
        // The cast to int makes the message show a number; a uint8_t would be printed as a
        // character.
        SCOPED_TRACE(testing::Message() << "byte 8 = 0x" << std::hex << int(c.byte8));
        EXPECT_EQ(vasket::mmb_chunks(c.byte8), c.chunks);
    }
}

// Chunk k counts when the file reaches k * 104660992 + 8192, the end of its table; the images
// themselves need not be there, so 8192 bytes already give 511. With 0xAF and three whole chunks
// the fourth table is missing, which leaves 3 * 511 images of the 16 * 511 that byte 8 announces.
TEST(MmbTable, AChunkHasImagesOnlyWhenItsWholeTableIsInTheFile)
{
    const struct { std::uint8_t byte8; long size; int images; } cases[] = {
        {0x00, 0, 0},
        {0x00, 8191, 0},
        {0x00, 8192, 511},
        {0x00, 5L * 104660992, 511},           // one chunk, however long the file
        {0xA1, 104660992 + 8191, 511},         // the second table is cut
        {0xA1, 104660992 + 8192, 1022},
        {0xAF, 15L * 104660992 + 8192, 16 * 511},
        {0xAF, 3L * 104660992, 3 * 511},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(vasket::mmb_shape_of(c.byte8, c.size).images, c.images);
    }
}

// Image n is number n % 511 of chunk n / 511. For 1021 that is number 510 of chunk 1, so both its
// data and its entry are counted from 104660992. Entries start at byte 16 of a table, because its
// first 16 bytes are no image's entry.
TEST(MmbTable, ImagesLieAfterTheirChunksTableAndNumbersRunOnAcrossChunks)
{
    const vasket::mmb_shape two_chunks = vasket::mmb_shape_of(0xA1, 2L * 104660992);
    const vasket::mmb_entry formatted{"GAMES", 0x0F};
    const struct { int n; long start; long entry; } cases[] = {
        {0, 8192, 16},
        {1, 8192 + 204800, 32},
        {510, 8192 + 510L * 204800, 16 + 510 * 16},
        {511, 104660992 + 8192, 104660992 + 16},
        {1021, 104660992 + 8192 + 510L * 204800, 104660992 + 16 + 510 * 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const mmb_image image = vasket::mmb_image_of(two_chunks, c.n, formatted);
        EXPECT_EQ(image.state, mmb_image::why::usable);
        EXPECT_EQ(image.layout.start, c.start);
        EXPECT_EQ(image.layout.limit, 204800);
        EXPECT_FALSE(image.layout.interleaved);
        EXPECT_EQ(vasket::mmb::entry_at(c.n), c.entry);
    }
    // Two chunks hold images 0 to 1021. A negative number gets the same answer as one that is too
    // high, so callers have one state to test.
    EXPECT_EQ(vasket::mmb_image_of(two_chunks, 1022, formatted).state, mmb_image::why::past_last);
    EXPECT_EQ(vasket::mmb_image_of(two_chunks, -1, formatted).state, mmb_image::why::past_last);
}

// 0x00 is a locked image and 0x0F an unlocked one. Every other status tried is unformatted, and
// such an image does not count as locked. The file size of 8192 is the table alone: the state
// follows from the entry, not from the image's bytes.
TEST(MmbTable, OnlyStatusesZeroAndFifteenAreFormatted)
{
    const vasket::mmb_shape shape = vasket::mmb_shape_of(0, 8192);
    const struct { std::uint8_t status; mmb_image::why state; bool locked; } cases[] = {
        {0x00, mmb_image::why::usable, true},         {0x0F, mmb_image::why::usable, false},
        {0xF0, mmb_image::why::not_formatted, false}, {0xFF, mmb_image::why::not_formatted, false},
        {0x01, mmb_image::why::not_formatted, false}, {0x8F, mmb_image::why::not_formatted, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        const mmb_image image = vasket::mmb_image_of(shape, 7, {"", c.status});
        EXPECT_EQ(image.state, c.state);
        EXPECT_EQ(image.entry.locked(), c.locked);
    }
}

// The X's after the first zero and the 9s in bytes 12 to 14 must not reach the title; the status
// is the last byte, 15.
TEST(MmbTable, EntryTitleIsTwelveBytesEndingAtTheFirstZero)
{
    std::array<std::uint8_t, 16> bytes{'E', 'L', 'I', 'T', 'E', 0, 'X', 'X', 0, 0, 0, 0, 9, 9, 9, 0x0F};
    vasket::mmb_entry e = vasket::decode_mmb_entry(bytes);
    EXPECT_EQ(e.title, "ELITE");
    EXPECT_EQ(e.status, 0x0F);

    // No zero within the first 12 bytes: the title ends by its length, and the M in byte 12 is
    // left out.
    bytes = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 0, 0, 0x00};
    e = vasket::decode_mmb_entry(bytes);
    EXPECT_EQ(e.title, "ABCDEFGHIJKL");
    EXPECT_EQ(e.status, 0x00);

    // Written back: a longer title is cut at 12, bytes 12-14 are zero.
    const std::array<std::uint8_t, 16> encoded = vasket::encode_mmb_entry({"ABCDEFGHIJKLMN", 0xF0});
    const std::array<std::uint8_t, 16> typed{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 0, 0, 0, 0xF0};
    EXPECT_EQ(encoded, typed);
    const std::array<std::uint8_t, 16> short_title{'G', 'O', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F};
    EXPECT_EQ(vasket::encode_mmb_entry({"GO", 0x0F}), short_title);
}

// Drive d has its low byte at d and its high byte at d + 4. Drive 0 is 0x2C + 0x01 * 256 = 300,
// and drive 2 is 0xFF + 0x1F * 256 = 0x1FFF.
TEST(MmbTable, DriveBytesHoldLowBytesThenHighBytes)
{
    const std::array<std::uint8_t, 8> bytes{0x2C, 0x01, 0xFF, 0x03, 0x01, 0x00, 0x1F, 0x00};
    const std::array<int, 4> images{300, 1, 0x1FFF, 3};
    EXPECT_EQ(vasket::decode_mmb_drives(bytes), images);
    EXPECT_EQ(vasket::encode_mmb_drives(images), bytes);
}

// -1 stands for text that is no number. Signs and blanks are refused, which a plain strtol would
// accept, while leading zeros do no harm.
TEST(MmbTable, ImageNumbersAreDecimalDigitsOnly)
{
    const struct { const char* text; int n; } cases[] = {
        {"0", 0}, {"510", 510}, {"0007", 7}, {"", -1}, {"-1", -1}, {"1a", -1}, {" 1", -1}, {"+3", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vasket::parse_mmb_number(c.text), c.n);
    }
    // Too many digits for any file: past every last image, never a wrapped small number.
    EXPECT_GT(vasket::parse_mmb_number("4294967296"), 16 * 511);
}

TEST(MmbTable, KeepingTheTitleWritesOnlyTheTitleBytesOfItsEntry)
{
    scratch_dir dir;
    // The filler is neither zero nor a byte of the titles, so a write outside the title shows in
    // the comparison of the whole file.
    std::string table(8192, '\x55');
    // Image 2 has its entry at 16 * (2 + 1) = 48. Bytes 12 to 14 hold 7, 8 and 9, which
    // encode_mmb_entry would turn into zeros, so writing back a whole encoded entry would fail
    // here. The length 16 is given because the text holds zeros.
    table.replace(16 * 3, 16, std::string("OLD TITLE\0\0\0\x07\x08\x09\x0F", 16));
    dir.write("t.mmb", table);
    {
        vasket::byte_file f(dir.at("t.mmb"), vasket::byte_file::mode::read_write);
        vasket::keep_mmb_title(f, 2, "A NEW TITLE LONGER");
        ASSERT_TRUE(f.close());
    }
    std::string expected = table;
    // The cut falls after the twelfth character, so the blank behind TITLE is kept.
    expected.replace(16 * 3, 12, "A NEW TITLE ");
    EXPECT_EQ(dir.read("t.mmb"), expected);
    {
        vasket::byte_file f(dir.at("t.mmb"), vasket::byte_file::mode::read_write);
        vasket::keep_mmb_title(f, 2, "GO");
        ASSERT_TRUE(f.close());
    }
    // The shorter title is filled up with zeros; otherwise the end of the longer one would still
    // stand behind GO.
    expected.replace(16 * 3, 12, std::string("GO\0\0\0\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(dir.read("t.mmb"), expected);
}

// mmb_refusal is not given the shape, so the last image number and the cut table must reach it
// through the mmb_image. An image that can be used gives an empty text, and the line end is part
// of each message.
TEST(MmbTable, RefusalsNameTheFileAndTheImage)
{
    const vasket::mmb_shape shape = vasket::mmb_shape_of(0, 8192);
    EXPECT_EQ(vasket::mmb_refusal("b.mmb", 511, vasket::mmb_image_of(shape, 511, {})),
              "File b.mmb has no image 511: its last image is 510\n");
    EXPECT_EQ(vasket::mmb_refusal("b.mmb", 4, vasket::mmb_image_of(shape, 4, {"", 0xF0})),
              "Image b.mmb:4 is unformatted\n");
    EXPECT_EQ(vasket::mmb_refusal("b.mmb", 4, vasket::mmb_image_of(shape, 4, {"", 0x0F})), "");
    const vasket::mmb_shape cut = vasket::mmb_shape_of(0, 100);
    EXPECT_EQ(vasket::mmb_refusal("b.mmb", 0, vasket::mmb_image_of(cut, 0, {})),
              "File b.mmb is no MMB file: it ends inside its table\n");
    EXPECT_EQ(vasket::mmb_read_only_refusal("b.mmb", 9), "Image b.mmb:9 is read-only\n");
}

} // namespace

// In chunk 0 the low bytes of the drives put images 0 to 3 in drives 0 to 3; later chunks leave
// these bytes zero. Byte 8 is zero in each, so a blank table by itself describes a file of one
// chunk.
TEST(MmbTable, ABlankTableHasEveryImageUnformattedAndChunkZeroAloneTheDrives)
{
    for (const int chunk : {0, 1, 15}) {
        SCOPED_TRACE(chunk);
        const std::vector<std::uint8_t> t = vasket::blank_mmb_table(chunk);
        ASSERT_EQ(t.size(), 8192u);
        std::vector<std::uint8_t> expected(8192, 0);
        if (chunk == 0) {
            expected[1] = 1;
            expected[2] = 2;
            expected[3] = 3;
        }
        // The status is the last byte of each entry: byte 31 for image 0 and byte 8191, the
        // table's last, for image 510.
        for (int i = 0; i < 511; ++i)
            expected[16 * (i + 1) + 15] = 0xF0;
        EXPECT_EQ(t, expected);
    }
}
