// -y: archive files renamed to their host names, info files rewritten in the
// clean-up form, through the built binary. CRC of "abc": 9DD6, of "f": 0C60.
#include <gtest/gtest.h>

#include "archive_support.h"

TEST(Cleanup, RenamesAndRewritesEachWrittenForm)
{
    const struct {
        file_map before;
        std::string arg;
        std::string out;
        file_map after;
    } cases[] = {
        // Extraction form, locked: the lock is not carried over.
        {{{"X1", "abc"}, {"X1.inf", "$.GAME      1900   8023 Locked CRC=9DD6"}},
         "X1",
         "Bestand X1        ($.GAME   ) CRC in orde, renamed to GAME\n",
         {{"GAME", "abc"}, {"GAME.inf", "$.GAME      1900   8023  CRC=9DD6"}}},
        // Catalogue-split form, CRC with a blank; another directory keeps its letter.
        {{{"X1", "f"}, {"X1.inf", "B.GAME    1900    8023  CRC= C60"}},
         "X1",
         "Bestand X1        (B.GAME   ) CRC in orde, renamed to BGAME\n",
         {{"BGAME", "f"}, {"BGAME.inf", "B.GAME      1900   8023  CRC= C60"}}},
        // Already the host name: nothing renamed, the info file written again.
        {{{"GAME", "abc"}, {"GAME.inf", "$.GAME FF1900 FF8023 CRC=1234"}},
         "GAME",
         "Bestand GAME      ($.GAME   ) CRC wrong, found: 1234, calculated: 9DD6\n",
         {{"GAME", "abc"}, {"GAME.inf", "$.GAME    FF1900 FF8023  CRC=9DD6"}}},
        // The verdict's numbers have no fixed width; an empty file's CRC is 0.
        {{{"X1", ""}, {"X1.inf", "$.GAME 1900 8023  CRC= C60"}},
         "X1",
         "Bestand X1        ($.GAME   ) CRC wrong, found: C60, calculated: 0, renamed to GAME\n",
         {{"GAME", ""}, {"GAME.inf", "$.GAME      1900   8023  CRC=   0"}}},
        {{{"X1", "abc"}, {"X1.inf", "$.GAME 1900 8023 CRC=\n"}},
         "X1",
         "Bestand X1        ($.GAME   ) CRC added, renamed to GAME\n",
         {{"GAME", "abc"}, {"GAME.inf", "$.GAME      1900   8023  CRC=9DD6"}}},
        // Headless: the DFS name is $. and the first 7 characters of the archive name.
        {{{"ELITE", "abc"}, {"ELITE.inf", "1900 8023"}},
         "ELITE",
         "Bestand ELITE     ($.ELITE  ) CRC added\n",
         {{"ELITE", "abc"}, {"ELITE.inf", "$.ELITE     1900   8023  CRC=9DD6"}}},
        {{{"LONGARCHIVE", "abc"}, {"LONGARCHIVE.inf", "1900 8023"}},
         "LONGARCHIVE",
         "Bestand LONGARCHIVE ($.LONGARC) CRC added, renamed to LONGARC\n",
         {{"LONGARC", "abc"}, {"LONGARC.inf", "$.LONGARC   1900   8023  CRC=9DD6"}}},
        // A headless archive name with "." in second place is a DFS name already.
        {{{"B.GAME", "abc"}, {"B.GAME.inf", "1900 8023"}},
         "B.GAME",
         "Bestand B.GAME    (B.GAME   ) CRC added, renamed to BGAME\n",
         {{"BGAME", "abc"}, {"BGAME.inf", "B.GAME      1900   8023  CRC=9DD6"}}},
        // A cleaned-up file stays the same.
        {{{"GAME", "abc"}, {"GAME.inf", "$.GAME      1900   8023  CRC=9DD6"}},
         "GAME",
         "Bestand GAME      ($.GAME   ) CRC in orde\n",
         {{"GAME", "abc"}, {"GAME.inf", "$.GAME      1900   8023  CRC=9DD6"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        scratch_dir dir;
        write_all(dir, c.before);
        const outcome r = run_vasket(dir, {"-y", c.arg});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        expect_files(dir, c.after);
    }
}

TEST(Cleanup, AnArchiveFileInAnotherDirectoryMovesHere)
{
    scratch_dir dir;
    dir.make_dir("in");
    write_all(dir, {{"in/X1", "abc"}, {"in/X1.inf", "$.GAME 1900 8023 CRC=9DD6"}});
    const outcome r = run_vasket(dir, {"-y", "in/X1"});
    EXPECT_EQ(r.out, "Bestand in/X1     ($.GAME   ) CRC in orde, renamed to GAME\n");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"GAME", "GAME.inf", "in"}));
}

TEST(Cleanup, ClashAnswers)
{
    const file_map existing = {{"GAME", "old"}, {"GAME.inf", "$.GAME 0 0 CRC=D53F"}};
    const std::string question = "bestand X1 -> GAME:\n" + clash_prompt;
    const std::string new_info = "$.GAME      1900   8023  CRC=9DD6";
    const struct {
        const char* input;
        std::string out;
        file_map after;
    } cases[] = {
        {"o", question + "Bestand X1        ($.GAME   ) CRC in orde, renamed to GAME\n",
         {{"GAME", "abc"}, {"GAME.inf", new_info}}},
        {"n NEWGAME", question + "new name?Bestand X1        ($.GAME   ) CRC in orde, renamed to NEWGAME\n",
         {{"GAME", "old"}, {"GAME.inf", "$.GAME 0 0 CRC=D53F"}, {"NEWGAME", "abc"}, {"NEWGAME.inf", new_info}}},
        {"e OLDGAME", question + "new name?Bestand X1        ($.GAME   ) CRC in orde, renamed to GAME\n",
         {{"GAME", "abc"}, {"GAME.inf", new_info}, {"OLDGAME", "old"}, {"OLDGAME.inf", "$.GAME 0 0 CRC=D53F"}}},
        {"s", question,
         {{"GAME", "old"}, {"GAME.inf", "$.GAME 0 0 CRC=D53F"}, {"X1", "abc"}, {"X1.inf", "$.GAME 1900 8023 CRC=9DD6"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        scratch_dir dir;
        write_all(dir, existing);
        write_all(dir, {{"X1", "abc"}, {"X1.inf", "$.GAME 1900 8023 CRC=9DD6"}});
        const outcome r = run_vasket(dir, {"-y", "X1"}, c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        expect_files(dir, c.after);
    }
}

TEST(Cleanup, FailuresLeaveEveryFileAsItWas)
{
    const file_map before = {{"GAME", "old"},
                             {"OTHER", "other"},
                             {"X1", "abc"},
                             {"X1.inf", "$.GAME 1900 8023 CRC=9DD6"},
                             {"BAD", "abc"},
                             {"BAD.inf", "$.BAD"},
                             {"HALF", "abc"},
                             {"HALF.inf", "$.HALF 1900"}}; // a load address and no execution address
    const std::string question = "bestand X1 -> GAME:\n" + clash_prompt + "new name?";
    // A refusal and a rename that fails both leave a file asked for undone: the
    // run goes on but ends with status 1.
    const struct {
        const char* input;
        int status;
        std::string out;
    } cases[] = {
        // A typed name that is taken is refused, for answers 2 and 3.
        {"n OTHER", 1, question + "File OTHER already exists, skipping file X1\n"},
        {"e OTHER", 1, question + "File OTHER already exists, skipping file X1\n"},
        // A rename that fails.
        {"n nodir/NEW", 1, question + "File X1 cannot be renamed to nodir/NEW, skipping file X1\n"},
        // Answer 3: the existing file cannot be moved aside.
        {"e nodir/OLD", 1, question + "File GAME cannot be renamed to nodir/OLD, skipping file X1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        scratch_dir dir;
        write_all(dir, before);
        const outcome r = run_vasket(dir, {"-y", "BAD", "HALF", "X1"}, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "Info file BAD.inf has no load and execution address, skipping file\n"
                         "Info file HALF.inf has no load and execution address, skipping file\n" +
                             c.out);
        expect_files(dir, before);
    }
}

TEST(Cleanup, AnInfoFileThatCannotBeWrittenUndoesTheRename)
{
    scratch_dir dir;
    write_all(dir, {{"X1", "abc"}, {"X1.inf", "$.GAME 1900 8023 CRC=9DD6"}});
    dir.make_dir("GAME.inf"); // no file can replace a directory
    const outcome r = run_vasket(dir, {"-y", "X1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Bestand X1        ($.GAME   ) CRC in orde, info file GAME.inf cannot be written, skipping file\n");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"GAME.inf", "X1", "X1.inf"}));
    EXPECT_EQ(dir.read("X1"), "abc");
    EXPECT_EQ(dir.read("X1.inf"), "$.GAME 1900 8023 CRC=9DD6");
}

TEST(Cleanup, AFailureAfterAnswerOneKeepsTheFileItWasToReplace)
{
    // The new info file cannot be written: a directory stands in its way, or a
    // file-size limit (as on a full disc) stops it; standard output then goes
    // where the limit does not bind. The archive file goes back, and GAME,
    // which it was to replace, must still be there.
    const struct {
        const char* what;
        bool info_is_directory;
        long limit;
    } cases[] = {{"directory", true, -1}, {"file-size limit", false, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        file_map before = {{"GAME", "old"}, {"X1", "abc"}, {"X1.inf", "$.GAME 1900 8023 CRC=9DD6"}};
        if (c.info_is_directory)
            dir.make_dir("GAME.inf");
        else
            before["GAME.inf"] = "$.GAME 0 0 CRC=D53F";
        write_all(dir, before);
        run_options o;
        o.input = "o";
        o.file_size_limit = c.limit;
        if (c.limit >= 0)
            o.stdout_path = "/dev/null";
        const outcome r = run_vasket_with(dir, {"-y", "X1"}, o);
        EXPECT_EQ(r.status, 1);
        if (c.limit < 0) {
            EXPECT_EQ(r.out, "bestand X1 -> GAME:\n" + clash_prompt +
                                 "Bestand X1        ($.GAME   ) CRC in orde, info file GAME.inf cannot be written, "
                                 "skipping file\n");
        }
        for (const auto& [name, bytes] : before)
            EXPECT_EQ(dir.read(name), bytes) << name;
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"GAME", "GAME.inf", "X1", "X1.inf"}));
    }
}

TEST(Cleanup, OneFileUnderTwoNamesIsNotLost)
{
    // "./GAME" is GAME: nothing to rename, and the rewritten info file is not removed.
    scratch_dir dir;
    write_all(dir, {{"GAME", "abc"}, {"GAME.inf", "$.GAME 1900 8023"}});
    const outcome r = run_vasket(dir, {"-y", "./GAME"});
    EXPECT_EQ(r.out, "Bestand ./GAME    ($.GAME   ) CRC added\n");
    expect_files(dir, {{"GAME", "abc"}, {"GAME.inf", "$.GAME      1900   8023  CRC=9DD6"}});

    // A DFS name whose host name is the archive file's own info file.
    scratch_dir dir2;
    write_all(dir2, {{"X", "abc"}, {"X.inf", "$.X.inf 1900 8023"}});
    const outcome r2 = run_vasket(dir2, {"-y", "X"}, "o");
    EXPECT_EQ(r2.out, "bestand X -> X.inf:\n" + clash_prompt + "Bestand X         ($.X.inf  ) CRC added, renamed to X.inf\n");
    expect_files(dir2, {{"X.inf", "abc"}, {"X.inf.inf", "$.X.inf     1900   8023  CRC=9DD6"}});
}

TEST(Cleanup, NamesFromInfoFilesStayInTheCurrentDirectory)
{
    const struct {
        const char* dfs;
        std::string out;
        file_map after; // every file in sub/
    } cases[] = {
        {"$.a/b", "Bestand X1        ($.a/b    ) CRC added, renamed to a_b\n",
         {{"sub/a_b", "abc"}, {"sub/a_b.inf", "$.a/b       1900   8023  CRC=9DD6"}}},
        {"$.../x", "Bestand X1        ($.../x   ) CRC added, renamed to .._x\n",
         {{"sub/.._x", "abc"}, {"sub/.._x.inf", "$.../x      1900   8023  CRC=9DD6"}}},
        {"$..", "Archive file X1: $.. gives no usable host name, skipping file\n",
         {{"sub/X1", "abc"}, {"sub/X1.inf", "$.. 1900 8023"}}},
        {"$...", "Archive file X1: $... gives no usable host name, skipping file\n",
         {{"sub/X1", "abc"}, {"sub/X1.inf", "$... 1900 8023"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dfs);
        scratch_dir dir;
        dir.make_dir("sub");
        write_all(dir, {{"sub/X1", "abc"}, {"sub/X1.inf", std::string(c.dfs) + " 1900 8023"}});
        const outcome r = run_vasket(dir, {"-y", "X1"}, "", "sub");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        file_map after = c.after;
        after["sub"] = directory;
        expect_files(dir, after);
    }
}

TEST(Cleanup, ListArguments)
{
    scratch_dir dir;
    write_all(dir, {{"NOARC.inf", "$.A 0 0"}});
    const outcome r = run_vasket(dir, {"-y", "NOARC.inf", "NOINFO", "NOARC"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Info file NOINFO.inf cannot be opened, skipping file\n"
                     "Archive file NOARC cannot be opened\n");
    const outcome none = run_vasket(dir, {"-y"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "No archive file list given\n");
    const outcome typed = run_vasket(dir, {}, "-y NOARC\n");
    EXPECT_EQ(typed.status, 1);
    EXPECT_EQ(typed.out, "Which option?No archive file list given\n");
}
