// The DFS name rules: comparison without letter case, the names the BBC's DFS
// accepts, and which files a list with wildcards selects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dfs/dfs_names.h"

TEST(DfsNames, OnlyLettersAreComparedWithoutCase)
{
    const struct {
        std::string a;
        std::string b;
        bool equal;
    } cases[] = {
        {"$.GAME", "$.game", true}, {"a.Elite", "A.eLITE", true}, {"$.GAME", "$.GAMES", false},
        {"$.GAME", "A.GAME", false}, {"$.@", "$.`", false},    // bit 5 of a non-letter counts
        {"$.[", "$.{", false},       {"$.A1", "$.a1", true},   {"$.A", "$.A ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " " + c.b);
        EXPECT_EQ(vasket::dfs_names_equal(c.a, c.b), c.equal);
    }
}

TEST(DfsNames, EveryLetterAToZAndNoOtherByteHasACase)
{
    // Each byte against the byte that differs from it in bit 5 only: the same
    // letter in the other case, or another character (@ and `, [ and {).
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        SCOPED_TRACE(c);
        EXPECT_EQ(vasket::dfs_names_equal("$.X" + std::string(1, static_cast<char>(c)),
                                          "$.x" + std::string(1, static_cast<char>(c ^ 0x20))),
                  letter);
    }
}

TEST(DfsNames, TheNamesTheBbcAcceptsHaveOneToSevenPlainCharacters)
{
    const struct {
        std::string typed;
        const char* fault; // nullptr: accepted
    } cases[] = {
        {"GAME", nullptr},
        {"A.LONGNAM", nullptr},
        {"!BOOT", nullptr},
        {"b.lower~", nullptr},
        {"A.LONGNAME", "it has more than 7 characters"},
        {"TOOLONGX", "it has more than 7 characters"},
        {"", "it is empty"},
        {"A.", "it is empty"},
        {"A B", "it holds a blank"},
        {" .X", "it holds a blank"},              // the directory character counts too
        {"A\tB", "it holds a control character"},
        {"AB\x7F", "it holds a control character"},
        {"\xC1GAME", "it holds a byte with bit 7 set"},
        {"\xC1.GAME", "it holds a byte with bit 7 set"}, // bit 7 of the directory byte is the locked flag
        {"A.B.C", "it holds one of . : \" # *"},
        {"AB.CD", "it holds one of . : \" # *"},  // no "." in second place: a bare name holding one
        {"A:B", "it holds one of . : \" # *"},
        {"A\"B", "it holds one of . : \" # *"},
        {"GAME#", "it holds one of . : \" # *"},
        {"*.X", "it holds one of . : \" # *"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const char* fault = vasket::dfs_name_fault(vasket::split_dfs_name(c.typed));
        if (c.fault == nullptr)
            EXPECT_EQ(fault, nullptr) << fault;
        else
            EXPECT_STREQ(fault, c.fault);
    }
}

TEST(NameSelection, ExactNamesFirstThenPatternsWithHashAndStar)
{
    // $.A* is a real name (an info file can give one); $.Elite2 has six characters.
    const std::vector<std::string> names{"$.ABC", "$.A*", "B.E", "A.ELITE", "$.Elite2", "$.ELITE", "$.!BOOT"};
    const struct {
        std::vector<std::string> list;
        std::vector<std::string> selected;
    } cases[] = {
        {{"ELITE"}, {"$.ELITE"}},
        {{"elite"}, {}},                             // no wildcard: the exact rule, case counts
        {{"A.ELITE"}, {"A.ELITE"}},
        {{"A*"}, {"$.A*"}},                          // names a file exactly: not a pattern
        {{"A#C"}, {"$.ABC"}},
        {{"E*"}, {"$.Elite2", "$.ELITE"}},           // directory $ only
        {{"e*"}, {"$.Elite2", "$.ELITE"}},           // letters in either case
        {{"#.E*"}, {"B.E", "A.ELITE", "$.Elite2", "$.ELITE"}}, // * matching none: B.E
        {{"*.ELITE"}, {"A.ELITE", "$.ELITE"}},
        {{"a.*"}, {"A.ELITE"}},                      // the directory letter too
        {{"#.*"}, names},
        {{"*"}, {"$.ABC", "$.A*", "$.Elite2", "$.ELITE", "$.!BOOT"}},
        {{"E####"}, {"$.ELITE"}},                    // # is exactly one character
        {{"E#####"}, {"$.Elite2"}},
        {{"E###"}, {}},
        {{"E######"}, {}},
        {{"#"}, {}},
        {{"#.#"}, {"B.E"}},
        {{"*T*2"}, {"$.Elite2"}},                    // a * that must take more than its first fit
        {{"E*E"}, {"$.ELITE"}},
        {{"**"}, {"$.ABC", "$.A*", "$.Elite2", "$.ELITE", "$.!BOOT"}},
        {{"!BOOT", "B.*"}, {"B.E", "$.!BOOT"}},
        {{"*.*.X"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.list));
        const vasket::name_selection selection(c.list, names);
        std::vector<std::string> selected;
        for (const std::string& n : names)
            if (selection.selects(n))
                selected.push_back(n);
        EXPECT_EQ(selected, c.selected);
    }
}

TEST(NameSelection, AnExactNameOutranksAPatternAndMessagesShowTheNameLookedFor)
{
    const std::vector<std::string> names{"$.LOCKED", "$.OTHER"};
    const vasket::name_selection selection({"*", "LOCKED", "NONEXISTENT", "Z.#"}, names);
    EXPECT_EQ(selection.exact_argument("$.LOCKED"), 1);
    EXPECT_EQ(selection.pattern_argument("$.LOCKED"), 0);
    EXPECT_EQ(selection.exact_argument("$.OTHER"), -1);
    EXPECT_EQ(selection.pattern_argument("$.OTHER"), 0);
    EXPECT_TRUE(selection.is_pattern(0));
    EXPECT_FALSE(selection.is_pattern(1));
    EXPECT_EQ(selection.shown(0), "$.*");
    EXPECT_EQ(selection.shown(2), "$.NONEXIS"); // cut as the exact rule cuts it
    EXPECT_EQ(selection.shown(3), "Z.#");
}

TEST(NameSelection, HashOrStarNamesAFileExactlyOnlyWhole)
{
    const std::vector<std::string> names{"$.LEVEL01", "$.A*"};
    const vasket::name_selection selection({"LEVEL01*", "LEVEL01#", "A*", "LEVEL01X"}, names);
    EXPECT_TRUE(selection.is_pattern(0));
    EXPECT_TRUE(selection.is_pattern(1));
    EXPECT_FALSE(selection.is_pattern(2)); // $.A* whole
    EXPECT_EQ(selection.exact_argument("$.LEVEL01"), 3); // no wildcard: cut as the command-line rule cuts
    EXPECT_EQ(selection.pattern_argument("$.LEVEL01"), 0); // # is one character, never none
    EXPECT_EQ(selection.exact_argument("$.A*"), 2);
    EXPECT_EQ(selection.shown(0), "$.LEVEL01*");
}

TEST(NameSelection, TheDfsRuleTakesTheLetterCaseGivenFirstAndNeverCuts)
{
    const std::vector<std::string> names{"$.ZAP", "$.zap", "$.LEVEL01"};
    const vasket::name_selection selection({"zap", "Zap", "level01", "LEVEL01X", "L*"}, names, vasket::name_rule::dfs);
    EXPECT_EQ(selection.exact_argument("$.zap"), 0);
    EXPECT_EQ(selection.exact_argument("$.ZAP"), 1); // the first that differs only in case
    EXPECT_EQ(selection.exact_argument("$.LEVEL01"), 2);
    EXPECT_TRUE(selection.too_long(3));
    EXPECT_FALSE(selection.names(3, "$.LEVEL01"));
    EXPECT_EQ(selection.shown(3), "$.LEVEL01X");
    EXPECT_FALSE(selection.too_long(4));
    EXPECT_TRUE(selection.is_pattern(4));
    EXPECT_EQ(vasket::dfs_find_name("$.ZAP", names), 0);
    EXPECT_EQ(vasket::dfs_find_name("zAp", names), 0);
    EXPECT_EQ(vasket::dfs_find_name("ZAPS", names), -1);
}
