// -e and its letters through the built binary: the files left behind, the
// listing file, the name-clash question and the image deletion of letter r.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/image_builder.h"
#include "support/run_vasket.h"

namespace {

// The prompt ends without a newline, so in the expected outputs a repeated prompt, "new name?" or
// an error message follows it on the same line.
const std::string clash_prompt = "  overwrite/rename new file/rename existing file/skip?(o/n/e/s)";

// $.ELITE lies at sector 2 (slot 1), A.DATA at sector 3 (slot 0, listed first).
std::string games_image()
{
    // The entry given last lands in slot 0, while the data is laid out in the order given. The
    // catalogue order is therefore A.DATA, then $.ELITE, and listings, extraction and messages
    // follow it.
    return image_with({{'$', "ELITE", 0x1900, 0x8023, "abc", true}, {'A', "DATA", 0x3000, 0, "hello"}}, "GAMES");
}

// Kept apart from the file lines so that a test can also build a listing that breaks off part of
// the way, as after an unanswered question.
const std::string games_header = "\nDisk :GAMES\n800 sectors on disk\nbootoption: none\n"
                                 "File       Load   Exec  Length Access  startsector\n";
const std::string data_line = "A.DATA      3000      0      5             3\n";
const std::string elite_line = "$.ELITE     1900   8023      3 Locked      2\n";
// The total is the sum of the file lengths, 3 + 5 = 8. It comes from the catalogue, so a run that
// skips an entry still expects this same text.
const std::string games_cat = games_header + data_line + elite_line + "\n2 files\nTotal 8 bytes\n";
// An info file holds one line without a final newline, and the tests compare it whole. It carries
// the DFS name, so the text stays the same when the host file is given another name.
const std::string elite_info = "$.ELITE     1900   8023 Locked CRC=9DD6";
const std::string data_info = "A.DATA      3000      0 CRC=C362";

// The file lists are compared element by element, so an expected list must be in byte order: '$'
// sorts before 'A', and '.' before '/'. Taking the vector by value lets callers pass a braced list
// or keep their own order.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(Extract, EveryFileGetsAnArchiveAndInfoFileAndTheListingGoesToTheCatFile)
{
    scratch_dir dir;
    dir.write("games.ssd", games_image());

    const outcome r = run_vasket(dir, {"-e", "games.ssd"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // The whole folder is compared here, not just the wanted names, so a temporary file left
    // behind would fail the test.
    EXPECT_EQ(dir.files(), sorted({"games.$_ELITE", "games.$_ELITE.inf", "games.A_DATA", "games.A_DATA.inf",
                                   "games.cat", "games.ssd"}));
    EXPECT_EQ(dir.read("games.$_ELITE"), "abc");
    EXPECT_EQ(dir.read("games.$_ELITE.inf"), elite_info);
    EXPECT_EQ(dir.read("games.A_DATA"), "hello");
    EXPECT_EQ(dir.read("games.A_DATA.inf"), data_info);
    EXPECT_EQ(dir.read("games.cat"), games_cat);
    EXPECT_EQ(dir.read("games.ssd"), games_image());
}

TEST(Extract, LettersChooseTheHostNamesAndTheInfoFiles)
{
    // Without letters a host name is the image's base name, a full stop, the DFS directory, an
    // underscore and the file name. Letter s drops the base name, d turns it into a folder, and b
    // leaves out the info files. With # the underscore goes, and so does the directory if it is $:
    // $.ELITE becomes ELITE, but A.DATA becomes ADATA. Letter r removes the image after a full
    // extraction.
    const struct {
        const char* option;
        std::map<std::string, std::string> files; // beside games.cat and the image
        bool image_kept;
    } cases[] = {
        {"-es", {{"$_ELITE", "abc"}, {"$_ELITE.inf", elite_info}, {"A_DATA", "hello"}, {"A_DATA.inf", data_info}}, true},
        {"-e#",
         {{"games.ELITE", "abc"}, {"games.ELITE.inf", elite_info}, {"games.ADATA", "hello"}, {"games.ADATA.inf", data_info}},
         true},
        {"-es#", {{"ELITE", "abc"}, {"ELITE.inf", elite_info}, {"ADATA", "hello"}, {"ADATA.inf", data_info}}, true},
        {"-ed",
         {{"games/$_ELITE", "abc"}, {"games/$_ELITE.inf", elite_info}, {"games/A_DATA", "hello"},
          {"games/A_DATA.inf", data_info}},
         true},
        {"-ed#",
         {{"games/ELITE", "abc"}, {"games/ELITE.inf", elite_info}, {"games/ADATA", "hello"}, {"games/ADATA.inf", data_info}},
         true},
        {"-eb", {{"games.$_ELITE", "abc"}, {"games.A_DATA", "hello"}}, true},
        {"-e#br", {{"games.ELITE", "abc"}, {"games.ADATA", "hello"}}, false},
        {"-er",
         {{"games.$_ELITE", "abc"}, {"games.$_ELITE.inf", elite_info}, {"games.A_DATA", "hello"},
          {"games.A_DATA.inf", data_info}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        scratch_dir dir;
        dir.write("games.ssd", games_image());

        const outcome r = run_vasket(dir, {c.option, "games.ssd"});

        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        std::vector<std::string> expected{"games.cat"};
        if (c.image_kept)
            expected.push_back("games.ssd");
        // The option words here hold their first letter after -e at index 2. The made folder is an
        // entry of its own in the file list, beside the files in it.
        if (c.option[2] == 'd')
            expected.push_back("games");
        for (const auto& [name, bytes] : c.files) {
            expected.push_back(name);
            EXPECT_EQ(dir.read(name), bytes) << name;
        }
        EXPECT_EQ(dir.files(), sorted(expected));
        // The listing keeps its name and its bytes under each of these options: letters s and d do
        // not move it, and b does not shorten it.
        EXPECT_EQ(dir.read("games.cat"), games_cat);
    }
}

TEST(Extract, DirectoryLetterTakesTheFirstFreeName)
{
    scratch_dir dir;
    dir.write("games.ssd", games_image());
    // A plain file takes the name games and an empty folder takes games0, so the search goes on to
    // games1. An empty folder counts as taken too; its name is not reused.
    dir.write("games", "a file");
    dir.make_dir("games0");

    const outcome r = run_vasket(dir, {"-ed#", "games.ssd"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("games1/ELITE"), "abc");
    EXPECT_EQ(dir.read("games1/ADATA.inf"), data_info);
    EXPECT_EQ(dir.read("games"), "a file");
    EXPECT_EQ(dir.read("games.cat"), games_cat); // the listing stays beside the image name
}

// -ed on an image in another folder makes its directory beside the image.
TEST(Extract, DirectoryOfAnImageInTheParentFolderStandsBesideIt)
{
    scratch_dir dir;
    dir.write("games.ssd", games_image());
    dir.make_dir("work");

    // The last two arguments are the console input and the folder the run starts in. The image
    // name is relative to that folder, so ../games.ssd is the image written above.
    const outcome r = run_vasket(dir, {"-ed", "../games.ssd"}, "", "work");

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // The list reaches into subfolders. The entry work stands alone, with nothing under it, which
    // shows that no output landed in the folder the run started in.
    EXPECT_EQ(dir.files(), sorted({"games", "games.cat", "games.ssd", "games/$_ELITE", "games/$_ELITE.inf",
                                   "games/A_DATA", "games/A_DATA.inf", "work"}));
    EXPECT_EQ(dir.read("games/$_ELITE.inf"), elite_info);
    EXPECT_EQ(dir.read("games.cat"), games_cat);
}

// The base name keeps the folder part whole and cuts the last component at its
// first full stop after its first character: a full stop in a folder name never
// sends the files, or the listing, into the folder above.
TEST(Extract, BaseNameIsCutOnlyInTheLastComponent)
{
    // The cut falls at the first full stop after the first character: a.b.c gives a, and
    // .hidden.ssd gives .hidden, since its leading full stop does not count. The dots of ../
    // belong to the folder part and stay as they are. A name without a full stop, such as games,
    // is used whole.
    const struct {
        const char* image;  // where the image lies in the scratch folder
        const char* arg;    // the image name as given
        const char* subdir; // where the run starts
        // The order matters, because the checks below pick entries by index: 0 is the archive file
        // of $.ELITE, 1 its info file and 4 the listing. A new case has to keep to it.
        std::vector<std::string> made;
    } cases[] = {
        {"a.b.c", "a.b.c", "", {"a.$_ELITE", "a.$_ELITE.inf", "a.A_DATA", "a.A_DATA.inf", "a.cat"}},
        {"games", "games", "", {"games.$_ELITE", "games.$_ELITE.inf", "games.A_DATA", "games.A_DATA.inf", "games.cat"}},
        {"sub.d/games.ssd", "sub.d/games.ssd", "",
         {"sub.d/games.$_ELITE", "sub.d/games.$_ELITE.inf", "sub.d/games.A_DATA", "sub.d/games.A_DATA.inf",
          "sub.d/games.cat"}},
        {"games.ssd", "../games.ssd", "work",
         {"games.$_ELITE", "games.$_ELITE.inf", "games.A_DATA", "games.A_DATA.inf", "games.cat"}},
        {".hidden.ssd", ".hidden.ssd", "",
         {".hidden.$_ELITE", ".hidden.$_ELITE.inf", ".hidden.A_DATA", ".hidden.A_DATA.inf", ".hidden.cat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        scratch_dir dir;
        dir.make_dir("sub.d");
        dir.make_dir("work");
        dir.write("sub.cat", "unrelated"); // what the old rule replaced for sub.d/games.ssd
        dir.write(c.image, games_image());

        const outcome r = run_vasket(dir, {"-e", c.arg}, "", c.subdir);

        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        std::vector<std::string> expected = c.made;
        expected.insert(expected.end(), {c.image, "sub.cat", "sub.d", "work"});
        EXPECT_EQ(dir.files(), sorted(expected));
        EXPECT_EQ(dir.read(c.made[0]), "abc");
        EXPECT_EQ(dir.read(c.made[1]), elite_info);
        EXPECT_EQ(dir.read(c.made[4]), games_cat);
        // A cut at the first full stop of the whole path would turn sub.d/games.ssd into sub, and
        // the listing would then land on this file.
        EXPECT_EQ(dir.read("sub.cat"), "unrelated");
    }
}

TEST(Extract, ListExtractsOnlyTheNamedFilesAndReportsTheirHostNames)
{
    // A name without a directory means directory $, so ELITE finds $.ELITE but DATA does not find
    // A.DATA. Case counts as well: elite matches nothing. The reports come in catalogue order, not
    // in the order asked for, so A_DATA is printed first in the second case. Finding no file at
    // all is still status 0.
    const struct {
        std::vector<std::string> names;
        std::string out;
        std::vector<std::string> files;
    } cases[] = {
        {{"ELITE"},
         " games.$_ELITE\n\nnumber of files: 1\n\n1 file\nTotal 3 bytes\n",
         {"games.$_ELITE", "games.$_ELITE.inf"}},
        {{"$.ELITE", "A.DATA"},
         " games.A_DATA\n\n games.$_ELITE\n\nnumber of files: 2\n\n2 files\nTotal 8 bytes\n",
         {"games.$_ELITE", "games.$_ELITE.inf", "games.A_DATA", "games.A_DATA.inf"}},
        {{"DATA", "elite"}, "number of files: 0\n\n0 files\nTotal 0 bytes\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        scratch_dir dir;
        dir.write("games.ssd", games_image());
        std::vector<std::string> args{"-er", "games.ssd"}; // letter r has no effect with a list
        args.insert(args.end(), c.names.begin(), c.names.end());

        const outcome r = run_vasket(dir, args);

        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        // With a list of names the catalogue summary goes to standard output and no games.cat is
        // made. The image is expected in each case, although the option word holds letter r.
        std::vector<std::string> expected = c.files;
        expected.push_back("games.ssd");
        EXPECT_EQ(dir.files(), sorted(expected));
        if (!c.files.empty()) {
            EXPECT_EQ(dir.read("games.$_ELITE.inf"), elite_info);
        }
    }
}

TEST(Extract, LetterRLeavesAnImageWithAnEmptyCatalogue)
{
    scratch_dir dir;
    dir.write("e.ssd", image_with({}));

    // No file was extracted, so there is nothing that could stand in for the image. It stays, and
    // no message says so; the run still counts as a success.
    const outcome r = run_vasket(dir, {"-er", "e.ssd"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.files(), sorted({"e.cat", "e.ssd"}));
    EXPECT_EQ(dir.read("e.cat"), "\nDisk :(no name)\n800 sectors on disk\nbootoption: none\n"
                                 "File       Load   Exec  Length Access  startsector\n"
                                 "Total 0 bytes\n");
}

TEST(ExtractClash, OtherCharactersRepeatThePromptUntilOverwrite)
{
    scratch_dir dir;
    dir.write("games.ssd", games_image());
    dir.write("games.$_ELITE", "old");

    // Neither x nor the capital O is an answer, so the prompt comes three times in all, while the
    // line naming the files is printed once. The newlines between the answers do not cause prompts
    // of their own.
    const outcome r = run_vasket(dir, {"-e", "games.ssd"}, "x\nO\no\n");

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "bestand games.$_ELITE -> games.$_ELITE:\n" + clash_prompt + clash_prompt + clash_prompt);
    EXPECT_EQ(dir.read("games.$_ELITE"), "abc");
    EXPECT_EQ(dir.read("games.$_ELITE.inf"), elite_info);
    EXPECT_EQ(dir.read("games.cat"), games_cat);
}

TEST(ExtractClash, RenameNewFileTakesTheNameTypedOnTheSameLine)
{
    scratch_dir dir;
    dir.write("games.ssd", games_image());
    dir.write("games.$_ELITE", "old");
    dir.write("newname", "replaced by the user's choice");

    // The answer and the new name may share a line. A file called newname exists already and is
    // replaced without a second question.
    const outcome r = run_vasket(dir, {"-e", "games.ssd", "ELITE"}, "n newname\n");

    EXPECT_EQ(r.status, 0);
    // After "new name?" comes the report line of a run with a list, which begins with a space and
    // gives the name really used, not the one first proposed.
    EXPECT_EQ(r.out, "bestand games.$_ELITE -> games.$_ELITE:\n" + clash_prompt + "new name?" +
                         " newname\n\nnumber of files: 1\n\n1 file\nTotal 3 bytes\n");
    EXPECT_EQ(dir.read("games.$_ELITE"), "old");
    EXPECT_EQ(dir.read("newname"), "abc");
    EXPECT_EQ(dir.read("newname.inf"), elite_info);
    EXPECT_FALSE(dir.exists("games.$_ELITE.inf"));
}

TEST(ExtractClash, RenameExistingFileMovesTheOldPairAside)
{
    scratch_dir dir;
    dir.write("games.ssd", games_image());
    dir.write("games.$_ELITE", "old");
    dir.write("games.$_ELITE.inf", "old info");

    // Here the name is typed on the line after the answer, which works as well as on the same
    // line. The old archive file and its info file move together to kept and kept.inf, and the new
    // pair then takes the names set free.
    const outcome r = run_vasket(dir, {"-e", "games.ssd"}, "e\nkept\n");

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "bestand games.$_ELITE -> games.$_ELITE:\n" + clash_prompt + "new name?");
    EXPECT_EQ(dir.read("kept"), "old");
    EXPECT_EQ(dir.read("kept.inf"), "old info");
    EXPECT_EQ(dir.read("games.$_ELITE"), "abc");
    EXPECT_EQ(dir.read("games.$_ELITE.inf"), elite_info);
}

// Answer 3 never writes over a file, nor writes the new file over an old one it
// could not move: the entry is skipped, and the image stays.
TEST(ExtractClash, RenameExistingThatCannotMoveTheOldPairSkipsTheEntry)
{
    // An empty taken field means that no file stands in the way. In that case the rename itself
    // fails, since the folder no/such does not exist. The second case blocks only the info file's
    // new name, and that alone must stop the move: otherwise the old pair would be split between
    // two names.
    const struct {
        const char* input;
        const char* taken;
        std::string message;
    } cases[] = {{"e kept\n", "kept", "File kept already exists, skipping file\n"},
                 {"e kept\n", "kept.inf", "File kept.inf already exists, skipping file\n"},
                 {"e no/such/dir\n", "", "File games.$_ELITE cannot be renamed, skipping file\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        scratch_dir dir;
        dir.write("games.ssd", games_image());
        dir.write("games.$_ELITE", "old");
        dir.write("games.$_ELITE.inf", "old info");
        if (*c.taken != '\0')
            dir.write(c.taken, "taken");

        const outcome r = run_vasket(dir, {"-er", "games.ssd"}, c.input);

        // The user did not ask for a skip here, so the run reports failure, unlike a skip chosen
        // with answer s. The remaining files and the listing are still completed.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "bestand games.$_ELITE -> games.$_ELITE:\n" + clash_prompt + "new name?" + c.message +
                             "Diskimage games.ssd kept, not every file was extracted\n");
        if (*c.taken != '\0') {
            EXPECT_EQ(dir.read(c.taken), "taken");
        }
        EXPECT_EQ(dir.read("games.$_ELITE"), "old");
        EXPECT_EQ(dir.read("games.$_ELITE.inf"), "old info");
        EXPECT_EQ(dir.read("games.ssd"), games_image());
        EXPECT_EQ(dir.read("games.cat"), games_cat);
    }
}

// Skipping leaves the only copy of the file on the image, so letter r keeps it.
TEST(ExtractClash, SkipWritesNothingAndKeepsTheImage)
{
    scratch_dir dir;
    dir.write("games.ssd", games_image());
    dir.write("games.$_ELITE", "old");
    dir.write("games.$_ELITE.inf", "old info");

    // The blanks before the answer are passed over. A chosen skip is no error, so the status stays
    // 0, yet it counts as a file not extracted when letter r decides about the image.
    const outcome r = run_vasket(dir, {"-er", "games.ssd"}, "  s\n");

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "bestand games.$_ELITE -> games.$_ELITE:\n" + clash_prompt +
                         "Diskimage games.ssd kept, not every file was extracted\n");
    EXPECT_EQ(dir.read("games.$_ELITE"), "old");
    EXPECT_EQ(dir.read("games.$_ELITE.inf"), "old info");
    EXPECT_EQ(dir.read("games.A_DATA"), "hello");
    EXPECT_EQ(dir.read("games.cat"), games_cat); // the skipped entry's line is complete
    EXPECT_EQ(dir.read("games.ssd"), games_image());
}

TEST(ExtractClash, SkipWithAListPrintsNothingForTheEntryButCountsIt)
{
    scratch_dir dir;
    dir.write("games.ssd", games_image());
    dir.write("games.$_ELITE", "old");

    const outcome r = run_vasket(dir, {"-e", "games.ssd", "ELITE"}, "s");

    EXPECT_EQ(r.status, 0);
    // The report line with the host name is missing, but the entry matched the list, so it is
    // included in the number of files and in the byte total.
    EXPECT_EQ(r.out, "bestand games.$_ELITE -> games.$_ELITE:\n" + clash_prompt +
                         "number of files: 1\n\n1 file\nTotal 3 bytes\n");
    EXPECT_EQ(dir.read("games.$_ELITE"), "old");
    EXPECT_FALSE(dir.exists("games.$_ELITE.inf"));
}

TEST(ExtractClash, EndOfInputAtTheQuestionEndsTheRun)
{
    // The input can run out at the question itself or, after answer n, at the new name. In the
    // second case x brings the prompt back once and n leads on to "new name?", where nothing is
    // left to read.
    const struct {
        const char* input;
        std::string out;
    } cases[] = {
        {"", "bestand games.$_ELITE -> games.$_ELITE:\n" + clash_prompt + "\nno answer: standard input has ended\n"},
        {"x n", "bestand games.$_ELITE -> games.$_ELITE:\n" + clash_prompt + clash_prompt + "new name?" +
                    "\nno answer: standard input has ended\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        scratch_dir dir;
        dir.write("games.ssd", games_image());
        dir.write("games.$_ELITE", "old");

        const outcome r = run_vasket(dir, {"-er", "games.ssd"}, c.input);

        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read("games.$_ELITE"), "old");
        EXPECT_EQ(dir.read("games.ssd"), games_image());
        // A.DATA in slot 0 was finished before the question came up. The line of $.ELITE stops
        // after its access field: the start sector is added once the entry has been dealt with, so
        // an ended run leaves the line short and the totals unwritten.
        EXPECT_EQ(dir.read("games.cat"), games_header + data_line + "$.ELITE     1900   8023      3 Locked");
    }
}

TEST(ExtractClash, OnlyTheArchiveNameIsTested)
{
    scratch_dir dir;
    dir.write("games.ssd", games_image());
    dir.write("games.$_ELITE.inf", "stale");

    // No console input is given. A question about the info file would therefore end the run with
    // status 1, so the status 0 below shows that the stale file is replaced unasked.
    const outcome r = run_vasket(dir, {"-e", "games.ssd"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("games.$_ELITE.inf"), elite_info);
}

TEST(ExtractClash, SecondEntryOfTheSameNameMeetsTheFirstsFile)
{
    scratch_dir dir; // slot 0 holds "two", slot 1 "one"
    // The entry given last is extracted first, so "two" takes the name d.$_SAME and "one" meets it
    // as a clash. Both entries stay reachable because the second gets another name.
    dir.write("d.ssd", image_with({{'$', "SAME", 0, 0, "one"}, {'$', "SAME", 0, 0, "two"}}));

    const outcome r = run_vasket(dir, {"-e", "d.ssd"}, "n other\n");

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "bestand d.$_SAME -> d.$_SAME:\n" + clash_prompt + "new name?");
    EXPECT_EQ(dir.read("d.$_SAME"), "two");
    EXPECT_EQ(dir.read("other"), "one");
    EXPECT_EQ(dir.read("other.inf"), "$.SAME         0      0 CRC=A37C");
}

TEST(Extract, ImageEndingInsideAFileKeepsTheBytesAlreadyCopied)
{
    scratch_dir dir;
    std::string img = image_with({{'$', "BIG", 0, 0, std::string(600, 'x')}});
    // The catalogue fills the first 512 bytes and the file's data follows at once. Of its 600
    // bytes only 300 remain: one whole sector of 256 and 44 bytes of the next. Those 300 are what
    // the archive file must hold.
    img.resize(512 + 300); // the file needs 3 sectors; the image ends inside its second
    dir.write("big.ssd", img);

    const outcome r = run_vasket(dir, {"-er", "big.ssd"});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "unexpected end of the diskimage at file $.BIG\n\n");
    EXPECT_EQ(dir.read("big.$_BIG"), std::string(300, 'x'));
    EXPECT_FALSE(dir.exists("big.$_BIG.inf"));
    // Lengths in the file lines are hexadecimal, 258 being 600 bytes, while the totals line
    // elsewhere is decimal. The run ends during the copy, so the start sector and the totals are
    // absent.
    EXPECT_EQ(dir.read("big.cat"), "\nDisk :(no name)\n800 sectors on disk\nbootoption: none\n"
                                   "File       Load   Exec  Length Access  startsector\n"
                                   "$.BIG          0      0    258       ");
    // Letter r was given, but a copy that broke off must not cost the user the image.
    EXPECT_EQ(dir.read("big.ssd"), img);
}

TEST(Extract, FileOf70000BytesIsExtractedWholeWithItsCrc)
{
    // A length of 70000 is 11170 in hexadecimal and does not fit in 16 bits; cut to 16 bits it
    // would be 4464. The byte pattern repeats every 251 bytes, out of step with the 256-byte
    // sectors, so a sector repeated or out of place would show in the comparison.
    std::string data(70000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i % 251);
    scratch_dir dir;
    dir.write("big.ssd", image_with({{'$', "BIG", 0x1900, 0x1900, data}}));

    const outcome r = run_vasket(dir, {"-e", "big.ssd", "BIG"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, " big.$_BIG\n\nnumber of files: 1\n\n1 file\nTotal 70000 bytes\n");
    EXPECT_EQ(dir.read("big.$_BIG"), data);
    EXPECT_EQ(dir.read("big.$_BIG.inf"), "$.BIG       1900   1900 CRC=D5E2");
}

// The image is never written over, whatever name an image name or a DFS name
// makes: the files themselves are compared, so a hard link is caught too.
TEST(Extract, TheImageIsNeverWrittenOver)
{
    const std::string elite_only = image_with({{'$', "ELITE", 0x1900, 0x8023, "abc"}});
    // Each image bears a name that the run would make for an output: the listing, the archive file
    // or the info file. A clash with the listing ends the run at once, while the others skip just
    // the entry. In the last case no archive file ELITE appears either, so a refused info name
    // holds back the archive file too.
    const struct {
        const char* what;
        std::string image;
        std::vector<std::string> args;
        const char* input;
        int status;
        std::string out;
        std::vector<std::string> files;
    } cases[] = {
        {"listing file", "games.cat", {"-e", "games.cat"}, "", 1, "File games.cat is the diskimage itself\n",
         {"games.cat"}},
        {"archive file, after answer 1", "ELITE", {"-es#r", "ELITE"}, "o", 1,
         "bestand ELITE -> ELITE:\n" + clash_prompt + "File ELITE is the diskimage itself, skipping file\n" +
             "Diskimage ELITE kept, not every file was extracted\n",
         {"ELITE", "ELITE.cat"}},
        {"archive file, answer 3", "ELITE", {"-es#", "ELITE"}, "e moved", 1,
         "bestand ELITE -> ELITE:\n" + clash_prompt + "new name?" + "File ELITE is the diskimage itself, skipping file\n",
         {"ELITE", "ELITE.cat"}},
        {"info file", "ELITE.inf", {"-es#", "ELITE.inf"}, "", 1,
         "File ELITE.inf is the diskimage itself, skipping file\n", {"ELITE.cat", "ELITE.inf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        dir.write(c.image, elite_only);

        const outcome r = run_vasket(dir, c.args, c.input);

        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read(c.image), elite_only);
        EXPECT_EQ(dir.files(), sorted(c.files));
    }
}

// A name typed at answer 2 that names the image, under any spelling or through
// a link, is refused and the entry skipped.
TEST(Extract, AnswerTwoNeverReplacesTheImage)
{
    for (const char* typed : {"games.ssd", "./games.ssd", "hard", "soft"}) {
        SCOPED_TRACE(typed);
        scratch_dir dir;
        dir.write("games.ssd", games_image());
        dir.write("games.$_ELITE", "old");
        // The hard link is a second name for the same file and the soft link leads to it.
        // Comparing the typed text with the image name would miss both, and also the spelling with
        // ./ in front.
        std::filesystem::create_hard_link(dir.at("games.ssd"), dir.at("hard"));
        std::filesystem::create_symlink("games.ssd", dir.at("soft"));

        const outcome r = run_vasket(dir, {"-e", "games.ssd", "ELITE"}, std::string("n ") + typed);

        EXPECT_EQ(r.status, 1); // the file asked for was not extracted
        EXPECT_EQ(r.out, "bestand games.$_ELITE -> games.$_ELITE:\n" + clash_prompt + "new name?File " + typed +
                             " is the diskimage itself, skipping file\n"
                             "number of files: 1\n\n1 file\nTotal 3 bytes\n");
        EXPECT_EQ(dir.read("games.ssd"), games_image());
        EXPECT_EQ(dir.read("games.$_ELITE"), "old");
        // The skip covers the info file as well: nothing is left under the typed name with .inf
        // added.
        EXPECT_FALSE(dir.exists(std::string(typed) + ".inf"));
    }
}

TEST(Extract, AHardLinkToTheImageIsNotWrittenOver)
{
    scratch_dir dir;
    dir.write("games.ssd", games_image());
    // The link stands exactly where the archive file of $.ELITE would go. Writing through it would
    // change the image's own bytes, so even the answer o must not lead to a write.
    std::filesystem::create_hard_link(dir.at("games.ssd"), dir.at("games.$_ELITE"));

    const outcome r = run_vasket(dir, {"-e", "games.ssd"}, "o");

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "bestand games.$_ELITE -> games.$_ELITE:\n" + clash_prompt +
                         "File games.$_ELITE is the diskimage itself, skipping file\n");
    EXPECT_EQ(dir.read("games.ssd"), games_image());
    EXPECT_FALSE(dir.exists("games.$_ELITE.inf"));
}

TEST(Extract, ListingFileThatCannotBeCreatedStopsBeforeAnyFile)
{
    scratch_dir dir;
    dir.write("games.ssd", games_image());
    // A folder under the listing's name makes its creation fail. That happens before the first
    // entry, so no archive file is left behind and letter r removes nothing.
    dir.make_dir("games.cat");

    const outcome r = run_vasket(dir, {"-er", "games.ssd"});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File games.cat cannot be created\n");
    EXPECT_EQ(dir.files(), sorted({"games.cat", "games.ssd"}));
}

TEST(Extract, FilesThatCannotBeCreatedAreReportedAndTheImageKept)
{
    scratch_dir dir;
    dir.write("games.ssd", games_image());
    dir.make_dir("games.A_DATA");       // opens for reading, so the question is asked
    // This folder blocks only the info file. The archive file of $.ELITE is still written and
    // kept, but the entry counts as not fully extracted, which is enough to keep the image.
    dir.make_dir("games.$_ELITE.inf");

    const outcome r = run_vasket(dir, {"-er", "games.ssd"}, "o");

    // The run goes on after each file, but it did not succeed.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "bestand games.A_DATA -> games.A_DATA:\n" + clash_prompt +
                         "Archive file games.A_DATA cannot be created, skipping file\n"
                         "Info file games.$_ELITE.inf cannot be created\n"
                         "Diskimage games.ssd kept, not every file was extracted\n");
    EXPECT_EQ(dir.read("games.$_ELITE"), "abc");
    EXPECT_FALSE(dir.exists("games.A_DATA.inf"));
    EXPECT_EQ(dir.read("games.cat"), games_cat);
    EXPECT_EQ(dir.read("games.ssd"), games_image());
}

TEST(Extract, FilesThatCannotBeWrittenAreReportedAndTheImageKept)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no full device";
    // The listing cannot be written: a full device stands under its name.
    scratch_dir dir;
    dir.write("games.ssd", games_image());
    // The full device can be opened, but writes to it fail. This reaches the error for writing,
    // where the folder in the earlier test reached the one for creating.
    std::filesystem::create_symlink("/dev/full", dir.at("games.cat"));
    const outcome r = run_vasket(dir, {"-er", "games.ssd"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File games.cat cannot be written\nDiskimage games.ssd kept, not every file was extracted\n");
    EXPECT_EQ(dir.read("games.ssd"), games_image());
    EXPECT_EQ(dir.read("games.A_DATA"), "hello");
}

TEST(Extract, AnArchiveFileThatCannotBeWrittenLeavesTheFileItWasToReplace)
{
    // A file-size limit (as on a full disc) stops the copy of $.ELITE, which was
    // to overwrite games.$_ELITE: the old file stays whole, no half copy is left
    // under any name, and the other file and the listing are written. The copy of
    // $.BIG, under a free name, is removed again.
    const std::string elite(3000, 'e');
    // Reversed into slots, A.DATA comes first, then $.ELITE and then $.BIG, which is the order of
    // the messages below. With a limit of 2000 bytes the two 3000-byte copies fail, while the
    // short files and the listing fit.
    const std::string img = image_with(
        {{'$', "BIG", 0, 0, elite}, {'$', "ELITE", 0x1900, 0x8023, elite}, {'A', "DATA", 0x3000, 0, "hello"}});
    scratch_dir dir;
    dir.write("games.ssd", img);
    dir.write("games.$_ELITE", "old");
    run_options o;
    o.input = "o";
    o.file_size_limit = 2000;
    const outcome r = run_vasket_with(dir, {"-er", "games.ssd"}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "bestand games.$_ELITE -> games.$_ELITE:\n" + clash_prompt +
                         "Archive file games.$_ELITE cannot be written, skipping file\n"
                         "Archive file games.$_BIG cannot be written, skipping file\n"
                         "Diskimage games.ssd kept, not every file was extracted\n");
    EXPECT_EQ(dir.read("games.ssd"), img);
    EXPECT_EQ(dir.read("games.$_ELITE"), "old");
    EXPECT_EQ(dir.read("games.A_DATA"), "hello");
    // This list is written in sorted order already. It has no entry for $.BIG, no info file for
    // $.ELITE and no temporary file.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"games.$_ELITE", "games.A_DATA", "games.A_DATA.inf", "games.cat",
                                                     "games.ssd"}));
}

// Every host name made from an image is a single file inside the prefix's folder.
TEST(Extract, HostNamesFromTheImageStayInsideTheFolder)
{
    const std::string img = image_with({{'$', "A/B", 0, 0, "ab"}, {'A', "..", 0, 0, "dots"}, {'$', "", 0, 0, "blank"}});
    // Slashes and full stops in a DFS name become underscores, so A/B cannot name a subfolder and
    // ".." cannot lead upwards: in directory A it gives A_ and two more underscores. The blank
    // name still gives $_ with -es, but with -ed# nothing is left after the folder, so the name is
    // n/ itself and the file cannot be created.
    const struct {
        const char* option;
        int status;
        std::string out;
        std::map<std::string, std::string> files;
    } cases[] = {
        {"-es", 0, "", {{"$_A_B", "ab"}, {"A___", "dots"}, {"$_", "blank"}}},
        {"-ed#", 1, "Archive file n/ cannot be created, skipping file\n", {{"n/A_B", "ab"}, {"n/A__", "dots"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        scratch_dir dir;
        dir.write("n.ssd", img);

        // Letter b is added to each option so that no info files are made and the expected lists
        // hold archive files alone.
        const outcome r = run_vasket(dir, {std::string(c.option) + "b", "n.ssd"});

        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        std::vector<std::string> expected{"n.cat", "n.ssd"};
        if (c.option[2] == 'd')
            expected.push_back("n");
        for (const auto& [name, bytes] : c.files) {
            expected.push_back(name);
            EXPECT_EQ(dir.read(name), bytes) << name;
        }
        EXPECT_EQ(dir.files(), sorted(expected));
    }
}

TEST(Extract, HostNamesLongerThan49CharactersWork)
{
    // With .$_ELITE.inf added, the longest name made here has 72 characters.
    const std::string base(60, 'g');
    scratch_dir dir;
    dir.write(base + ".ssd", games_image());

    const outcome r = run_vasket(dir, {"-e", base + ".ssd", "ELITE"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, " " + base + ".$_ELITE\n\nnumber of files: 1\n\n1 file\nTotal 3 bytes\n");
    EXPECT_EQ(dir.read(base + ".$_ELITE"), "abc");
    EXPECT_EQ(dir.read(base + ".$_ELITE.inf"), elite_info);
}

TEST(Extract, NamesAtTheHostsLengthLimitAreReplacedToo)
{
    // The info file's name is as long as a host file name may be, so the
    // temporary file that replaces it cannot simply add ".tmp" to it.
    const std::string base(255 - std::string(".$_ELITE.inf").size(), 'g');
    scratch_dir dir;
    dir.write(base + ".ssd", games_image());
    dir.write(base + ".$_ELITE", "old");
    dir.write(base + ".$_ELITE.inf", "old info");

    // Both old files exist, so both go through the replacement, yet one answer is enough because
    // the question concerns the archive name alone.
    const outcome r = run_vasket(dir, {"-e", base + ".ssd", "ELITE"}, "o");

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "bestand " + base + ".$_ELITE -> " + base + ".$_ELITE:\n" + clash_prompt + " " + base +
                         ".$_ELITE\n\nnumber of files: 1\n\n1 file\nTotal 3 bytes\n");
    EXPECT_EQ(dir.read(base + ".$_ELITE"), "abc");
    EXPECT_EQ(dir.read(base + ".$_ELITE.inf"), elite_info);
    // The exact list shows that the temporary files are gone. There is no listing file because a
    // name was given.
    EXPECT_EQ(dir.files(), sorted({base + ".$_ELITE", base + ".$_ELITE.inf", base + ".ssd"}));
}
