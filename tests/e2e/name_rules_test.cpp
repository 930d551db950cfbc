// Wildcards in the lists of -e, -d, -lock and -unlock, and -a never making a second entry with
// a name already on the image, through the built binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/image_builder.h"
#include "support/run_vasket.h"

namespace {
// Slot order, slot 0 first: $.ABC, $.A*, B.E (locked), A.ELITE, $.Elite2, $.ELITE,
// $.!BOOT. $.A* is a real name, such as an info file can give.
const std::vector<test_file> files = {
    {'$', "!BOOT", 0, 0, "1"}, {'$', "ELITE", 0, 0, "2"}, {'$', "Elite2", 0, 0, "3"}, {'A', "ELITE", 0, 0, "4"},
    {'B', "E", 0, 0, "5", true}, {'$', "A*", 0, 0, "6"},   {'$', "ABC", 0, 0, "7"},
};
const std::string disc = image_with(files);
} // namespace

TEST(Wildcards, ExtractionListsTakeExactNamesFirstThenPatterns)
{
    // A pattern without a directory looks in $ only: e* takes $.Elite2 and $.ELITE but neither B.E
    // nor A.ELITE. Patterns ignore letter case, and # stands for exactly one character, so E####
    // fits the five letters of ELITE but not Elite2. In host names the dot and the * both become
    // _, which turns $.A* into $_A_.
    const struct {
        std::vector<std::string> list;
        std::vector<std::string> extracted; // host names, in slot order
    } cases[] = {
        {{"ELITE"}, {"$_ELITE"}},
        {{"elite"}, {}},                     // no wildcard: exact, letter case counts
        {{"A*"}, {"$_A_"}},                  // names $.A* exactly, so $.ABC is not taken
        {{"e*"}, {"$_Elite2", "$_ELITE"}},
        {{"#.E*"}, {"B_E", "A_ELITE", "$_Elite2", "$_ELITE"}},
        {{"*.ELITE"}, {"A_ELITE", "$_ELITE"}},
        {{"E####"}, {"$_ELITE"}},
        {{"E###"}, {}},                      // # against a name of another length
        {{"Z.*", "!BOOT"}, {"$_!BOOT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.list));
        scratch_dir dir;
        dir.write("d.ssd", disc);
        std::vector<std::string> args{"-es", "d.ssd"};
        args.insert(args.end(), c.list.begin(), c.list.end());

        const outcome r = run_vasket(dir, args);

        std::string out;
        std::vector<std::string> written{"d.ssd"};
        // An extracted file accounts for one line of output and two host files, the data and its
        // .inf.
        for (const std::string& host : c.extracted) {
            out += " " + host + "\n\n";
            written.push_back(host);
            written.push_back(host + ".inf");
        }
        const std::size_t n = c.extracted.size(); // every file is 1 byte long
        // For n = 2 this gives "number of files: 2", an empty line, "2 files" and "Total 2 bytes";
        // n = 0 takes the plural as well.
        out += "number of files: " + std::to_string(n) + "\n\n" + std::to_string(n) + (n == 1 ? " file\n" : " files\n") +
               "Total " + std::to_string(n) + " bytes\n";
        // A list that matches nothing, such as E###, still ends with status 0.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, out);
        // The names were gathered in slot order, but the vectors are compared element by element,
        // so they are sorted first.
        std::sort(written.begin(), written.end());
        EXPECT_EQ(dir.files(), written);
    }
}

TEST(Wildcards, APatternNeverDeletesALockedFileAndSaysSo)
{
    const struct {
        std::vector<std::string> list;
        std::string out;
        // 1 when a pattern meets a locked file, even if other files were removed; a pattern
        // without a match, such as nothing*, leaves it 0.
        int status;
        int removed;
        // An entry is the name padded to seven characters, then the directory byte with its top
        // bit set for a locked file: B is 0x42, locked 0xC2. With an empty list no slot is
        // compared.
        std::vector<std::string> left; // the names left in the slots, slot order
    } cases[] = {
        {{"#.*"},
         "File $.ABC removed\nFile $.A* removed\nFile B.E is locked, not removed\nFile A.ELITE removed\n"
         "File $.Elite2 removed\nFile $.ELITE removed\nFile $.!BOOT removed\n  6 files removed\n",
         1, 6,
         {"E      \xC2"}},
        {{"b.*"}, "File B.E is locked, not removed\n  0 files removed\n", 1, 0, {}},
        {{"B.E"}, "File B.E removed\n  1 file removed\n", 0, 1, {}},        // named exactly: removed
        {{"#.#", "B.E"}, "File B.E removed\n  1 file removed\n", 0, 1, {}}, // the exact name wins
        {{"A*"}, "File $.A* removed\n  1 file removed\n", 0, 1, {"ABC    $", "E      \xC2"}},
        {{"a#c", "nothing*"}, "File $.ABC removed\n  1 file removed\n", 0, 1, {"A*     $", "E      \xC2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.list));
        scratch_dir dir;
        dir.write("d.ssd", disc);
        std::vector<std::string> args{"-d", "d.ssd"};
        args.insert(args.end(), c.list.begin(), c.list.end());

        const outcome r = run_vasket(dir, args);

        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "number of files: 7\n" + c.out);
        const std::string after = dir.read("d.ssd");
        // Byte 261 holds eight times the number of files: 56 before the run, 8 once six of the
        // seven are gone.
        EXPECT_EQ(byte_of(after, 261), 8u * (7 - c.removed));
        // Slot 0 starts at byte 8 and slot 1 at 16. Later entries move up into a freed slot:
        // without $.ABC, $.A* stands in slot 0 and B.E in slot 1.
        for (std::size_t slot = 0; slot < c.left.size(); ++slot)
            EXPECT_EQ(after.substr(8 + 8 * slot, 8), c.left[slot]);
        EXPECT_EQ(after.substr(512), disc.substr(512)); // no file's bytes move
    }
}

TEST(Wildcards, AnArgumentWithHashOrStarIsExactOnlyAsTheWholeName)
{
    // Cut to 7 characters, LEVEL01* would be the exact name $.LEVEL01, and an
    // exact name deletes a locked file. Whole, it is a pattern, and # matches
    // exactly one character. Slot 0 $.LEVEL02, slot 1 $.LEVEL01, both locked.
    const std::string levels = image_with({{'$', "LEVEL01", 0, 0, "1", true}, {'$', "LEVEL02", 0, 0, "2", true}});
    const char* kept = "File $.LEVEL01 is locked, not removed\n";
    const struct {
        std::vector<std::string> args;
        std::string out;
        int status;
    } cases[] = {
        {{"-d", "d.ssd", "LEVEL01*"}, "number of files: 2\n" + std::string(kept) + "  0 files removed\n", 1},
        {{"-d", "d.ssd", "$.LEVEL01*"}, "number of files: 2\n" + std::string(kept) + "  0 files removed\n", 1},
        {{"-d", "d.ssd", "LEVEL02#"}, "number of files: 2\n  0 files removed\n", 0},
        {{"-d", "d.ssd", "LEVEL01##"}, "number of files: 2\n  0 files removed\n", 0},
        {{"-lock", "d.ssd", "LEVEL01#"}, "No file $.LEVEL01# on the diskimage\n", 1},
        {{"-unlock", "d.ssd", "$.LEVEL02#"}, "No file $.LEVEL02# on the diskimage\n", 1},
        {{"-es", "d.ssd", "LEVEL01#"}, "number of files: 0\n\n0 files\nTotal 0 bytes\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        scratch_dir dir;
        dir.write("d.ssd", levels);

        const outcome r = run_vasket(dir, c.args);

        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read("d.ssd"), levels);
        EXPECT_EQ(dir.files(), std::vector<std::string>{"d.ssd"});
    }
}

TEST(NoDuplicateNames, AddingANameAlreadyOnTheImageSkipsThatFileOnly)
{
    const test_file game{'$', "GAME", 0x1900, 0x8023, "g"};
    const test_file other{'$', "OTHER", 0, 0, "o"};
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::vector<test_file> before;
        // The bytes of a refused file differ from those already stored under its name ("G" against
        // "g"), so replacing the stored file would show in the image. The third case needs a host
        // file system that keeps OTHER and other apart.
        std::vector<std::pair<std::string, std::string>> host_files;
        std::vector<test_file> after;
        std::string out;
        // Compared with dir.files() as it stands, so the names must be written in sorted order,
        // capitals before small letters.
        std::vector<std::string> left; // host files after the run
    } cases[] = {
        {"another letter case",
         {"-abr", "x.ssd", "game", "OTHER"},
         {game},
         {{"game", "G"}, {"OTHER", "o"}},
         {game, other},
         "Archive file game: name $.game is taken by $.GAME on the diskimage, skipping file\n"
         "adding file OTHER\n\n",
         {"game", "x.ssd"}}, // r deletes only what was added
        {"the same name",
         {"-ab", "x.ssd", "GAME"},
         {game},
         {{"GAME", "G"}},
         {game},
         "Archive file GAME: name $.GAME is taken by $.GAME on the diskimage, skipping file\n\n",
         {"GAME", "x.ssd"}},
        {"twice in one list",
         {"-ab", "x.ssd", "OTHER", "other"},
         {game},
         {{"OTHER", "o"}, {"other", "O"}},
         {game, other},
         "adding file OTHER\n"
         "Archive file other: name $.other is taken by $.OTHER on the diskimage, skipping file\n\n",
         {"OTHER", "other", "x.ssd"}},
        {"a name from the info file",
         {"-a", "x.ssd", "info"},
         {{'A', "NAME", 0, 0, "n"}},
         {{"info", "i"}, {"info.inf", "a.name 0 0"}},
         {{'A', "NAME", 0, 0, "n"}},
         "Archive file info: name a.name is taken by A.NAME on the diskimage, skipping file\n\n",
         {"info", "info.inf", "x.ssd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        dir.write("x.ssd", image_with(c.before));
        for (const auto& [name, bytes] : c.host_files)
            dir.write(name, bytes);

        const outcome r = run_vasket(dir, c.args);

        // One refused name is enough for status 1, even when another file of the same list was
        // added.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read("x.ssd"), image_with(c.after));
        EXPECT_EQ(dir.files(), c.left);
    }
}

// An existing file is always that file, so a new file named like a side or an
// image of one would hide it from every command: no output takes such a name.
TEST(ImageNames, NoNewFileTakesANameThatStandsForASideOrAnImage)
{
    // A one-chunk MMB table with image 1 formatted, and a file of its image.
    std::string mmb(8192, '\0');
    for (int i = 0; i < 511; ++i)
        mmb[16 * (i + 1) + 15] = '\xF0';
    mmb[32 + 15] = '\x0F';
    mmb += std::string(204800, '\0') + image_with({{'$', "ONE", 0, 0, "1"}});
    const std::string ssd = image_with({{'$', "GAME", 0, 0, "game"}});
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string out;
    } cases[] = {
        {{"-mget", "b.mmb", "1", "b.mmb:5"}, "", "Name b.mmb:5 would stand for an image of b.mmb: no file is made under it\n"},
        {{"-mget", "b.mmb", "1", "x.MMB:0007"}, "", "Name x.MMB:0007 would stand for an image of x.MMB: no file is made under it\n"},
        {{"-interss", "sd", "s.ssd", "s.ssd", "games.dsd:2"}, "",
         "Name games.dsd:2 would stand for a side of games.dsd: no file is made under it\n"},
        {{"-interss", "sd", "s.ssd", "s.ssd", "g.Dsd%:0"}, "", "Name g.Dsd%:0 would stand for a side of g.Dsd%: no file is made under it\n"},
        // A name typed at the name-clash question: the file is skipped.
        {{"-e", "s.ssd"}, "n\nb.mmb:5\n",
         "bestand s.$_GAME -> s.$_GAME:\n  overwrite/rename new file/rename existing file/skip?(o/n/e/s)new name?"
         "Name b.mmb:5 would stand for an image of b.mmb, skipping file\n"},
        {{"-e", "s.ssd"}, "e\ngames.DSD:2\n",
         "bestand s.$_GAME -> s.$_GAME:\n  overwrite/rename new file/rename existing file/skip?(o/n/e/s)new name?"
         "Name games.DSD:2 would stand for a side of games.DSD, skipping file\n"},
        // The folder of -ed, named by the base name of the image.
        {{"-ed", ".mmb:5.ssd"}, "", "Name .mmb:5 would stand for an image of .mmb: no file is made under it\n"},
        // The host names -y and -x make from a DFS name.
        {{"-y", "A"}, "", "Name a.mmb:5 would stand for an image of a.mmb, skipping file\n"},
        {{"-x", "D"}, "", "Name $.b.dsd:2 would stand for a side of $.b.dsd, skipping file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        scratch_dir dir;
        dir.write("b.mmb", mmb);
        dir.write("s.ssd", ssd);
        dir.write(".mmb:5.ssd", ssd);
        dir.write("s.$_GAME", "old");
        dir.write("A", "a");
        dir.write("A.inf", "$.a.mmb:5 0 0");
        dir.write("D", "d");
        dir.write("D.inf", "$.b.dsd:2 0 0");
        const std::vector<std::string> before = dir.files();

        const outcome r = run_vasket(dir, c.args, c.input);

        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        std::vector<std::string> after = dir.files();
        std::erase(after, "s.cat"); // the listing of -e, which stands for no image
        EXPECT_EQ(after, before);
        EXPECT_EQ(dir.read("b.mmb"), mmb);
        EXPECT_EQ(dir.read("s.$_GAME"), "old");
    }
}
