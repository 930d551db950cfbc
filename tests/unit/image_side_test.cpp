// The side view: where a side's bytes lie in its host file, and image names
// with a side or image selector.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/image_side.h"
#include "support/scratch_dir.h"

namespace {
using vasket::side_layout;

// A side offset splits into a track t = offset / 2560 and a rest r, and side s keeps that byte at
// (2t + s) * 2560 + r in the file. Offset 2560 is t = 1, r = 0, so it lies at 5120 for side 0 and
// at 7680 for side 1.
TEST(SideLayout, InterleavedTracksAlternateBetweenTheSides)
{
    const side_layout s0 = vasket::double_sided_layout(0);
    const side_layout s1 = vasket::double_sided_layout(1);
    // 2559 and 2560 stand on both sides of a track end: one step on the side is a step of 2561
    // bytes in the file, over the other side's track.
    const struct { long side_offset; long at0; long at1; } cases[] = {
        {0, 0, 2560}, {2559, 2559, 5119}, {2560, 5120, 7680}, {10 * 2560 + 7, 20 * 2560 + 7, 21 * 2560 + 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side_offset);
        EXPECT_EQ(s0.file_offset(c.side_offset), c.at0);
        EXPECT_EQ(s1.file_offset(c.side_offset), c.at1);
    }
    // 12345 lies beyond the fourth track, where an interleaved layout would already have moved it.
    EXPECT_EQ(vasket::single_sided_layout().file_offset(12345), 12345);
}

// The file's bytes are dealt out to the sides a track at a time. Of 2600 bytes side 0 gets the
// first 2560 and side 1 the other 40. Of 3 * 2560 + 9 side 0 has two whole tracks, and side 1 has
// one track and 9 bytes.
TEST(SideLayout, ASideHoldsTheBytesUpToItsFirstMissingOne)
{
    const side_layout s0 = vasket::double_sided_layout(0);
    const side_layout s1 = vasket::double_sided_layout(1);
    const struct { long file; long held0; long held1; } cases[] = {
        {0, 0, 0}, {100, 100, 0}, {2560, 2560, 0}, {2600, 2560, 40}, {5120, 2560, 2560},
        {5121, 2561, 2560}, {3 * 2560, 5120, 2560}, {3 * 2560 + 9, 5120, 2569},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(s0.side_bytes(c.file), c.held0);
        EXPECT_EQ(s1.side_bytes(c.file), c.held1);
    }
    // A layout that begins inside its file and has a fixed length: a file ending before the start
    // holds 0 bytes of it, never a negative count, and bytes beyond the limit belong to something
    // else and are not counted.
    side_layout image;
    image.start = 8192;
    image.limit = 204800;
    EXPECT_EQ(image.side_bytes(8000), 0);
    EXPECT_EQ(image.side_bytes(8192 + 300), 300);
    EXPECT_EQ(image.side_bytes(8192 + 500000), 204800);
}

TEST(ImageSide, ReadsAndWritesOnlyItsOwnTracksAndGrowsByTrackPairs)
{
    scratch_dir dir;
    std::string bytes;
    for (int slot = 0; slot < 4; ++slot)
        bytes += std::string(2560, static_cast<char>('a' + slot)); // a: 0/0, b: 1/0, c: 0/1, d: 1/1
    dir.write("x.dsd", bytes);
    {
        // The inner block ends the life of both objects before the file is read back; side1 is
        // built over f and, declared later, is destroyed first.
        vasket::byte_file f(dir.at("x.dsd"), vasket::byte_file::mode::read_write);
        vasket::image_side side1(f, vasket::double_sided_layout(1));
        EXPECT_EQ(side1.size(), 5120);
        // From offset 1000 the first 1560 bytes finish track 0 and the other 1440 come from track
        // 1, so the read has to step over slot c: it begins in b and ends in d.
        std::vector<std::uint8_t> got(3000);
        EXPECT_EQ(side1.read_at(1000, got), 3000u);
        EXPECT_EQ(got[0], 'b');
        EXPECT_EQ(got[2999], 'd');
        // Past the end: the other side's new track is zeros, and the pair is whole.
        const std::vector<std::uint8_t> x(10, 'x');
        // Offset 2 * 2560 + 5 is track 2 of side 1, which is slot 5 of the file. Slot 4, side 0's
        // track 2, is not in the file yet either.
        side1.write_at(2 * 2560 + 5, x);
        EXPECT_TRUE(side1.flush());
    }
    const std::string after = dir.read("x.dsd");
    // Ten bytes written make the file grow from four slots to six. The four old slots must stay as
    // they were, and in slot 5 the 5 bytes before the written ones and the rest of the track after
    // them must read as zeros.
    ASSERT_EQ(after.size(), 6u * 2560);
    EXPECT_EQ(after.substr(0, 4 * 2560), bytes);
    EXPECT_EQ(after.substr(4 * 2560, 2560), std::string(2560, '\0'));
    EXPECT_EQ(after.substr(5 * 2560, 15), std::string(5, '\0') + std::string(10, 'x'));
    EXPECT_EQ(after.substr(5 * 2560 + 15), std::string(2560 - 15, '\0'));
}

// Selector -1 means that the name chose nothing and is kept whole. For a .dsd both 1 and 2 give
// side 1, the latter as the BBC numbers the back of drive 0. A refused name leaves the file empty
// and a text in refusal. An .mmb number is passed on without a look at the table, so 1234567 is
// accepted here although no table has that many images.
TEST(ImageName, ASelectorChoosesASideOnlyOfADoubleSidedImage)
{
    scratch_dir dir;
    dir.write("odd:2", "x"); // a file whose own name holds a colon
    const struct {
        std::string name;
        std::string file;
        int selector;
        bool refused;
    } cases[] = {
        {"g.dsd", "g.dsd", -1, false},   {"g.dsd:0", "g.dsd", 0, false}, {"g.DSD:2", "g.DSD", 1, false},
        {"g.dsd:1", "g.dsd", 1, false},  {"g.dsd:3", "", -1, true},      {"g.ssd:0", "", -1, true},
        {"b.mmb:300", "b.mmb", 300, false}, {dir.at("odd:2"), dir.at("odd:2"), -1, false},
        {"g.dsd:", "g.dsd:", -1, false}, {"g.dsd:x", "g.dsd:x", -1, false},
        // The backups of -min, leading zeros, and numbers of any length.
        {"g.dsd%:2", "g.dsd%", 1, false}, {"g.DsD%%:0", "g.DsD%%", 0, false}, {"g.ssd%:0", "", -1, true},
        {"g.dsd:0002", "g.dsd", 1, false}, {"b.mmb:0000000000007", "b.mmb", 7, false},
        {"b.mmb:1234567", "b.mmb", 1234567, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new string for each case: the text is handed back through this argument, and one left
        // from an earlier case would count as a refusal of this one.
        std::string refusal;
        const vasket::image_name n = vasket::parse_image_name(c.name, refusal);
        EXPECT_EQ(n.file, c.file);
        EXPECT_EQ(n.selector, c.selector);
        EXPECT_EQ(!refusal.empty(), c.refused);
    }
}
// An empty answer means that the name hides nothing. The number need not be a valid one: g.dsd:9
// counts as a side although a .dsd has no such side. Without digits after the colon, without a
// file name before it, or with an .ssd, nothing is shadowed.
TEST(ImageName, OnlyNamesOfASideOrAnImageAreShadowing)
{
    const struct {
        const char* name;
        const char* hidden;
    } cases[] = {
        {"games.dsd:2", "a side of games.dsd"}, {"g.DSD%:0", "a side of g.DSD%"}, {"g.dsd:9", "a side of g.dsd"},
        {"b.mmb:0005", "an image of b.mmb"},    {"b.MMB:1", "an image of b.MMB"}, {"g.dsd:x", ""},
        {"g.ssd:2", ""},                        {"b.mmb:", ""},                   {"beeb.mmb.12%", ""},
        {":2", ""},                             {"b.mmb", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vasket::image_name_shadowed(c.name), c.hidden);
    }
}
} // namespace

// A read of many tracks takes the stretch of the file at once; it must give what
// track-by-track reads give, up to the first byte the file does not hold.
TEST(ImageSide, AReadOfManyTracksAgreesWithReadsTrackByTrack)
{
    scratch_dir dir;
    std::string bytes(23 * 4096 + 1000, '\0'); // an L disc's file, cut inside slot 23 (side 1, track 11)
    // i * 7 alone repeats every 256 bytes, so all slots of 4096 bytes would be alike. Adding i /
    // 4096 makes the same place differ in each of the 24 slots, and a read from a wrong slot
    // shows.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 4096);
    dir.write("x.adl", bytes);
    vasket::byte_file f(dir.at("x.adl"), vasket::byte_file::mode::read);
    // In the third case the file's 95208 bytes give side 1 18 whole tracks and 488 bytes, 46568 in
    // all. From offset 2565 that leaves 44003 of the 51200 bytes asked for, so both ways of
    // reading must stop there.
    const struct { side_layout layout; long offset; std::size_t length; } cases[] = {
        {vasket::both_sides_layout(10, 16), 100, 12 * 4096},          // side 0's tracks, then side 1's
        {vasket::both_sides_layout(10, 16), 0, 30 * 4096},            // past the end of the file
        {vasket::double_sided_layout(1), 2560 + 5, 20 * 2560},        // a .dsd's side 1, cut short
        {vasket::double_sided_layout(0), 0, 4 * 2560},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        vasket::image_side side(f, c.layout);
        std::vector<std::uint8_t> whole(c.length), pieces(c.length);
        const std::size_t got = side.read_at(c.offset, whole);
        std::size_t got_pieces = 0;
        const auto track = static_cast<std::size_t>(c.layout.track_bytes);
        while (got_pieces < c.length) {
            // Half tracks are counted from the case's offset, not from a track's start, so with an
            // offset of 100 the second piece runs over a track end.
            const std::size_t n = std::min<std::size_t>(track / 2, c.length - got_pieces);
            const std::size_t r = side.read_at(c.offset + static_cast<long>(got_pieces),
                                               std::span(pieces).subspan(got_pieces, n));
            got_pieces += r;
            // A short read is the end of the data. Without this break the next reads would give 0
            // bytes and the loop would never finish.
            if (r < n)
                break;
        }
        // The counts are compared first, since only the first got bytes of the two buffers mean
        // anything; what follows them was never read.
        EXPECT_EQ(got, got_pieces);
        EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + static_cast<long>(got), pieces.begin()));
    }
}
