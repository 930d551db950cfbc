// Host names for DFS files and the free-name search.
#include <gtest/gtest.h>

#include <string>

#include "archive/host_names.h"
#include "support/scratch_dir.h"

// Tables of names check the two conversions from DFS names to host names, and a scratch directory
// checks the search for an unused name. The conversions are pure text; the search depends on which
// files exist, so its steps add files in a fixed order and build on one another.
TEST(HostSafeName, ReplacesEachOfTheTenCharactersAndKeepsTheLength)
{
    const struct {
        std::string bbc;
        std::string host;
    } cases[] = {
        {"$.A/B", "$_A_B"},
        {"A.X:Y*Z", "A_X_Y_Z"},
        {"$.ELITE", "$_ELITE"},
        {"\\./:*?\"<>|", "__________"},
        {"$.a b#~", "$_a b#~"}, // blanks and other characters stay
        {"$..", "$__"},          // never "." or ".." as a host name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bbc);
        EXPECT_EQ(vasket::host_safe_name(c.bbc), c.host);
    }
}

TEST(ReduceerUnixNaam, DropsTheSeparatorAndADollarDirectory)
{
    // The second character goes, whether _ or a dot, and a first character of $ goes too: "B_GAME"
    // gives "BGAME" and "$_GAME" gives "GAME". Names of fewer than two characters are covered, and
    // the result can be empty.
    const struct {
        std::string bbc;
        std::string host;
    } cases[] = {
        {"$_GAME", "GAME"}, {"B_GAME", "BGAME"}, {"$.GAME", "GAME"}, {"A_DATA", "ADATA"},
        {"$_", ""},         {"B_", "B"},         {"$", ""},          {"B", "B"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bbc);
        EXPECT_EQ(vasket::reduceer_unix_naam(c.bbc), c.host);
    }
}

TEST(RenameSequential, TakesTheFirstNameThatCannotBeOpened)
{
    scratch_dir dir;
    std::string free = dir.at("out");
    EXPECT_EQ(vasket::rename_sequential(free), 1);
    EXPECT_EQ(free, dir.at("out"));

    dir.write("out", "");
    dir.write("out0", "");
    // rename_sequential changes its argument in place, so each search starts from a fresh copy of
    // the base name. With out and out0 taken, the next candidate is out1.
    std::string next = dir.at("out");
    vasket::rename_sequential(next);
    EXPECT_EQ(next, dir.at("out1"));

    dir.make_dir("out1"); // a directory opens for reading here, so it is taken
    dir.write("out2", "");
    std::string after_dir = dir.at("out");
    vasket::rename_sequential(after_dir);
    EXPECT_EQ(after_dir, dir.at("out3"));
}
