// The commands that change an ADFS image, through the built binary: each
// result against the image the builder writes from the format with the change
// made by hand (the directories' sequence numbers, which count changes, set
// aside), the refusals one line each, -min of a fragmented tree, and a
// property test of random adds and deletes read back with -e.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/adfs_builder.h"
#include "support/run_vasket.h"

namespace {
// The image with the sequence numbers of the directories at `sectors` (their
// own and their entries') set to 0, as the builder writes them.
std::string unsequenced(std::string img, const std::vector<long>& sectors)
{
    for (const long s : sectors) {
        img[adfs_sector(s)] = img[adfs_sector(s) + 0x4FA] = 0;
        for (int n = 0; n < 47; ++n)
            img[adfs_entry(s, n) + 25] = 0;
    }
    return img;
}

outcome sound(const scratch_dir& dir, const std::string& image)
{
    return run_vasket(dir, {"-check", image});
}

// Where two images first differ, as "offset N: X against Y"; empty when they
// are the same bytes.
std::string difference(const std::string& got, const std::string& want)
{
    const std::size_t n = std::min(got.size(), want.size());
    for (std::size_t i = 0; i < n; ++i)
        if (got[i] != want[i])
            return "offset " + std::to_string(i) + " (sector " + std::to_string(i / 256) + " byte " +
                   std::to_string(i % 256) + "): " + std::to_string(static_cast<unsigned char>(got[i])) +
                   " against " + std::to_string(static_cast<unsigned char>(want[i]));
    if (got.size() != want.size())
        return std::to_string(got.size()) + " bytes against " + std::to_string(want.size());
    return "";
}

void expect_sound(const scratch_dir& dir, const std::string& image)
{
    const outcome r = sound(dir, image);
    EXPECT_EQ(r.out, image + ": sound\n");
}

void archive(const scratch_dir& dir, const std::string& host, const std::string& bytes, const std::string& info)
{
    dir.write(host, bytes);
    dir.write(host + ".inf", info);
}
} // namespace

TEST(AdfsNew, EachEndingGivesAnEmptyDiscOfItsSize)
{
    const struct {
        const char* name;
        long sectors;
    } cases[] = {{"s.ads", 640}, {"m.adm", 1280}, {"f.adf", 1280}, {"l.adl", 2560}, {"u.ADL", 2560}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        dir.write(c.name, "old bytes");
        const outcome r = run_vasket(dir, {"-new", c.name});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        // The builder's disc identifier in place of ours (0); the map and $
        // lie in the first track, which an L disc's interleave leaves in place.
        const std::string img = dir.read(c.name);
        ASSERT_EQ(img.size(), adfs_sector(c.sectors));
        std::string built = adfs_image({c.sectors, 0, "$", {}});
        built[256 + 251] = built[256 + 252] = 0;
        adfs_fix_map_checks(built);
        EXPECT_EQ(difference(img, built), "");
        expect_sound(dir, c.name);
    }
}

// Files go into the directory their info file names, in name order, each into
// the first free run that holds it: B fills the gap after A exactly, D goes
// after C, E into the directory below.
TEST(AdfsAdd, EachFileGoesIntoTheFirstRunThatHoldsItAsTheBuilderPlacesIt)
{
    const auto disc = [](bool added) {
        adfs_test_entry games = adfs_dir("GAMES", {}, "GAMES");
        games.at = 20;
        if (added)
            games.entries.push_back(adfs_file("ELITE", 0x1900, 0x8023, std::string(513, 'e'), "LWR", 25));
        std::vector<adfs_test_entry> root{adfs_file("A", 0, 0, "a", "WR", 7)};
        if (added)
            root.push_back(adfs_file("b", 0xFF1900, 0, std::string(512, 'b'), "WR", 8));
        root.push_back(adfs_file("C", 0, 0, std::string(2000, 'c'), "WR", 10));
        if (added)
            root.push_back(adfs_file("D", 0, 0, "d", "WR", 18));
        root.push_back(games);
        return adfs_image({640, 0, "Disc", root});
    };
    scratch_dir dir;
    dir.write("t.ads", disc(false));
    archive(dir, "B", std::string(512, 'b'), "$.b FF1900 0");
    archive(dir, "D", "d", "D 0 0");
    archive(dir, "ELITE", std::string(513, 'e'), "$.GAMES.ELITE 1900 8023 Locked");
    const outcome r = run_vasket(dir, {"-a", "t.ads", "B", "D", "ELITE"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "adding file B\nadding file D\nadding file ELITE\n\n");
    EXPECT_EQ(difference(unsequenced(dir.read("t.ads"), {2, 20}), disc(true)), "");
    expect_sound(dir, "t.ads");

    // The directory counts its changes; each new entry carries the count.
    const std::string img = dir.read("t.ads");
    EXPECT_EQ(img[adfs_sector(2)], 2);
    EXPECT_EQ(img[adfs_sector(2) + 0x4FA], 2);
    EXPECT_EQ(img[adfs_entry(2, 1) + 25], 1); // b
    EXPECT_EQ(img[adfs_entry(2, 3) + 25], 2); // D
}

TEST(AdfsAdd, EachRefusalIsOneLineAndTheRestOfTheListIsStillAdded)
{
    std::vector<adfs_test_entry> full;
    for (int n = 0; n < 47; ++n) {
        char name[11];
        std::snprintf(name, sizeof name, "F%09d", n);
        full.push_back(adfs_file(name, 0, 0, ""));
    }
    const std::string img = adfs_image({640, 0, "", {adfs_file("Elite", 0, 0, "x"), adfs_dir("FULL", full, "FULL")}});
    const std::string free_text = "(627 free in all, 627 the longest run)";
    const struct {
        const char* info;
        std::size_t size;
        std::string line;
    } cases[] = {
        {"$.ELITE 0 0", 1, "name $.ELITE is taken by $.Elite on the diskimage"},
        {"$.FULL.MORE 0 0", 1, "directory $.FULL is full (47 entries)"},
        {"$.NONE.FILE 0 0", 1, "no directory $.NONE on the diskimage"},
        {"$.BIG 0 0", 628 * 256, "no free run holds its 628 sectors " + free_text},
        {"$.ABCDEFGHIJK 0 0", 1, "$.ABCDEFGHIJK is no ADFS name (more than 10 characters)"},
        {"$.A&B 0 0", 1, "$.A&B is no ADFS name (one of . : * # $ & @ ^ %)"},
        {"$.A^B 0 0", 1, "$.A^B is no ADFS name (one of . : * # $ & @ ^ %)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        scratch_dir dir;
        dir.write("t.adf", img);
        archive(dir, "X", std::string(c.size, 'x'), c.info);
        archive(dir, "OK", "ok", "$.ABCDEFGHIJ 0 0");
        const outcome r = run_vasket(dir, {"-a", "t.adf", "X", "OK"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "Archive file X: " + c.line + ", skipping file\nadding file OK\n\n");
        EXPECT_NE(run_vasket(dir, {"-c", "t.adf"}).out.find("ABCDEFGHIJ "), std::string::npos);
        expect_sound(dir, "t.adf");
    }
}

TEST(AdfsAdd, LettersBAndRAsForDfsAMissingImageIsMadeAndAMissingFileIsNotDone)
{
    scratch_dir dir;
    archive(dir, "PROG", "10 PRINT", "$.PROG 1900 8023");
    dir.make_dir("sub");
    dir.write("sub/RAW", "raw");
    EXPECT_EQ(run_vasket(dir, {"-ar", "n.adl", "PROG"}).out, "New diskimage made\nadding file PROG\n\n");
    EXPECT_FALSE(dir.exists("PROG"));
    EXPECT_FALSE(dir.exists("PROG.inf"));
    EXPECT_EQ(run_vasket(dir, {"-ab", "n.adl", "sub/RAW"}).status, 0);
    // A file without its info file, or that is not there, was asked for and not added.
    dir.write("BARE", "bare");
    const outcome missing = run_vasket(dir, {"-a", "n.adl", "BARE", "GONE"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "Info file BARE.inf cannot be opened, skipping file\n"
                           "Info file GONE.inf cannot be opened, skipping file\n\n");
    const std::string listing = run_vasket(dir, {"-c", "n.adl"}).out;
    EXPECT_NE(listing.find("PROG           1900     8023        8 WR          7\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("RAW               0        0        3 WR          8\n"), std::string::npos) << listing;
    expect_sound(dir, "n.adl");
}

// Three files side by side before the free run, deleted in every order: after
// each step the map and the directory agree; at the end the disc is the
// builder's empty one (the files' bytes stay in the freed sectors).
TEST(AdfsDelete, FilesRemovedInEveryOrderGiveTheirSectorsBackMerged)
{
    const std::string three = adfs_image({640, 0, "T",
                                          {adfs_file("A", 0, 0, std::string(300, 'a')),
                                           adfs_file("B", 0, 0, std::string(700, 'b')), adfs_file("C", 0, 0, "c")}});
    const std::string empty = adfs_image({640, 0, "T", {}});
    std::vector<std::string> order{"A", "B", "C"};
    do {
        SCOPED_TRACE(order[0] + order[1] + order[2]);
        scratch_dir dir;
        dir.write("t.adf", three);
        for (const std::string& name : order) {
            EXPECT_EQ(run_vasket(dir, {"-d", "t.adf", name}).out, "File $." + name + " removed\n  1 file removed\n");
            expect_sound(dir, "t.adf");
        }
        EXPECT_EQ(difference(unsequenced(dir.read("t.adf"), {2}).substr(0, adfs_sector(7)), empty.substr(0, adfs_sector(7))), "");
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(AdfsDelete, PatternsPassOverLockedFilesAndDirectoriesGoOnlyEmptyAndNamedExactly)
{
    const std::string img = adfs_image(
        {640, 0, "T",
         {adfs_dir("EMPTY", {}), adfs_dir("FULL", {adfs_file("IN", 0, 0, "i")}), adfs_file("KEEP", 0, 0, "k", "LWR"),
          adfs_file("KILL", 0, 0, "x")}});
    const struct {
        std::vector<std::string> list;
        std::string out;
        int status;
        std::vector<std::string> left; // names still listed in $
    } cases[] = {
        {{"K*"}, "File $.KEEP is locked, not removed\nFile $.KILL removed\n  1 file removed\n", 1,
         {"EMPTY", "FULL", "KEEP"}},
        {{"keep", "kill"}, "File $.KEEP removed\nFile $.KILL removed\n  2 files removed\n", 0, {"EMPTY", "FULL"}},
        {{"*"}, "File $.KEEP is locked, not removed\nFile $.KILL removed\n  1 file removed\n", 1,
         {"EMPTY", "FULL", "KEEP"}},
        {{"EMPTY", "FULL"}, "Directory $.FULL is not empty, not removed\nDirectory $.EMPTY removed\n  1 file removed\n",
         1, {"FULL", "KEEP", "KILL"}},
        {{"FULL.*", "FULL"}, "File $.FULL.IN removed\nDirectory $.FULL removed\n  2 files removed\n", 0,
         {"EMPTY", "KEEP", "KILL"}},
        {{"NONE"}, "  0 files removed\n", 0, {"EMPTY", "FULL", "KEEP", "KILL"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.front());
        scratch_dir dir;
        dir.write("t.adf", img);
        std::vector<std::string> args{"-d", "t.adf"};
        args.insert(args.end(), c.list.begin(), c.list.end());
        const outcome r = run_vasket(dir, args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
        const std::string listing = run_vasket(dir, {"-c", "t.adf"}).out;
        for (const char* name : {"EMPTY", "FULL", "KEEP", "KILL"}) {
            const bool listed = listing.find(std::string("\n") + name + " ") != std::string::npos;
            EXPECT_EQ(listed, std::ranges::find(c.left, name) != c.left.end()) << name;
        }
        expect_sound(dir, "t.adf");
    }
}

TEST(AdfsDirectories, CdirMakesTheBuildersDirectoryWithItsParentAndTitle)
{
    const auto disc = [](int made) {
        adfs_test_entry games = adfs_dir("GAMES", {}, "GAMES");
        adfs_test_entry old = adfs_dir("OLD", {}, "OLD");
        games.at = 8;
        old.at = 13;
        std::vector<adfs_test_entry> root{adfs_file("A", 0, 0, "a", "WR", 7)};
        if (made >= 1)
            root.push_back(games);
        if (made >= 2)
            root.back().entries.push_back(old);
        return adfs_image({640, 0, "$", root});
    };
    scratch_dir dir;
    dir.write("t.ads", disc(0));
    const outcome r = run_vasket(dir, {"-cdir", "t.ads", "GAMES", "$.games.OLD", "$.GAMES.OLD", "NO.DIR", "A.B"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Directory $.GAMES made\n"
                     "Directory $.games.OLD made\n"
                     "Directory $.GAMES.OLD: name $.GAMES.OLD is taken by $.GAMES.OLD on the diskimage, not made\n"
                     "Directory $.NO.DIR: no directory $.NO on the diskimage, not made\n"
                     "Directory $.A.B: no directory $.A on the diskimage, not made\n");
    EXPECT_EQ(difference(unsequenced(dir.read("t.ads"), {2, 8}), disc(2)), "");
    expect_sound(dir, "t.ads");

    // On an L disc within one track: after A at 7 to 11, not 12 to 16 but 16 to 20.
    dir.write("t.adl", adfs_l_file(adfs_image({2560, 0, "$", {adfs_file("A", 0, 0, std::string(1280, 'a'))}})));
    ASSERT_EQ(run_vasket(dir, {"-cdir", "t.adl", "D"}).status, 0);
    EXPECT_NE(run_vasket(dir, {"-c", "t.adl"}).out.find("D                 0        0      500 DLR        16\n"),
              std::string::npos);
    expect_sound(dir, "t.adl");

    dir.write("d.ssd", std::string(512, '\0'));
    EXPECT_EQ(run_vasket(dir, {"-cdir", "d.ssd", "GAMES"}).out,
              "File d.ssd is a DFS image: its directories are the letters before the names of its files\n");
    EXPECT_EQ(run_vasket(dir, {"-cdir", "t.ads"}).out, "Usage: vasket -cdir IMAGE ADFSNAME...\n");
}

// A file renamed within its directory takes its place in name order; moved to
// another directory it goes as a copy into the first free run, its old sectors
// given back; a directory is renamed with its own name, in its parent.
TEST(AdfsRename, WithinADirectoryInNameOrderAndBetweenDirectoriesAsACopy)
{
    const auto disc = [](bool renamed) {
        adfs_test_entry sub = adfs_dir(renamed ? "SUB2" : "SUB", {}, "SUB", "DR");
        sub.at = 7;
        adfs_test_entry top = adfs_dir("TOP", {}, "TOP");
        top.at = 12;
        if (renamed) {
            top.entries.push_back(adfs_file("NEW", 0, 0, "f", "WR", 18));
            return adfs_image({640, 0, "$", {sub, top}});
        }
        return adfs_image({640, 0, "$", {adfs_file("AAA", 0, 0, "f", "WR", 17), sub, top}});
    };
    scratch_dir dir;
    dir.write("t.adf", disc(false));
    EXPECT_EQ(run_vasket(dir, {"-ren", "t.adf", "AAA", "$.ZZZ"}).out, "File $.AAA renamed to $.ZZZ\n");
    EXPECT_EQ(run_vasket(dir, {"-ren", "t.adf", "ZZZ", "TOP.NEW"}).out, "File $.ZZZ renamed to $.TOP.NEW\n");
    EXPECT_EQ(run_vasket(dir, {"-ren", "t.adf", "sub", "SUB2"}).out, "Directory $.SUB renamed to $.SUB2\n");
    std::string want = disc(true);
    want[adfs_sector(17)] = 'f'; // the old sectors keep their bytes
    EXPECT_EQ(difference(unsequenced(dir.read("t.adf"), {2, 12}), want), "");
    expect_sound(dir, "t.adf");

    const std::string before = dir.read("t.adf");
    const struct {
        std::vector<std::string> args;
        std::string out;
    } refusals[] = {
        {{"NONE", "X"}, "No file $.NONE on the diskimage\n"},
        {{"TOP", "X"}, "Directory $.TOP is locked\n"},
        {{"TOP.NEW", "NONE.X"}, "No directory $.NONE on the diskimage\n"},
        {{"TOP.NEW", "TOP.A*B"}, "Name $.TOP.A*B is not an ADFS name: one of . : * # $ & @ ^ %\n"},
        {{"SUB2", "TOP.SUB2"}, "Directory $.SUB2 stays in $: only files move between directories\n"},
        {{"TOP.N*", "X"}, "No file $.TOP.N* on the diskimage\n"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args{"-ren", "t.adf"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const outcome r = run_vasket(dir, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(difference(dir.read("t.adf"), before), "");
    }
    // A name taken in the other directory, letter case ignored.
    archive(dir, "X", "x", "$.top.Other 0 0");
    ASSERT_EQ(run_vasket(dir, {"-a", "t.adf", "X"}).status, 0);
    EXPECT_EQ(run_vasket(dir, {"-ren", "t.adf", "TOP.NEW", "TOP.OTHER"}).out,
              "Name $.TOP.OTHER is taken by $.TOP.Other on the diskimage\n");
}

TEST(AdfsCatalogueEdits, LockUnlockTitleAndBootOptionChangeTheirBytes)
{
    const std::string img = adfs_image({640, 0, "Old",
                                        {adfs_dir("DIR", {adfs_file("IN", 0, 0, "i")}), adfs_file("ONE", 0, 0, "1"),
                                         adfs_file("TWO", 0, 0, "2", "LWR")}});
    scratch_dir dir;
    dir.write("t.adf", img);
    EXPECT_EQ(run_vasket(dir, {"-lock", "t.adf", "ONE", "DIR.*", "NONE"}).out,
              "File $.ONE locked\nFile $.DIR.IN locked\nNo file $.NONE on the diskimage\n");
    EXPECT_EQ(run_vasket(dir, {"-unlock", "t.adf", "TWO"}).out, "File $.TWO unlocked\n");
    EXPECT_EQ(run_vasket(dir, {"-title", "t.adf", "A title of 19 chars"}).status, 0);
    EXPECT_EQ(run_vasket(dir, {"-title", "t.adf", "A title of 20 chars!"}).out,
              "Title A title of 20 chars! is longer than 19 characters\n");
    EXPECT_EQ(run_vasket(dir, {"-opt", "t.adf", "3"}).status, 0);

    std::string want = adfs_image({640, 3, "A title of 19 chars",
                                   {adfs_dir("DIR", {adfs_file("IN", 0, 0, "i", "LWR")}),
                                    adfs_file("ONE", 0, 0, "1", "LWR"), adfs_file("TWO", 0, 0, "2", "WR")}});
    EXPECT_EQ(difference(unsequenced(dir.read("t.adf"), {2, 7}), want), "");
    expect_sound(dir, "t.adf");
    EXPECT_NE(run_vasket(dir, {"-c", "t.adf"}).out.find("bootoption: *EXEC !BOOT"), std::string::npos);
}

// A tree spread over the disc is laid end to end as the builder lays it out:
// every start sector and parent pointer changed, one free run at the end, the
// freed sectors zeros; the old image kept as IMAGE%. On an L disc the same,
// through its interleave.
TEST(AdfsCompact, AFragmentedTreeEndsAsTheBuilderLaysItOut)
{
    const auto tree = [](bool spread, long sectors) {
        const auto at = [&](long s) { return spread ? s : -1L; };
        adfs_test_entry deep = adfs_dir("DEEP", {adfs_file("BOTTOM", 0, 0, std::string(10, 'b'), "WR", at(900))});
        deep.at = at(300);
        adfs_test_entry games =
            adfs_dir("GAMES", {deep, adfs_file("ELITE", 0x1900, 0x8023, std::string(600, 'e'), "LWR", at(500)),
                               adfs_file("ZARCH", 0, 0, "z", "WR", at(800))}, "Games");
        games.at = at(200);
        return adfs_test_disc{sectors, 2, "Spread",
                              {adfs_file("A", 0, 0, std::string(256, 'a'), "WR", at(40)), games,
                               adfs_file("Z", 0, 0, std::string(513, 'z'), "WR", at(250))}};
    };
    for (const bool l : {false, true}) {
        SCOPED_TRACE(l ? "L" : "M");
        const std::string name = l ? "t.adl" : "t.adm";
        const long sectors = l ? 2560 : 1280;
        const auto file = [&](const std::string& logical) { return l ? adfs_l_file(logical) : logical; };
        scratch_dir dir;
        const std::string spread = file(adfs_image(tree(true, sectors)));
        dir.write(name, spread);
        const outcome r = run_vasket(dir, {"-min", name});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "startsector   40 >    7 $.A\n"
                         "startsector  200 >    8 $.GAMES\n"
                         "startsector  250 >   13 $.Z\n"
                         "startsector  300 >   16 $.GAMES.DEEP\n"
                         "startsector  500 >   21 $.GAMES.ELITE\n"
                         "startsector  800 >   24 $.GAMES.ZARCH\n"
                         "startsector  900 >   25 $.GAMES.DEEP.BOTTOM\n");
        EXPECT_EQ(difference(dir.read(name), file(adfs_image(tree(false, sectors)))), "");
        EXPECT_EQ(difference(dir.read(name + "%"), spread), "");
        expect_sound(dir, name);
        // A disc already laid out is left alone.
        EXPECT_EQ(run_vasket(dir, {"-min", name}).out, "");
    }
}

// A damaged disc is never changed: the next step could lose a file to it.
TEST(AdfsRefusals, ADamagedDiscIsLeftAsItIs)
{
    std::string img = adfs_image({640, 0, "", {adfs_file("A", 0, 0, std::string(600, 'a'))}});
    img[0] = 8; // the free run now begins inside A
    adfs_fix_map_checks(img);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-d", "t.adf", "A"}, {"-a", "t.adf", "B"}, {"-cdir", "t.adf", "D"}, {"-min", "t.adf"},
          {"-opt", "t.adf", "1"}, {"-title", "t.adf", "T"}, {"-lock", "t.adf", "A"}, {"-ren", "t.adf", "A", "B"}}) {
        SCOPED_TRACE(args.front());
        scratch_dir dir;
        dir.write("t.adf", img);
        archive(dir, "B", "b", "$.B 0 0");
        const outcome r = run_vasket(dir, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "File t.adf: the ADFS disc is damaged and is not changed (-check lists its problems)\n");
        EXPECT_EQ(difference(dir.read("t.adf"), img), "");
        EXPECT_FALSE(dir.exists("t.adf%"));
    }
}

// Any sequence of adds and deletes, into $ and a directory below: -check is
// sound after every step, and -e gives back exactly the files that should be
// there, byte for byte.
TEST(AdfsProperty, RandomAddsAndDeletesLeaveExactlyTheFilesThatShouldBeThere)
{
    std::mt19937 random(27);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        scratch_dir dir;
        ASSERT_EQ(run_vasket(dir, {"-new", "p.ads"}).status, 0);
        ASSERT_EQ(run_vasket(dir, {"-cdir", "p.ads", "D"}).status, 0);
        std::map<std::string, std::string> model; // host path below p.$ and its bytes
        for (int step = 0; step < 25; ++step) {
            const bool add = model.empty() || random() % 3 != 0;
            if (add) {
                const std::string leaf = "F" + std::to_string(random() % 12);
                const std::string where = random() % 2 == 0 ? "$" : "$.D";
                const std::string host = where == "$" ? leaf : "D/" + leaf;
                if (model.contains(host))
                    continue;
                std::string bytes(random() % 6000, '\0');
                for (char& c : bytes)
                    c = static_cast<char>(random());
                archive(dir, "X", bytes, where + "." + leaf + " 0 0");
                ASSERT_EQ(run_vasket(dir, {"-a", "p.ads", "X"}).status, 0);
                model[host] = bytes;
            } else {
                auto victim = model.begin();
                std::advance(victim, static_cast<long>(random() % model.size()));
                std::string full = "$." + victim->first;
                std::replace(full.begin(), full.end(), '/', '.');
                ASSERT_EQ(run_vasket(dir, {"-d", "p.ads", full}).out, "File " + full + " removed\n  1 file removed\n");
                model.erase(victim);
            }
            const outcome check = sound(dir, "p.ads");
            ASSERT_EQ(check.out, "p.ads: sound\n") << "step " << step;
        }
        ASSERT_EQ(run_vasket(dir, {"-eb", "p.ads"}).status, 0);
        std::map<std::string, std::string> extracted;
        for (const std::string& name : dir.files())
            if (name.starts_with("p.$/") && !std::filesystem::is_directory(dir.at(name)))
                extracted[name.substr(4)] = dir.read(name);
        EXPECT_EQ(extracted, model);
    }
}
