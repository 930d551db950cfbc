// The table of commands: which row decides an option word, and the rules every
// row keeps.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "command_table.h"

namespace {

using vasket::command;

TEST(CommandTable, ExactWordsAreTestedBeforeThePrefixRows)
{
    const struct {
        const char* word;
        const char* row; // nullptr: no row, a bad option
    } cases[] = {
        {"-splitds", "-splitds"}, {"-splitdsx", "-s"}, {"-s", "-s"},       {"-s#", "-s"},
        {"-sx", "-s"},            {"-e", "-e"},        {"-e#br", "-e"},    {"-eq", "-e"},
        {"-esd", "-e"},           {"-a", "-a"},        {"-abr", "-a"},     {"-ax", "-a"},
        {"-c", "-c"},             {"-crc", "-crc"},    {"-xcrc", "-xcrc"}, {"--help", "--help"},
        {"-mlock", "-mlock"},     {"-E", nullptr},     {"-Crc", nullptr},  {"-dx", nullptr},
        {"-c2", nullptr},         {"-", nullptr},      {"", nullptr},      {"-help", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const command* row = vasket::find_command(c.word);
        if (c.row == nullptr) {
            EXPECT_EQ(row, nullptr);
        } else {
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->word, c.row);
        }
    }
    // -c of an MMB file is listed under its own heading, but decided by the first -c.
    EXPECT_EQ(vasket::find_command("-c")->where, vasket::group::disc_images);
}

TEST(CommandTable, RowsKeepTheRulesOfTheOptionWords)
{
    // The prefix rows take every word beginning with -s, -e and -a; an exact
    // word of that beginning would take one of theirs away (-splitds, tested
    // first, always has).
    const std::set<std::string> prefixes = {"-s", "-e", "-a"};
    std::set<std::string> words;
    const command* previous = nullptr;
    for (const command& row : vasket::commands()) {
        const std::string word(row.word);
        SCOPED_TRACE(word);
        EXPECT_TRUE(word.size() >= 2 && word[0] == '-');
        EXPECT_NE(row.run, nullptr);
        EXPECT_EQ(row.prefix(), prefixes.contains(word));
        if (!row.prefix() && word != "-splitds") {
            EXPECT_FALSE(prefixes.contains(word.substr(0, 2)));
        }
        // A word stands in one row, but -c, whose MMB form has an entry of its own.
        EXPECT_TRUE(words.insert(word).second || word == "-c");
        // A row without a synopsis shares the --help entry of the row above.
        if (row.synopsis.empty()) {
            ASSERT_NE(previous, nullptr);
            EXPECT_EQ(previous->where, row.where);
            EXPECT_TRUE(row.help.empty());
        } else {
            EXPECT_FALSE(row.help.empty());
        }
        previous = &row;
    }
}

} // namespace
