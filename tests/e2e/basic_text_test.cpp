// -list, -type and -dump on a .ssd, a side of a .dsd and an image of an MMB
// file; -bas2txt and -txt2bas on archive files, through the built binary. The
// programs are typed byte by byte from the format: 0x0D, the line number high
// byte first, the length of the whole line, the content; 0x0D 0xFF at the end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/image_builder.h"
#include "support/run_vasket.h"
#include "support/terminal_run.h"

using namespace std::string_literals;

namespace {

//   10 REM Demo
//   20 PRINT "<teletext red>Hi"
//   30 GOTO 20
const std::string program = "\x0D\x00\x0A\x0B \xF4 Demo"
                            "\x0D\x00\x14\x0C \xF1 \"\x81Hi\""
                            "\x0D\x00\x1E\x0B \xE5 \x8D\x54\x54\x40"
                            "\x0D\xFF"s;
const std::string listing = "   10 REM Demo\n   20 PRINT \"\x81Hi\"\n   30 GOTO 20\n";

// Slots from the last file given: $.TEXT is slot 0, B.DATA slot 1, $.PROG slot 2.
const std::vector<test_file> files = {
    {'$', "PROG", 0xFF1900, 0xFF8023, program},
    {'B', "DATA", 0, 0, "\x0D\x00\x0A\x40 not a program"s},
    {'$', "TEXT", 0, 0, "Line1\rLine2\n\rLine3\r\nLine4\nEnd"},
};
const std::string side = image_with(files, "BASIC");

// A one-chunk MMB file holding `image` as image 1, every other slot unformatted.
std::string mmb_holding(const std::string& image)
{
    std::string f(8192, '\0');
    for (int i = 0; i < 511; ++i)
        f[16 * (i + 1) + 15] = '\xF0';
    f[16 * 2 + 15] = '\x0F';
    f.resize(8192 + 204800, '\0');
    return f + image;
}

// The images every image command is tried on, each holding `side` where its name points.
struct placed {
    const char* file;
    const char* name;
    std::string bytes;
};
std::vector<placed> images()
{
    const std::string other = image_with({{'$', "PROG", 0, 0, "other side"}});
    return {{"p.ssd", "p.ssd", side},
            {"g.dsd", "g.dsd:2", interleave(other, side)},
            {"beeb.mmb", "beeb.mmb:1", mmb_holding(side)}};
}

// Runs `test` once per image of images(), each in a folder of its own holding it.
void on_every_image(const std::function<void(const scratch_dir&, const placed&)>& test)
{
    for (const placed& image : images()) {
        SCOPED_TRACE(image.name);
        scratch_dir dir;
        dir.write(image.file, image.bytes);
        test(dir, image);
    }
}

// The program as an archive file with its info file.
void write_program_archive(const scratch_dir& dir, const std::string& name, const std::string& bytes)
{
    dir.write(name, bytes);
    dir.write(name + ".inf", "$.PROG  FF1900 FF8023 Locked CRC=0000");
}

} // namespace

TEST(BasicList, ProgramsAsListPrintsThemOnEveryKindOfImage)
{
    on_every_image([](const scratch_dir& dir, const placed& image) {
        const outcome one = run_vasket(dir, {"-list", image.name, "PROG"});
        EXPECT_EQ(one.status, 0);
        EXPECT_EQ(one.out, listing);
        EXPECT_EQ(one.err, "");

        // A pattern, a file that is no program and a name of no file: each file
        // named, the rest of the list still done, status 1.
        const outcome several = run_vasket(dir, {"-list", image.name, "p*", "B.*", "GONE", "PROG"});
        EXPECT_EQ(several.status, 1);
        EXPECT_EQ(several.out, "File $.PROG\n" + listing +
                                   "File B.DATA is not a BASIC program\n"
                                   "No file $.GONE on the diskimage\n"
                                   "\nFile $.PROG\n" + listing);
        EXPECT_EQ(dir.read(image.file), image.bytes);
    });
}

TEST(BasicList, TypeEndsLinesAtEachBbcLineEndAndDumpShowsTheBytes)
{
    on_every_image([](const scratch_dir& dir, const placed& image) {
        const outcome typed = run_vasket(dir, {"-type", image.name, "TEXT"});
        EXPECT_EQ(typed.status, 0);
        EXPECT_EQ(typed.out, "Line1\nLine2\nLine3\nLine4\nEnd\n");

        const outcome dumped = run_vasket(dir, {"-dump", image.name, "B.DATA", "TEXT"});
        EXPECT_EQ(dumped.status, 0);
        EXPECT_EQ(dumped.out, "File B.DATA\n"
                              "00000000  0d 00 0a 40 20 6e 6f 74  20 61 20 70 72 6f 67 72  |...@ not a progr|\n"
                              "00000010  61 6d                                             |am|\n"
                              "00000012\n"
                              "\nFile $.TEXT\n"
                              "00000000  4c 69 6e 65 31 0d 4c 69  6e 65 32 0a 0d 4c 69 6e  |Line1.Line2..Lin|\n"
                              "00000010  65 33 0d 0a 4c 69 6e 65  34 0a 45 6e 64           |e3..Line4.End|\n"
                              "0000001d\n");
    });
}

TEST(BasicList, DumpShowsARunOfEqualLinesOnce)
{
    scratch_dir dir;
    dir.write("d.ssd", image_with({{'$', "ZEROS", 0, 0, std::string(48, 'A') + "Hi\x00\xFF"s + std::string(16, 'A')}}));
    const outcome r = run_vasket(dir, {"-dump", "d.ssd", "ZEROS"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "00000000  41 41 41 41 41 41 41 41  41 41 41 41 41 41 41 41  |AAAAAAAAAAAAAAAA|\n"
                     "*\n"
                     "00000030  48 69 00 ff 41 41 41 41  41 41 41 41 41 41 41 41  |Hi..AAAAAAAAAAAA|\n"
                     "00000040  41 41 41 41                                       |AAAA|\n"
                     "00000044\n");
}

TEST(BasicList, ControlBytesAreShownAsQuestionMarksOnATerminalOnly)
{
    scratch_dir dir;
    // A line end inside a program's line is one of its bytes, not the end of the line.
    const std::string line_end_inside = "\x0D\x00\x0A\x14 \xF1 \"A\n   20 B\rC\"\x0D\xFF"s;
    dir.write("p.ssd", image_with({{'$', "PROG", 0, 0, program},
                                   {'$', "T", 0, 0, "A\x1B[31mB\x9B" "1\tC\r"},
                                   {'$', "LF", 0, 0, line_end_inside}}));

    EXPECT_EQ(run_vasket(dir, {"-type", "p.ssd", "T"}).out, "A\x1B[31mB\x9B" "1\tC\n");
    const outcome typed = run_vasket_on_terminal(dir, {"-type", "p.ssd", "T"});
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(typed.out, "A?[31mB?1?C\r\n");
    const outcome listed = run_vasket_on_terminal(dir, {"-list", "p.ssd", "PROG"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "   10 REM Demo\r\n   20 PRINT \"?Hi\"\r\n   30 GOTO 20\r\n");
    EXPECT_EQ(run_vasket_on_terminal(dir, {"-list", "p.ssd", "LF"}).out, "   10 PRINT \"A?   20 B?C\"\r\n");
    EXPECT_EQ(run_vasket(dir, {"-list", "p.ssd", "LF"}).out, "   10 PRINT \"A\n   20 B\rC\"\n");
}

TEST(BasicList, MissingArgumentsGiveTheUsageBeforeAnyQuestion)
{
    scratch_dir dir;
    dir.write("p.ssd", side);
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"-list", "p.ssd"}, "Usage: vasket -list IMAGE DFSNAME...\n"},
        {{"-type", "p.ssd"}, "Usage: vasket -type IMAGE DFSNAME...\n"},
        {{"-dump", "p.ssd"}, "Usage: vasket -dump IMAGE DFSNAME...\n"},
        {{"-list"}, "Usage: vasket -list IMAGE DFSNAME...\n"},
        {{"-bas2txt"}, "No archive file list given\n"},
        {{"-txt2bas"}, "Usage: vasket -txt2bas TEXT...\n"},
        {{"-list", "gone.ssd", "PROG"}, "File gone.ssd cannot be opened\n\n"},
        {{"-list", "p.ssd:2", "PROG"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + std::to_string(c.args.size()));
        const outcome r = run_vasket(dir, c.args);
        EXPECT_EQ(r.status, 1);
        if (!c.out.empty()) {
            EXPECT_EQ(r.out, c.out);
        }
    }
}

TEST(BasicText, Bas2txtWritesTheTextBesideTheArchiveFile)
{
    scratch_dir dir;
    write_program_archive(dir, "PROG", program);
    dir.write("NOTES", "Some notes\n");
    const outcome r = run_vasket(dir, {"-bas2txt", "PROG", "NOTES", "PROG.inf", "GONE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File NOTES is not a BASIC program\nArchive file GONE cannot be opened\n");
    EXPECT_EQ(dir.read("PROG.bas"), "   10 REM Demo\n   20 PRINT \"\\x81Hi\"\n   30 GOTO 20\n");
    EXPECT_FALSE(dir.exists("NOTES.bas"));
    EXPECT_FALSE(dir.exists("GONE.bas"));
}

TEST(BasicText, ATakenTextNameIsTheNameClashQuestion)
{
    const std::string question = "bestand PROG -> PROG.bas:\n"
                                 "  overwrite/rename new file/rename existing file/skip?(o/n/e/s)";
    const std::string text = "   10 REM Demo\n   20 PRINT \"\\x81Hi\"\n   30 GOTO 20\n";
    const struct {
        std::string input;
        int status;
        std::string out;
        std::vector<std::pair<std::string, std::string>> files; // name and bytes afterwards
    } cases[] = {
        {"o\n", 0, question, {{"PROG.bas", text}}},
        {"s\n", 0, question, {{"PROG.bas", "old"}}},
        {"n\nNEW.bas\n", 0, question + "new name?", {{"PROG.bas", "old"}, {"NEW.bas", text}}},
        {"e\nOLD.bas\n", 0, question + "new name?", {{"PROG.bas", text}, {"OLD.bas", "old"}}},
        {"e\nPROG\n", 1, question + "new name?File PROG already exists, skipping file PROG\n", {{"PROG.bas", "old"}}},
        {"", 1, question + "\nno answer: standard input has ended\n", {{"PROG.bas", "old"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        scratch_dir dir;
        write_program_archive(dir, "PROG", program);
        dir.write("PROG.bas", "old");
        const outcome r = run_vasket(dir, {"-bas2txt", "PROG"}, c.input);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
        for (const auto& [name, bytes] : c.files)
            EXPECT_EQ(dir.read(name), bytes) << name;
        EXPECT_EQ(dir.read("PROG"), program);
    }
}

// Extracted, turned to text, edited, turned back and put on the image: the
// program keeps its DFS name, addresses and locked flag, with a new CRC.
TEST(BasicText, AProgramGoesToTextAndBackOntoTheImage)
{
    scratch_dir dir;
    dir.write("p.ssd", side);
    ASSERT_EQ(run_vasket(dir, {"-es", "p.ssd", "PROG"}).status, 0);
    ASSERT_EQ(run_vasket(dir, {"-bas2txt", "$_PROG"}).status, 0);
    std::string text = dir.read("$_PROG.bas");
    text.replace(text.find("GOTO 20"), 7, "GOTO 10");
    dir.write("$_PROG.bas", text + "   40 END\n");

    const outcome r = run_vasket(dir, {"-txt2bas", "$_PROG.bas"}, "o\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "bestand $_PROG.bas -> $_PROG:\n  overwrite/rename new file/rename existing file/skip?(o/n/e/s)");
    const std::string edited = "\x0D\x00\x0A\x0B \xF4 Demo"
                               "\x0D\x00\x14\x0C \xF1 \"\x81Hi\""
                               "\x0D\x00\x1E\x0B \xE5 \x8D\x54\x4A\x40"
                               "\x0D\x00\x28\x06 \xE0"
                               "\x0D\xFF"s;
    EXPECT_EQ(dir.read("$_PROG"), edited);
    const std::string info = dir.read("$_PROG.inf");
    EXPECT_EQ(info.substr(0, 28), "$.PROG    FF1900 FF8023 CRC=");
    EXPECT_EQ(run_vasket(dir, {"-icrc", "$_PROG"}).out, "bestand $_PROG    ($.PROG   ) CRC in orde\n");

    ASSERT_EQ(run_vasket(dir, {"-d", "p.ssd", "PROG"}).status, 0);
    ASSERT_EQ(run_vasket(dir, {"-a", "p.ssd", "$_PROG"}).status, 0);
    EXPECT_EQ(run_vasket(dir, {"-list", "p.ssd", "PROG"}).out,
              "   10 REM Demo\n   20 PRINT \"\x81Hi\"\n   30 GOTO 10\n   40 END\n");
    EXPECT_NE(run_vasket(dir, {"-c", "p.ssd"}).out.find("$.PROG    FF1900 FF8023     2A"), std::string::npos);
}

TEST(BasicText, ANewTextGetsAnInfoFileOfItsOwn)
{
    scratch_dir dir;
    dir.write("game.bas", "10 PRINT \"GAME\"\r\n20 GOTO 10\r\n");
    dir.write("B.TOOL.TXT", "  10 P.\"T\"\n");
    const outcome r = run_vasket(dir, {"-txt2bas", "game.bas", "B.TOOL.TXT"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("game"), "\x0D\x00\x0A\x0D \xF1 \"GAME\"\x0D\x00\x14\x0B \xE5 \x8D\x54\x4A\x40\x0D\xFF"s);
    EXPECT_EQ(dir.read("game.inf").substr(0, 27), "$.game    FFFF1900 FFFF8023");
    EXPECT_EQ(dir.read("B.TOOL"), "\x0D\x00\x0A\x09 \xF1\"T\"\x0D\xFF"s);
    EXPECT_EQ(dir.read("B.TOOL.inf").substr(0, 27), "B.TOOL    FFFF1900 FFFF8023");
    EXPECT_EQ(run_vasket(dir, {"-icrc", "game", "B.TOOL"}).out,
              "bestand game      ($.game   ) CRC in orde\nbestand B.TOOL    (B.TOOL   ) CRC in orde\n");

    ASSERT_EQ(run_vasket(dir, {"-a", "new.ssd", "game"}).status, 0);
    EXPECT_NE(run_vasket(dir, {"-c", "new.ssd"}).out.find("$.game    FF1900 FF8023     1A"), std::string::npos);
}

TEST(BasicText, ATextThatCannotBeTakenWholeWritesNothing)
{
    const struct {
        std::string name;
        std::string text;
        std::string out;
    } cases[] = {
        {"a.bas", "10 X=1\nPRINT\n", "Text file a.bas line 2: no line number, skipping file\n"},
        {"a.bas", "10 X=1\n40000 X=2\n", "Text file a.bas line 2: line number 40000 is above 32767, skipping file\n"},
        {"a.bas", "7 REM" + std::string(250, 'A'),
         "Text file a.bas line 1: line 7 is longer than 251 bytes, skipping file\n"},
        {"a.doc", "10 X=1\n", "Text file a.doc is not NAME.bas or NAME.txt, skipping file\n"},
        {".bas", "10 X=1\n", "Text file .bas is not NAME.bas or NAME.txt, skipping file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        scratch_dir dir;
        dir.write(c.name, c.text);
        dir.write("good.txt", "10 END\n");
        const outcome r = run_vasket(dir, {"-txt2bas", c.name, "gone.bas", "good.txt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out + "Text file gone.bas cannot be opened, skipping file\n");
        EXPECT_EQ(dir.files(), (std::vector<std::string>{c.name, "good", "good.inf", "good.txt"}));
    }
}

// A program named g.dsd:2 beside g.dsd would stand in for its side wherever
// that name is given: it is not made.
TEST(BasicText, NoProgramIsNamedLikeASideOfAnImage)
{
    scratch_dir dir;
    dir.write("g.dsd", interleave(side, side));
    dir.write("g.dsd:2.bas", "10 END\n");
    const outcome r = run_vasket(dir, {"-txt2bas", "g.dsd:2.bas"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Name g.dsd:2 would stand for a side of g.dsd, skipping file\n");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"g.dsd", "g.dsd:2.bas"}));
}

// Bytes that LIST cannot show as themselves come back through the escapes.
TEST(BasicText, EveryByteOfAProgramComesBackThroughItsText)
{
    const std::string awkward = "\x0D\x00\x00\x08\xF4 \xF1\x07"         // a token and a control byte after REM
                                "\x0D\x00\x01\x09\xCE\x8D\x00\x00\x00" // no keyword; not BASIC's coding
                                "\x0D\x00\x02\x0D\xE5 10:\\x41"         // digits BASIC would code; the escape
                                "\x0D\x00\x03\x09PRINT"                  // letters BASIC would read as PRINT
                                "\x0D\x7F\xFF\x07\x8F=\x0D"              // PTR's other token; a CR in the line
                                "\x0D\xFF"s;
    scratch_dir dir;
    write_program_archive(dir, "AWK", awkward);
    ASSERT_EQ(run_vasket(dir, {"-bas2txt", "AWK"}).status, 0);
    const std::string text = dir.read("AWK.bas");
    EXPECT_EQ(text, "    0REM \\xF1\\x07\n"
                    "    1\\xCE\\x8D\\x00\\x00\\x00\n"
                    "    2GOTO \\x310:\\x5Cx41\n"
                    "    3\\x50RINT\n"
                    "32767\\x8F=\\x0D\n");
    const outcome back = run_vasket(dir, {"-txt2bas", "AWK.bas"}, "o\n");
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(dir.read("AWK"), awkward);
    // The info file's name, addresses and locked flag stay; the CRC is new.
    EXPECT_EQ(dir.read("AWK.inf").substr(0, 35), "$.PROG    FF1900 FF8023 Locked CRC=");
    EXPECT_EQ(run_vasket(dir, {"-icrc", "AWK"}).out, "bestand AWK       ($.PROG   ) CRC in orde\n");
}
