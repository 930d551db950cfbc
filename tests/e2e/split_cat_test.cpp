// -s and -s#: catalogue texts into info files, through the built binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archive_support.h"
#include "support/image_builder.h"

namespace {
using file_list = std::vector<std::string>;
} // namespace

TEST(SplitCat, HandWrittenTextGivesOneInfoFilePerEntryLine)
{
    scratch_dir dir;
    dir.write("cat.txt", "My games disc\n"
                         "\n"
                         "$.ELITE  L  FF1900 FF8023 004000 012\n"
                         "$.GAME 1900 8023 CRC=0A3F\n"
                         "  B.PROG\t1900 8023 len 12 CRC= C60\n"
                         "A.BCDEFGHIJ 3000 3000\n"
                         "Total 4 files\n");
    const outcome r = run_vasket(dir, {"-s", "cat.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.files(), (file_list{"$.ELITE.inf", "$.GAME.inf", "A.BCDEFGH.inf", "B.PROG.inf", "cat.txt"}));
    EXPECT_EQ(dir.read("$.ELITE.inf"), "$.ELITE  FF1900  FF8023 Locked");
    EXPECT_EQ(dir.read("$.GAME.inf"), "$.GAME    1900    8023  CRC= A3F");
    EXPECT_EQ(dir.read("B.PROG.inf"), "B.PROG    1900    8023  CRC= C60");
    EXPECT_EQ(dir.read("A.BCDEFGH.inf"), "A.BCDEFGH    3000    3000");
}

TEST(SplitCat, ShortNamesWithHash)
{
    // Only "#" in third place gives short names.
    const struct {
        const char* option;
        file_list files;
        const char* game;
    } cases[] = {
        // A name is cut to 9 characters before its directory is dropped.
        {"-s#", {"ABCDEFGH.inf", "AGAME.inf", "GAME.inf", "cat.txt"}, "GAME.inf"},
        {"-s#x", {"ABCDEFGH.inf", "AGAME.inf", "GAME.inf", "cat.txt"}, "GAME.inf"},
        {"-sx", {"$.GAME.inf", "A.BCDEFGH.inf", "A.GAME.inf", "cat.txt"}, "$.GAME.inf"},
        {"-sx#", {"$.GAME.inf", "A.BCDEFGH.inf", "A.GAME.inf", "cat.txt"}, "$.GAME.inf"},
        {"-splitdsx", {"$.GAME.inf", "A.BCDEFGH.inf", "A.GAME.inf", "cat.txt"}, "$.GAME.inf"}, // only -splitds is not -s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        scratch_dir dir;
        dir.write("cat.txt", "$.GAME 1900 8023\nA.GAME 0E00 0E00\nA.BCDEFGHIJ 3000 3000\n");
        const outcome r = run_vasket(dir, {c.option, "cat.txt"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.files(), c.files);
        // The DFS name inside stays the full one.
        EXPECT_EQ(dir.read(c.game), "$.GAME    1900    8023");
    }
}

TEST(SplitCat, TheToolsOwnCrcListing)
{
    scratch_dir dir;
    dir.write("d.ssd", image_with({{'$', "HELLO", 0x31900, 0x38023, "abc", true}, {'B', "DATA", 0x3000, 0, "123456789"}}));
    const outcome listing = run_vasket(dir, {"-crc", "d.ssd"});
    ASSERT_EQ(listing.status, 0);
    dir.write("list.txt", listing.out);

    const outcome r = run_vasket(dir, {"-s", "list.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.files(), (file_list{"$.HELLO.inf", "B.DATA.inf", "d.ssd", "list.txt"}));
    // "Locked" stands after the length in the listing, so it does not lock the file.
    EXPECT_EQ(dir.read("$.HELLO.inf"), "$.HELLO  FF1900  FF8023  CRC=9DD6");
    EXPECT_EQ(dir.read("B.DATA.inf"), "B.DATA    3000       0  CRC=31C3");
}

TEST(SplitCat, ClashAnswers)
{
    const std::string question = "bestand $.GAME -> $.GAME.inf:\n" + clash_prompt;
    const std::string written = "$.GAME    1900    8023";
    const struct {
        const char* input;
        std::string out;
        std::vector<std::pair<std::string, std::string>> files; // every file but cat.txt
    } cases[] = {
        {"o", question, {{"$.GAME.inf", written}}},
        {"x O o", question + clash_prompt + clash_prompt, {{"$.GAME.inf", written}}},
        {"n other.inf", question + "new name?", {{"$.GAME.inf", "old"}, {"other.inf", written}}},
        // Answer 2 replaces the typed name: the user chose it.
        {"n taken.inf", question + "new name?", {{"$.GAME.inf", "old"}, {"taken.inf", written}}},
        {"e old.inf", question + "new name?", {{"$.GAME.inf", written}, {"old.inf", "old"}}},
        // Answer 3 never renames onto an existing file.
        {"e taken.inf", question + "new name?File taken.inf already exists, $.GAME skipped\n",
         {{"$.GAME.inf", "old"}, {"taken.inf", "keep"}}},
        {"s", question, {{"$.GAME.inf", "old"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        scratch_dir dir;
        dir.write("cat.txt", "$.GAME 1900 8023\n");
        dir.write("$.GAME.inf", "old");
        if (std::string(c.input).find("taken") != std::string::npos)
            dir.write("taken.inf", "keep");
        const outcome r = run_vasket(dir, {"-s", "cat.txt"}, c.input);
        // A refusal leaves an entry asked for unwritten.
        EXPECT_EQ(r.status, c.out.find("skipped") == std::string::npos ? 0 : 1);
        EXPECT_EQ(r.out, c.out);
        file_list names{"cat.txt"};
        for (const auto& [name, text] : c.files) {
            names.push_back(name);
            EXPECT_EQ(dir.read(name), text) << name;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(dir.files(), names);
    }
}

// The catalogue text being split is never replaced by an info file, whatever
// name the answer gives it: the files are compared, so a link or another
// spelling is caught. The entry is skipped and the next line still handled.
TEST(SplitCat, TheCatalogueTextIsNeverReplaced)
{
    const std::string question = "bestand $.GAME -> $.GAME.inf:\n" + clash_prompt;
    const struct {
        const char* text;  // the catalogue text's name
        const char* input;
        std::string out;
    } cases[] = {
        {"cat.txt", "n cat.txt", question + "new name?File cat.txt is the catalogue text itself, $.GAME skipped\n"},
        {"cat.txt", "n ./cat.txt", question + "new name?File ./cat.txt is the catalogue text itself, $.GAME skipped\n"},
        {"cat.txt", "n hard.txt", question + "new name?File hard.txt is the catalogue text itself, $.GAME skipped\n"},
        {"cat.txt", "n soft.txt", question + "new name?File soft.txt is the catalogue text itself, $.GAME skipped\n"},
        // The catalogue text may itself bear the info file's name: answer 1.
        {"$.GAME.inf", "o", question + "File $.GAME.inf is the catalogue text itself, $.GAME skipped\n"},
        // ... nor is it moved away at answer 3.
        {"$.GAME.inf", "e kept", question + "new name?File $.GAME.inf is the catalogue text itself, $.GAME skipped\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        scratch_dir dir;
        const std::string text = "$.GAME 1900 8023\n$.NEXT 1 2\n";
        dir.write(c.text, text);
        if (std::string(c.text) == "cat.txt")
            dir.write("$.GAME.inf", "old");
        std::filesystem::create_hard_link(dir.at(c.text), dir.at("hard.txt"));
        std::filesystem::create_symlink(c.text, dir.at("soft.txt"));

        const outcome r = run_vasket(dir, {"-s", c.text}, c.input);

        EXPECT_EQ(r.status, 1); // an entry asked for was not written
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read(c.text), text);
        EXPECT_FALSE(dir.exists("kept"));
        EXPECT_EQ(dir.read("$.NEXT.inf"), "$.NEXT       1       2");
    }
}

TEST(SplitCat, TheSecondLineOfOneNameFindsTheFirstsInfoFile)
{
    scratch_dir dir;
    dir.write("cat.txt", "$.GAME 1900 8023\n$.GAME 2000 2000\n");
    const outcome r = run_vasket(dir, {"-s", "cat.txt"}, "s");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "bestand $.GAME -> $.GAME.inf:\n" + clash_prompt);
    EXPECT_EQ(dir.read("$.GAME.inf"), "$.GAME    1900    8023");
}

TEST(SplitCat, NamesFromTheTextNeverLeaveTheCurrentDirectory)
{
    const struct {
        const char* option;
        file_list files;
        const char* etc;
    } cases[] = {
        {"-s", {"sub", "sub/$._etc_x.inf", "sub/.._x.inf", "sub/cat.txt"}, "sub/$._etc_x.inf"},
        {"-s#", {"sub", "sub/._x.inf", "sub/_etc_x.inf", "sub/cat.txt"}, "sub/_etc_x.inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        scratch_dir dir;
        dir.make_dir("sub");
        dir.write("sub/cat.txt", "$./etc/x 1900 8023\n../x 1 2\n");
        const outcome r = run_vasket(dir, {c.option, "cat.txt"}, "", "sub");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.files(), c.files);
        // The DFS name written inside stays as read.
        EXPECT_EQ(dir.read(c.etc), "$./etc/x    1900    8023");
    }
}

TEST(SplitCat, ProblemsWithOneLineOrTheText)
{
    scratch_dir dir;
    // A line without two addresses is reported and skipped; the others are written.
    dir.write("cat.txt", "$.BAD 1900\n$.NONE\n$.GOOD 1 2\n$.GAME 3 4\n");
    dir.write("$.GAME.inf", "old");
    // An info file that cannot be created is reported; the old one is kept.
    const outcome r = run_vasket(dir, {"-s", "cat.txt"}, "n nodir/x.inf");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "No addresses for $.BAD, line skipped\n"
                     "No addresses for $.NONE, line skipped\n"
                     "bestand $.GAME -> $.GAME.inf:\n" +
                         clash_prompt + "new name?Info file nodir/x.inf cannot be created\n");
    EXPECT_EQ(dir.files(), (file_list{"$.GAME.inf", "$.GOOD.inf", "cat.txt"}));
    EXPECT_EQ(dir.read("$.GAME.inf"), "old");
    EXPECT_EQ(dir.read("$.GOOD.inf"), "$.GOOD       1       2");

    const outcome missing = run_vasket(dir, {"-s", "none.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "File not found\n");
}

TEST(SplitCat, AsksForTheCatalogueName)
{
    scratch_dir dir;
    dir.write("cat.txt", "$.GAME 1900 8023\n");
    const outcome r = run_vasket(dir, {"-s"}, "cat.txt\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Name of the catalogue to be split?");
    EXPECT_EQ(dir.read("$.GAME.inf"), "$.GAME    1900    8023");

    // A typed option word has no list after it, and keeps its letter #.
    const outcome typed = run_vasket(dir, {}, "-s# cat.txt\n");
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(typed.out, "Which option?Name of the catalogue to be split?");
    EXPECT_EQ(dir.read("GAME.inf"), "$.GAME    1900    8023");
}
