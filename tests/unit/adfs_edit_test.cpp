// The ADFS edits on blocks in memory: runs taken from and given back to the
// map, entries put into and taken out of a directory, new directories, the
// name rule and the compaction plan, each against bytes typed from the format
// or built by the test builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "adfs/adfs_disc.h"
#include "adfs/adfs_edits.h"
#include "adfs/adfs_image.h"
#include "support/adfs_builder.h"
#include "unit/adfs_bytes.h"

using vasket::free_run;
using vasket::free_space_map;

namespace {
free_space_map map_of(std::vector<free_run> runs)
{
    free_space_map m;
    m.sectors = 640;
    m.runs = std::move(runs);
    return m;
}

std::vector<std::pair<long, long>> runs_of(const free_space_map& m)
{
    std::vector<std::pair<long, long>> r;
    for (const free_run& run : m.runs)
        r.push_back({run.start, run.length});
    return r;
}

// The disc with all its problems, those of its sectors included.
vasket::adfs_disc read_whole(const std::string& img)
{
    vasket::adfs_disc disc = read_bytes(img);
    for (std::string& line : vasket::adfs_sector_problems(disc))
        disc.problems.push_back(std::move(line));
    return disc;
}

vasket::directory_block block_at(const std::string& img, long sector)
{
    vasket::directory_block b{};
    std::copy_n(img.begin() + static_cast<long>(adfs_sector(sector)), b.size(), b.begin());
    return b;
}

std::string text_of(const vasket::directory_block& b)
{
    return std::string(b.begin(), b.end());
}

vasket::directory_entry file_entry(const std::string& name, long start, std::uint32_t length, bool locked = false)
{
    vasket::directory_entry e;
    e.name = name;
    e.access = vasket::file_access(locked);
    e.length = length;
    e.startsector = start;
    return e;
}
} // namespace

TEST(MapRuns, TakeTheFirstRunThatHoldsAndGiveBackMergingWithTheNeighbours)
{
    struct step {
        long start;   // release from here; -1: allocate
        long sectors;
        long expect;  // the start allocated; -1 none; for a release 1 when done, 0 when refused
    };
    const struct {
        const char* what;
        std::vector<free_run> before;
        std::vector<step> steps;
        std::vector<std::pair<long, long>> after;
    } cases[] = {
        {"a short run is passed over", {{10, 2}, {20, 5}}, {{-1, 3, 20}}, {{10, 2}, {23, 2}}},
        {"a file that fills a run removes it", {{10, 3}, {20, 5}}, {{-1, 3, 10}}, {{20, 5}}},
        {"lowest on the disc first, whatever the map's order", {{50, 5}, {10, 5}}, {{-1, 5, 10}}, {{50, 5}}},
        {"no run holds it", {{10, 2}, {20, 2}}, {{-1, 3, -1}}, {{10, 2}, {20, 2}}},
        {"nothing taken for an empty file", {{10, 2}}, {{-1, 0, 0}}, {{10, 2}}},
        {"merged with the run on its left", {{10, 5}}, {{15, 3, 1}}, {{10, 8}}},
        {"merged with the run on its right", {{20, 5}}, {{17, 3, 1}}, {{17, 8}}},
        {"merged with both", {{10, 5}, {20, 5}}, {{15, 5, 1}}, {{10, 15}}},
        {"between two, merged with neither", {{10, 2}, {30, 2}}, {{20, 3, 1}}, {{10, 2}, {20, 3}, {30, 2}}},
        {"taken and given back", {{7, 633}}, {{-1, 4, 7}, {-1, 2, 11}, {7, 4, 1}, {11, 2, 1}}, {{7, 633}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        free_space_map m = map_of(c.before);
        for (const step& s : c.steps) {
            if (s.start < 0) {
                const auto got = vasket::allocate_run(m, s.sectors);
                EXPECT_EQ(got.value_or(-1), s.expect);
            } else {
                EXPECT_EQ(vasket::release_run(m, s.start, s.sectors), s.expect == 1);
            }
        }
        EXPECT_EQ(runs_of(m), c.after);
    }
}

TEST(MapRuns, An83rdRunIsRefusedAndTheMapStays)
{
    std::vector<free_run> runs;
    for (long n = 0; n < 82; ++n)
        runs.push_back({10 + 4 * n, 2});
    free_space_map m = map_of(runs);
    EXPECT_FALSE(vasket::release_run(m, 400, 1));
    EXPECT_EQ(m.runs.size(), 82u);
    EXPECT_TRUE(vasket::release_run(m, 12, 2)); // beside a run: no new one
    EXPECT_EQ(m.runs.size(), 81u);
}

// A directory on an L disc lies within one track of 16 sectors: the lowest
// start in a run from which it does not cross a track's end, the run split
// around it where need be.
TEST(MapRuns, ABlockWithinOneTrackSplitsTheRunAroundIt)
{
    const struct {
        std::vector<free_run> before;
        long expect;
        std::vector<std::pair<long, long>> after;
    } cases[] = {
        {{{7, 633}}, 7, {{12, 628}}},                       // 7 to 11 lie in track 0
        {{{14, 20}}, 16, {{14, 2}, {21, 13}}},               // 14 to 18 would cross into track 1
        {{{12, 4}, {30, 10}}, 32, {{12, 4}, {30, 2}, {37, 3}}}, // the first run has no room within its track
        {{{16, 5}}, 16, {}},                                 // a run filled exactly
        {{{14, 6}}, -1, {{14, 6}}},                          // 6 sectors, but across a track's end
    };
    for (const auto& c : cases) {
        free_space_map m = map_of(c.before);
        EXPECT_EQ(vasket::allocate_within_track(m, 5, 16).value_or(-1), c.expect);
        EXPECT_EQ(runs_of(m), c.after);
    }
    // With 82 runs a split is passed over; without tracks it is the first run.
    std::vector<free_run> full{{14, 20}};
    for (long n = 1; n < 82; ++n)
        full.push_back({100 + 4 * n, 2});
    free_space_map m = map_of(full);
    EXPECT_FALSE(vasket::allocate_within_track(m, 5, 16).has_value());
    free_space_map plain = map_of({{14, 20}});
    EXPECT_EQ(vasket::allocate_within_track(plain, 5, 0).value_or(-1), 14);
}

// Three files side by side before the free space, given back in every order:
// after each step the runs are merged (no two touch) and hold what was freed;
// at the end one run holds everything from the first file on.
TEST(MapRuns, FilesGivenBackInEveryOrderLeaveMergedRuns)
{
    const std::vector<std::pair<long, long>> files{{7, 2}, {9, 3}, {12, 1}};
    std::vector<int> order{0, 1, 2};
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        free_space_map m = map_of({{13, 627}});
        long freed = 627;
        for (const int f : order) {
            ASSERT_TRUE(vasket::release_run(m, files[static_cast<std::size_t>(f)].first,
                                            files[static_cast<std::size_t>(f)].second));
            freed += files[static_cast<std::size_t>(f)].second;
            EXPECT_EQ(m.free_sectors(), freed);
            for (std::size_t n = 1; n < m.runs.size(); ++n)
                EXPECT_LT(m.runs[n - 1].start + m.runs[n - 1].length, m.runs[n].start);
        }
        EXPECT_EQ(runs_of(m), (std::vector<std::pair<long, long>>{{7, 633}}));
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(AdfsNameRule, TenCharactersAndNoneOfTheReservedOnes)
{
    for (const std::string good : {"E", "ELITE", "ABCDEFGHIJ", "a-b_c!(2)"})
        EXPECT_EQ(vasket::adfs_name_fault(good), nullptr) << good;
    for (const std::string bad : {"", "ABCDEFGHIJK", "A.B", "A:B", "A*", "A#", "$", "A&", "A@", "A^", "A%", "A B",
                                  "A\x01", "A\x7f", "A\xC1"})
        EXPECT_NE(vasket::adfs_name_fault(bad), nullptr) << bad;
}

// $ of an empty disc, byte for byte as the builder writes it from the format,
// and the map with one run after it (the builder's disc identifier aside).
TEST(AdfsBlocks, AnEmptyDiscIsTheBuildersEmptyDisc)
{
    for (const long sectors : {640L, 1280L, 2560L}) {
        SCOPED_TRACE(sectors);
        const std::string built = adfs_image({sectors, 0, "$", {}});
        EXPECT_EQ(text_of(vasket::new_directory("$", 2, "$")), built.substr(adfs_sector(2), 1280));
        const vasket::map_block map = vasket::empty_disc_map(sectors);
        std::string made(map.begin(), map.end());
        made[256 + 251] = 0x34;
        made[256 + 252] = 0x12;
        made.resize(adfs_sector(sectors), '\0');
        adfs_fix_map_checks(made);
        EXPECT_EQ(made.substr(0, 512), built.substr(0, 512));
    }
}

// Entries put in one by one, out of order, give the directory the builder
// writes with them in name order; the sequence number counts the changes.
TEST(AdfsBlocks, EntriesGoInInNameOrderAsTheBuilderLaysThemOut)
{
    const std::string built = adfs_image({640, 0, "$",
                                          {adfs_file("abc", 0, 0, "x", "WR", 20),
                                           adfs_file("ABD", 0x1900, 0x8023, std::string(300, 'y'), "LWR", 30),
                                           adfs_dir("ELITE", {}, "ELITE"),
                                           adfs_file("Zed", 0, 0, "z", "WR", 40)}});
    const vasket::adfs_disc read = read_whole(built);
    ASSERT_TRUE(read.problems.empty()) << read.problems.front();
    vasket::directory_block dir = vasket::new_directory("$", 2, "$");
    for (const int n : {3, 1, 2, 0}) {
        vasket::directory_entry e = read.tree[0].entries[static_cast<std::size_t>(n)];
        ASSERT_TRUE(vasket::insert_directory_entry(dir, e).has_value());
    }
    vasket::directory_block expected = block_at(built, 2);
    expected[0] = expected[0x4FA] = 4;
    // Put in as Zed 1, ABD 2, ELITE 3, abc 4.
    const int sequences[] = {4, 2, 3, 1};
    for (const int n : {0, 1, 2, 3})
        expected[adfs_entry(0, n) + 25] = static_cast<std::uint8_t>(sequences[n]);
    EXPECT_EQ(text_of(dir), text_of(expected));
}

TEST(AdfsBlocks, AnEntryIsItsNameAccessBitsAddressesLengthAndStart)
{
    vasket::directory_block dir = vasket::new_directory("$", 2, "$");
    vasket::directory_entry e = file_entry("ELITE", 0x0107, 0x1234, true);
    e.loadaddress = 0x1900;
    e.execaddress = 0x8023;
    vasket::insert_directory_entry(dir, e);
    const std::string want{"\xC5\xCC\xC9TE\r\0\0\0\0" "\x00\x19\x00\x00" "\x23\x80\x00\x00" "\x34\x12\x00\x00"
                           "\x07\x01\x00" "\x01", 26};
    EXPECT_EQ(text_of(dir).substr(5, 26), want);
    EXPECT_EQ(dir[5 + 26], 0); // the list ends after it
}

TEST(AdfsBlocks, FortySevenTenCharacterNamesFillADirectoryAndTheFortyEighthIsRefused)
{
    vasket::directory_block dir = vasket::new_directory("$", 2, "$");
    for (int n = 46; n >= 0; --n) {
        char name[11];
        std::snprintf(name, sizeof name, "FILENAM%03d", n);
        ASSERT_TRUE(vasket::insert_directory_entry(dir, file_entry(name, 7 + n, 1)).has_value());
    }
    EXPECT_FALSE(vasket::insert_directory_entry(dir, file_entry("LAST", 100, 1)).has_value());
    const vasket::directory_block_reading full = vasket::decode_directory(dir);
    ASSERT_EQ(full.entries.size(), 47u);
    for (int n = 0; n < 47; ++n) {
        EXPECT_EQ(full.entries[static_cast<std::size_t>(n)].startsector, 7 + n);
        EXPECT_EQ(full.entries[static_cast<std::size_t>(n)].name.size(), 10u);
    }
    EXPECT_EQ(dir[0x4CB], 0);
    // Its name, parent and title stay.
    EXPECT_EQ(std::string(dir.begin() + 0x4CC, dir.begin() + 0x4FA),
              text_of(vasket::new_directory("$", 2, "$")).substr(0x4CC, 0x4FA - 0x4CC));
    // 47 changes in BCD.
    EXPECT_EQ(dir[0], 0x47);
    EXPECT_EQ(dir[0x4FA], 0x47);

    vasket::remove_directory_entry(dir, 0);
    const vasket::directory_block_reading less = vasket::decode_directory(dir);
    ASSERT_EQ(less.entries.size(), 46u);
    EXPECT_EQ(less.entries.front().name, "FILENAM001");
    EXPECT_EQ(std::string(dir.begin() + adfs_entry(0, 46), dir.begin() + adfs_entry(0, 47)), std::string(26, '\0'));
}

TEST(AdfsBlocks, SequenceNumbersCountInBcdAndWrapAt99)
{
    for (const auto& [before, after] : std::vector<std::pair<int, int>>{{0x08, 0x09}, {0x09, 0x10}, {0x19, 0x20}, {0x99, 0x00}}) {
        vasket::directory_block dir = vasket::new_directory("$", 2, "$");
        dir[0] = dir[0x4FA] = static_cast<std::uint8_t>(before);
        vasket::put_directory_title(dir, "T");
        EXPECT_EQ(dir[0], after);
        EXPECT_EQ(dir[0x4FA], after);
    }
}

// A tree spread over the disc: every directory and file moves down, in the
// order of its old start, to where the builder lays the same tree out end to end.
TEST(AdfsCompaction, AFragmentedTreeIsLaidOutAsTheBuilderLaysItEndToEnd)
{
    const auto tree = [](bool spread) {
        const auto at = [&](long s) { return spread ? s : -1L; };
        adfs_test_entry games = adfs_dir("GAMES", {adfs_file("ELITE", 0, 0, std::string(600, 'e'), "WR", at(300)),
                                                  adfs_file("ZARCH", 0, 0, "z", "WR", at(310))}, "GAMES");
        games.at = at(100);
        adfs_test_entry empty = adfs_dir("EMPTY", {}, "EMPTY");
        empty.at = at(50);
        return adfs_test_disc{640, 0, "$",
                              {adfs_file("A", 0, 0, std::string(256, 'a'), "WR", at(20)), empty,
                               adfs_file("EMPTYFILE", 0, 0, "", "WR"), games,
                               adfs_file("Z", 0, 0, std::string(513, 'z'), "WR", at(200))}};
    };
    const std::string spread = adfs_image(tree(true));
    const std::string packed = adfs_image(tree(false));
    const vasket::adfs_disc before = read_whole(spread);
    ASSERT_TRUE(before.problems.empty()) << before.problems.front();
    const vasket::adfs_disc after = read_whole(packed);

    const vasket::compaction_plan plan = vasket::plan_adfs_compaction(before);
    EXPECT_EQ(plan.end_sector, 7 + 1 + 5 + 5 + 3 + 3 + 1);
    for (std::size_t d = 0; d < before.tree.size(); ++d)
        for (std::size_t k = 0; k < before.tree[d].entries.size(); ++k)
            EXPECT_EQ(plan.new_starts[d][k], after.tree[d].entries[k].startsector) << before.tree[d].entries[k].name;
    for (const vasket::compaction_move& m : plan.moves)
        EXPECT_LE(m.to, m.from) << m.name;

    // Each directory's block, with the new starts and its parent's new place.
    for (std::size_t d = 0; d < before.tree.size(); ++d) {
        vasket::directory_block dir = block_at(spread, before.tree[d].sector);
        vasket::apply_compaction(dir, plan, before, static_cast<int>(d));
        EXPECT_EQ(text_of(dir), text_of(block_at(packed, after.tree[d].sector))) << before.tree[d].full_name;
    }
}

// On a disc whose tracks lie apart in its file (L: 16 sectors), a directory
// laid across a track's end would take two writes at every later change, and
// a run killed between them leaves it broken: each directory stays within a
// track, a file laid before or after it taking the place, and where none can,
// the sectors before the next track stay a free run of their own.
TEST(AdfsCompaction, NoDirectoryIsLaidAcrossATrackEnd)
{
    struct case_ {
        const char* what;
        std::vector<adfs_test_entry> root;
        std::vector<std::pair<long, long>> runs; // of the map after
    };
    const auto games = [] {
        adfs_test_entry d = adfs_dir("GAMES", {}, "GAMES");
        d.at = 100;
        return d;
    };
    const std::vector<case_> cases{
        {"a file after it takes the place",
         {adfs_file("A", 0, 0, std::string(5 * 256, 'a'), "WR", 20), games(),
          adfs_file("Z", 0, 0, std::string(8 * 256, 'b'), "WR", 200)},
         {{7 + 5 + 8 + 5, 640 - 25}}},
        {"nothing after it: it goes in before the file",
         {adfs_file("A", 0, 0, std::string(5 * 256, 'a'), "WR", 20), games()},
         {{7 + 5 + 5, 640 - 17}}},
        {"directories only: a free run up to the track's end",
         {adfs_dir("D1", {}, "D1"), games()},
         {{12, 4}, {21, 640 - 21}}},
    };
    for (const case_& c : cases) {
        const std::string img = adfs_image(adfs_test_disc{640, 0, "$", c.root});
        const vasket::adfs_disc before = read_whole(img);
        ASSERT_TRUE(before.problems.empty()) << c.what << ": " << before.problems.front();
        const vasket::compaction_plan plan = vasket::plan_adfs_compaction(before, 16);
        for (const vasket::compaction_move& m : plan.moves) {
            if (m.directory) {
                EXPECT_LE(m.to % 16 + 5, 16) << c.what << ": " << m.name << " at " << m.to;
            }
        }
        const std::vector<std::uint8_t> after = vasket::compacted_disc(
            [&](long n) { return reinterpret_cast<const std::uint8_t*>(img.data()) + n * 256; },
            static_cast<long>(img.size()), before, plan);
        const vasket::adfs_disc laid = read_whole(std::string(after.begin(), after.end()));
        EXPECT_TRUE(laid.problems.empty()) << c.what << ": " << laid.problems.front();
        EXPECT_EQ(runs_of(laid.map), c.runs) << c.what;
    }
}
