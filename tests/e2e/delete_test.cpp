// -d through the built binary: the messages, and the catalogue bytes after the
// gaps are closed.
#include <gtest/gtest.h>

#include "support/image_builder.h"
#include "support/run_vasket.h"

namespace {
// A alone carries non-zero numbers. An entry that moves to another slot with only part of its
// bytes therefore differs from the expected catalogue.
const test_file file_a{'$', "A", 0x1900, 0x8023, "a"};
const test_file file_b{'$', "B", 0, 0, "b"};
const test_file file_c{'$', "C", 0, 0, "c"};
} // namespace

// The two names sit in adjacent slots. Removing C brings B down into slot 0, so a scan that
// stepped on after a removal would pass over B.
TEST(Delete, NeighbouringSlotsAreBothRemoved)
{
    scratch_dir dir; // slot order: C (slot 0), B, A
    const std::string img = image_with({file_a, file_b, file_c});
    dir.write("d.ssd", img);

    const outcome r = run_vasket(dir, {"-d", "d.ssd", "C", "B"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "number of files: 3\nFile $.C removed\nFile $.B removed\n  2 files removed\n");
    EXPECT_EQ(r.err, "");
    // A moves up to slot 0 with its start sector; the sectors of B and C stay.
    EXPECT_EQ(dir.read("d.ssd"), image_with({file_a}).substr(0, 512) + img.substr(512));
}

// A bare name stands for directory $, so GAME leaves A.GAME alone. Names are cut to seven
// characters, so LONGNAMEXYZ finds LONGNAM, and case counts, so hello does not find HELLO. Naming
// a file twice removes and counts it once. The messages follow slot order, not list order: HELLO,
// added last and so in slot 0, is reported first although it is listed last.
TEST(Delete, ListIsMatchedByTheCommandLineRule)
{
    // The lowest file bears the image's name: only a list entry removes it.
    const std::string img = image_with({{'d', "ssd", 0, 0, "0"},
                                        {'$', "GAME", 0, 0, "1"},
                                        {'A', "GAME", 0, 0, "2"},
                                        {'$', "LONGNAM", 0, 0, "3"},
                                        {'$', "HELLO", 0, 0, "4"}});
    const struct {
        std::vector<std::string> names;
        std::string removed_lines;
        int left;
    } cases[] = {
        {{}, "  0 files removed\n", 5},
        {{"GAME"}, "File $.GAME removed\n  1 file removed\n", 4},
        {{"GAME", "GAME"}, "File $.GAME removed\n  1 file removed\n", 4},
        {{"A.GAME"}, "File A.GAME removed\n  1 file removed\n", 4},
        {{"LONGNAMEXYZ"}, "File $.LONGNAM removed\n  1 file removed\n", 4},
        {{"hello", "d.ssd"}, "File d.ssd removed\n  1 file removed\n", 4},
        {{"GAME", "A.GAME", "LONGNAM", "HELLO"},
         "File $.HELLO removed\nFile $.LONGNAM removed\nFile A.GAME removed\nFile $.GAME removed\n"
         "  4 files removed\n",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.names));
        // A fresh directory for each case, because a removal changes the image that the next case
        // would start from.
        scratch_dir dir;
        dir.write("d.ssd", img);
        std::vector<std::string> args{"-d", "d.ssd"};
        args.insert(args.end(), c.names.begin(), c.names.end());

        const outcome r = run_vasket(dir, args);

        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "number of files: 5\n" + c.removed_lines);
        // The count byte holds eight times the number of files, so four files left give 32.
        EXPECT_EQ(byte_of(dir.read("d.ssd"), 261), 8u * c.left);
    }
}

TEST(Delete, SlotZeroOfAFullCatalogueLeavesTheLastSlotDoubled)
{
    std::vector<test_file> files;
    // 31 files fill the catalogue. Each has its own name and its own number i, so an entry that
    // ends up in the wrong slot shows in both sectors.
    for (int i = 0; i < 31; ++i)
        files.push_back({'$', "F" + std::to_string(i), static_cast<std::uint32_t>(i), 0, ""});
    const std::string img = image_with(files); // F30 in slot 0, F0 in slot 30
    scratch_dir dir;
    dir.write("d.ssd", img);

    const outcome r = run_vasket(dir, {"-d", "d.ssd", "F30"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "number of files: 31\nFile $.F30 removed\n  1 file removed\n");
    // Closing the gap moves 30 entries of 8 bytes, 240 in each sector. No slot lies above slot 30
    // to overwrite it, so F0 stands in slots 29 and 30. The count byte, 30 * 8 = 240, leaves the
    // second copy outside the catalogue in use.
    std::string expected = img;
    expected.replace(8, 240, img.substr(16, 240));     // slots 1-30 to 0-29 in sector 0
    expected.replace(264, 240, img.substr(272, 240));  // and in sector 1; slot 30 keeps its bytes
    expected[261] = static_cast<char>(240);
    EXPECT_EQ(dir.read("d.ssd"), expected);
}

// With B gone, A is in slot 0 and ends in sector 3, so D goes into sector 4. B and D are both one
// byte long, so D covers all of B's data and the whole image can be compared with a newly built
// one.
TEST(Delete, RoomOfTheFileInSlot0IsUsedByTheNextFileAdded)
{
    const test_file big_a{'$', "A", 0, 0, std::string(300, 'a')}; // sectors 2-3, B in sector 4
    const test_file file_d{'$', "D", 0, 0, "d"};
    scratch_dir dir;
    dir.write("d.ssd", image_with({big_a, file_b}));
    dir.write("D", "d");

    EXPECT_EQ(run_vasket(dir, {"-d", "d.ssd", "B"}).status, 0);
    const outcome r = run_vasket(dir, {"-ab", "d.ssd", "D"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "adding file D\n\n");
    EXPECT_EQ(dir.read("d.ssd"), image_with({big_a, file_d}));
}

// B stays in slot 0 and still occupies sector 4, so the new file follows it and the gap in sectors
// 2-3 is not filled.
TEST(Delete, RoomOfALowerFileStaysUnusedByAdding)
{
    const test_file big_a{'$', "A", 0, 0, std::string(300, 'a')};
    const test_file file_d{'$', "D", 0, 0, "d"};
    scratch_dir dir;
    dir.write("d.ssd", image_with({big_a, file_b}));
    dir.write("D", "d");

    EXPECT_EQ(run_vasket(dir, {"-d", "d.ssd", "A"}).status, 0);
    const outcome r = run_vasket(dir, {"-ab", "d.ssd", "D"});

    EXPECT_EQ(r.status, 0);
    // D after B, in sector 5; A's sectors keep their bytes but no entry.
    std::string expected = image_with({big_a, file_b, file_d});
    // The built image has D, B and A in slots 0 to 2. Slot 2 begins at byte 24 in the first sector
    // and 280 in the second, and is zero once A is removed.
    expected.replace(24, 8, std::string(8, '\0'));
    expected.replace(280, 8, std::string(8, '\0'));
    // Two files remain, 2 * 8.
    expected[261] = 16;
    EXPECT_EQ(dir.read("d.ssd"), expected);
}

// Here the line with the number of removed files is absent too, whereas an empty list on a filled
// catalogue reports 0 files removed.
TEST(Delete, EmptyCatalogueOnlyCountsItsFiles)
{
    scratch_dir dir;
    dir.write("d.ssd", image_with({}));
    const outcome r = run_vasket(dir, {"-d", "d.ssd", "A"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "number of files: 0\n");
    EXPECT_EQ(dir.read("d.ssd"), image_with({}));
}

TEST(Delete, FailuresLeaveTheImageAsItWas)
{
    std::string damaged = image_with({file_a});
    // 12 is not a multiple of 8, so it cannot be a number of files.
    damaged[261] = 12;
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string image;
        std::string out;
    } cases[] = {
        {"no image name", {"-d"}, image_with({file_a}), "args\n"},
        {"no such image", {"-d", "none.ssd", "A"}, image_with({file_a}), "File none.ssd cannot be opened\n\n"},
        {"short image", {"-d", "d.ssd", "A"}, std::string(511, '\0'), "Nothing on the diskimage\n\n"},
        {"damaged count byte", {"-d", "d.ssd", "A"}, damaged, "bad diskimage (fileno byte)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        // The image is written even for the cases that do not name it, so the last check can show
        // that it was left alone. The short image has 511 bytes, one less than the two catalogue
        // sectors.
        dir.write("d.ssd", c.image);
        const outcome r = run_vasket(dir, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read("d.ssd"), c.image);
    }
}
