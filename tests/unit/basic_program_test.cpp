// BBC BASIC programs: the tokeniser and LIST line by line against bytes typed
// from the format, the text form of -bas2txt read back, the line walker and
// the reading of program texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "basic/keywords.h"
#include "basic/program.h"

namespace {

using namespace std::string_literals;
using bytes = std::vector<std::uint8_t>;
namespace basic = vasket::basic;

bytes b(const std::string& s)
{
    return bytes(s.begin(), s.end());
}

std::string hex(const bytes& v)
{
    std::string out;
    for (const std::uint8_t c : v) {
        constexpr char digits[] = "0123456789ABCDEF";
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

// Coded line numbers, typed from the coding: 0x8D, then
// ((lo & C0) >> 2 | (hi & C0) >> 4) ^ 54, (lo & 3F) | 40, (hi & 3F) | 40.
const std::string n0 = "\x8D\x54\x40\x40";
const std::string n1 = "\x8D\x54\x41\x40";
const std::string n9 = "\x8D\x54\x49\x40";
const std::string n10 = "\x8D\x54\x4A\x40";
const std::string n20 = "\x8D\x54\x54\x40";
const std::string n255 = "\x8D\x64\x7F\x40";
const std::string n256 = "\x8D\x54\x40\x41";
const std::string n32767 = "\x8D\x60\x7F\x7F";

} // namespace

TEST(BasicLineNumbers, CodedAsBasicCodesThem)
{
    const struct {
        int number;
        std::string coded;
    } cases[] = {{0, n0}, {1, n1}, {10, n10}, {255, n255}, {256, n256}, {32767, n32767},
                 {100, "\x8D\x44\x64\x40"}, {16384, "\x8D\x50\x40\x40"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const auto coded = basic::encode_line_number(c.number);
        EXPECT_EQ(hex(bytes(coded.begin(), coded.end())), hex(b(c.coded.substr(1))));
        EXPECT_EQ(basic::decode_line_number(coded[0], coded[1], coded[2]), c.number);
    }
}

// Each line as typed after its number, and the content BASIC stores for it.
TEST(BasicTokeniser, LinesGiveTheBytesBasicStores)
{
    const struct {
        std::string typed;
        std::string stored;
    } cases[] = {
        {" PRINT \"HELLO\"", " \xF1 \"HELLO\""},
        // keywords run into names; conditional keywords followed by a name character stay letters
        {"PRINTA", "\xF1" "A"},
        {"TOP", "\xB8P"},
        {"FORI=1TO9", "\xE3I=1\xB8" "9"},
        {"END1", "END1"},
        {"ENDPROCX", "ENDPROCX"},
        {"X=PI2+CLS2+FALSE1+NEW_X", "X=PI2+CLS2+FALSE1+NEW_X"},
        {"X$=TIME$", "X$=\x91$"},
        {"X=BGET#1", "X=\x9A#1"},
        {"APRINT=1", "APRINT=1"},
        {"print", "print"},
        {"END", "\xE0"},
        {"ENDPROC", "\xE1"},
        // line numbers after the keywords that take one, and in lists
        {" GOTO 0", " \xE5 " + n0},
        {"GOSUB 1", "\xE4 " + n1},
        {"RESTORE 255", "\xF7 " + n255},
        {"IF X THEN 256 ELSE 32767", "\xE7 X \x8C " + n256 + " \x8B " + n32767},
        {"ON X GOSUB 0,1,255,256,32767 ELSE 1",
         "\xEE X \xE4 " + n0 + "," + n1 + "," + n255 + "," + n256 + "," + n32767 + " \x8B " + n1},
        {"ON X GOTO 10,\"A\",&FF,20", "\xEE X \xE5 " + n10 + ",\"A\",&FF," + n20},
        {" 20", " " + n20},
        {" TO9", " \xB8" + n9},
        {"GOTO 10.5", "\xE5 " + n10 + ".5"},
        {"GOTO 40000", "\xE5 40000"},
        {"GOTO 0010", "\xE5 " + n10},
        {"GOTO X+10", "\xE5 X+10"},
        {"GOTO 10:20", "\xE5 " + n10 + ":20"},
        {"PRINT 10", "\xF1 10"},
        {"X=1 AND 10", "X=1 \x80 10"},
        {"GOTO 10 AND 20", "\xE5 " + n10 + " \x80 " + n20},
        {"LIST 10,20", "\xC9 " + n10 + "," + n20},
        // strings holding keywords and quotes
        {"PRINT \"PRINT\"\"GOTO 10\"", "\xF1 \"PRINT\"\"GOTO 10\""},
        {"PRINT \"AND", "\xF1 \"AND"},
        {"PRINT\"\xE9\x81X\"", "\xF1\"\xE9\x81X\""},
        // REM and DATA keep the rest of the line
        {"REM PRINT GOTO 10 \"", "\xF4 PRINT GOTO 10 \""},
        {"DATA 1,PRINT,\"X\"", "\xDC 1,PRINT,\"X\""},
        {"X=1:REMARK", "X=1:\xF4" "ARK"},
        // * commands at the start of a statement only
        {"*FX 0", "*FX 0"},
        {"X=1: *FX 0 AND", "X=1: *FX 0 AND"},
        {"IF A THEN *DRIVE 1", "\xE7 A \x8C *DRIVE 1"},
        {"ON ERROR *FX0", "\xEE \x85 *FX0"},
        {"A=B*C AND D", "A=B*C \x80 D"},
        {"REPEAT *FX0", "\xF5 *FX0"},
        // names after FN and PROC stay letters
        {"PROCPRINT", "\xF2PRINT"},
        {"DEF FNEND=1", "\xDD \xA4" "END=1"},
        {"PROCEND(TO)", "\xF2" "END(\xB8)"},
        {"X=FN(1)", "X=\xA4(1)"},
        // & takes the digits and capitals A-F only
        {"X=&DEFAND", "X=&DEFAND"},
        {"X=&DEF AND B", "X=&DEF \x80 B"},
        {"X=&fe", "X=&fe"},
        {"GOTO &10", "\xE5 &10"},
        // abbreviations: the first keyword in the table's order
        {"P.\"HI\"", "\xF1\"HI\""},
        {"REP.:U.A", "\xF5:\xFD" "A"},
        {"E.", "\xE1"},
        {"A.B", "\x80" "B"},
        {"CL.", "\xD8"},
        {"TI.=0", "\xD1=0"},
        {"X=PT.#1", "X=\x8F#1"},
        {"PRO.NAME", "\xF2NAME"},
        {"O.", "\xCB"},
        {"D.1,2", "\xDC" "1,2"},
        // the pseudo-variables' two tokens
        {"PAGE=&1900", "\xD0=&1900"},
        {"P%=PAGE", "P%=\x90"},
        {"REPEAT PAGE=PAGE+1", "\xF5 \xD0=\x90+1"},
        {"ON ERROR PAGE=&1900", "\xEE \x85 \xD0=&1900"},
        {"LET HIMEM=LOMEM", "\xE9 \xD3=\x92"},
        {"X=1:PTR#1=TIME", "X=1:\xCF#1=\x91"},
        {"IF X THEN TIME=0 ELSE LOMEM=1", "\xE7 X \x8C \xD1=0 \x8B \xD2=1"},
        {"PRINT PAGE", "\xF1 \x90"},
        // escapes stand for their byte anywhere
        {"PRINT \"\\x81RED\\x9d\"", "\xF1 \"\x81RED\x9D\""},
        {"REM \\xF1", "\xF4 \xF1"},
        {"\\xE01", "\xE0" "1"},
        {"\\x", "\\x"},
        {"\\xG1", "\\xG1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(hex(basic::tokenise_content(c.typed)), hex(b(c.stored)));
    }
}

// Each keyword that takes a line number, with the line numbers at the edges of
// the two bytes, both ways.
TEST(BasicTokeniser, LineNumbersAfterEveryKeywordThatTakesOne)
{
    const struct {
        std::string word;
        std::string token;
    } keywords[] = {{"GOTO", "\xE5"}, {"GOSUB", "\xE4"}, {"RESTORE", "\xF7"}, {"THEN", "\x8C"}, {"ELSE", "\x8B"},
                    {"TRACE", "\xFC"}, {"AUTO", "\xC6"}, {"DELETE", "\xC7"}, {"LIST", "\xC9"}, {"RENUMBER", "\xCC"}};
    const struct {
        std::string digits;
        std::string coded;
    } numbers[] = {{"0", n0}, {"1", n1}, {"255", n255}, {"256", n256}, {"32767", n32767}};
    for (const auto& k : keywords) {
        for (const auto& n : numbers) {
            const std::string typed = k.word + " " + n.digits;
            SCOPED_TRACE(typed);
            EXPECT_EQ(hex(basic::tokenise_content(typed)), hex(b(k.token + " " + n.coded)));
            EXPECT_EQ(basic::listed_line({1, b(k.token + " " + n.coded)}), "    1" + typed);
            EXPECT_EQ(basic::text_line({1, b(k.token + " " + n.coded)}), "    1" + typed);
        }
    }
}

// Every keyword is found by its word and listed by it; the pseudo-variables
// take their start-of-statement token at the line's start.
TEST(BasicTokeniser, EveryKeywordBothWays)
{
    for (std::size_t n = 0; n < basic::keywords.size(); ++n) {
        const basic::keyword& k = basic::keywords[n];
        SCOPED_TRACE(std::string(k.word));
        if (n < basic::searched_keywords) {
            const bool pseudo = (k.flags & basic::flag::pseudo) != 0;
            EXPECT_EQ(hex(basic::tokenise_content(k.word)), hex({std::uint8_t(k.token + (pseudo ? 0x40 : 0))}));
            EXPECT_EQ(hex(basic::tokenise_content("X=" + std::string(k.word) + ":")).substr(6, 3),
                      hex({k.token}));
        }
        EXPECT_EQ(basic::keyword_of(k.token), k.word);
    }
    int with_keyword = 0;
    for (int t = 0x80; t <= 0xFF; ++t)
        with_keyword += basic::keyword_of(static_cast<std::uint8_t>(t)).empty() ? 0 : 1;
    EXPECT_EQ(with_keyword, 126);
    EXPECT_EQ(basic::keyword_of(0x8D), "");
    EXPECT_EQ(basic::keyword_of(0xCE), "");
    EXPECT_EQ(basic::keyword_of('A'), "");
}

TEST(BasicList, LinesAsListPrintsThem)
{
    const struct {
        int number;
        std::string stored;
        std::string listed;
    } cases[] = {
        {10, " \xF1 \"HELLO\"", "   10 PRINT \"HELLO\""},
        {0, "\xE5" + n32767, "    0GOTO32767"},
        {32767, "", "32767"},
        {100, " \xE7 X \x8C " + n256 + " \x8B " + n1, "  100 IF X THEN 256 ELSE 1"},
        {5, "\xF4 \xF1 \"\xF1\" \xF1", "    5REM PRINT \"\xF1\" PRINT"},
        {6, "\xD0=\x90:\xCF=\x8F", "    6PAGE=PAGE:PTR=PTR"},
        {7, "\xCE\x07" "A", "    7\x07" "A"},
        {8, "\"" + n10 + "\"" + n10, "    8\"" + n10 + "\"10"},
        {9, "\x8D\x54", "    9\x54"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed);
        EXPECT_EQ(basic::listed_line({c.number, b(c.stored)}), c.listed);
    }
}

// The text of -bas2txt: LIST's text where it reads back, escapes where not;
// every case read back gives the stored bytes.
TEST(BasicText, EscapesWhatWouldNotComeBackAsItself)
{
    const struct {
        std::string stored;
        std::string text;
    } cases[] = {
        {" \xF1 \"HELLO\"", "   10 PRINT \"HELLO\""},
        {" \xE7 X \x8C " + n256 + " \x8B " + n1, "   10 IF X THEN 256 ELSE 1"},
        {"\xF4 \xF1", "   10REM \\xF1"},
        {"\xF1 \"\x81RED\x7F\"", "   10PRINT \"\\x81RED\\x7F\""},
        {"\xCE", "   10\\xCE"},
        {"X=\x07", "   10X=\\x07"},
        {"\xE0" "1", "   10\\xE01"},           // a token BASIC would read as a name
        {"PRINT", "   10\\x50RINT"},            // letters BASIC would read as a token
        {"\"\\x41\"", "   10\"\\x5Cx41\""},     // the escape's own form
        {"\"\\a\"", "   10\"\\a\""},
        {"\x8D\x00\x00\x00"s, "   10\\x8D\\x00\\x00\\x00"},  // not BASIC's coding of a number
        {"\xE5 10", "   10GOTO \\x310"},        // digits where BASIC would code a line number
        {"\x8F=1", "   10\\x8F=1"},             // PTR's other token
        {"\xDC \x8C", "   10DATA \\x8C"},
        {"*FX \xF1", "   10*FX \\xF1"},
        {" \x8D\x54", "   10 \\x8DT"},
        {"5", "   10\\x35"},                  // a digit would join the line number
        {n20 + " X", "   10\\x8D\\x54\\x54\\x40 X"},
        {"", "   10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const basic::program_line line{10, b(c.stored)};
        const std::string text = basic::text_line(line);
        EXPECT_EQ(text, c.text);
        const basic::typed_line back = basic::read_typed_line(text);
        EXPECT_EQ(back.line.number, 10);
        EXPECT_EQ(hex(back.line.content), hex(line.content));
    }
}

TEST(BasicProgram, TheLineWalkerTakesOnlyAProgramsShape)
{
    const std::string two_lines = "\x0D\x00\x0A\x07\xF1 A\x0D\x7F\xFF\x04\x0D\xFF"s;
    const auto lines = basic::read_program(b(two_lines));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ((*lines)[0], (basic::program_line{10, b("\xF1 A")}));
    EXPECT_EQ((*lines)[1], (basic::program_line{32767, {}}));
    EXPECT_EQ(hex(basic::write_program(*lines)), hex(b(two_lines)));

    const auto trailing = basic::read_program(b(two_lines + "junk"));
    ASSERT_TRUE(trailing);
    EXPECT_EQ(*trailing, *lines);
    const auto empty = basic::read_program(b("\x0D\xFF"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    const std::string not_programs[] = {
        "",
        "\x0D",
        "\xFF",
        "A\x0D\xFF",
        "\x0D\x00\x0A\x03\x0D\xFF"s,       // a length below 4
        "\x0D\x00\x0A\x09\xF1 A\x0D\xFF"s, // running past the end
        "\x0D\x00\x0A\x07\xF1 A"s,         // no end mark
        "\x0D\x00\x0A\x07\xF1 A\x0D"s,
        "\x0D\x00\x0A\x07\xF1 AX\xFF"s,    // the next line does not start with 0x0D
        "\x0D\x80\x00\x04\x0D\xFF"s,       // a line number above 32767
    };
    for (const std::string& s : not_programs) {
        SCOPED_TRACE(hex(b(s)));
        EXPECT_FALSE(basic::read_program(b(s)));
    }
}

TEST(BasicText, LinesEndAtCrLfCrLfAndLfCr)
{
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\rb\n\r", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\r\rb", {"a", "", "b"}},
        {"", {}},
        {"\n", {""}},
        {"last", {"last"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(b(c.text)));
        const auto lines = basic::text_lines(c.text);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.lines);
    }
}

TEST(BasicText, AProgramTextIsTakenAsTypingItInWould)
{
    const basic::program_text p =
        basic::read_program_text("  20 PRINT\n\n10 X=1\r\n30 GOTO 20\n  \n20 PRINT \"A\"\n30\n5REM\n");
    EXPECT_EQ(p.bad, 0u);
    const std::vector<basic::program_line> expected = {
        {5, b("\xF4")}, {10, b(" X=1")}, {20, b(" \xF1 \"A\"")}};
    EXPECT_EQ(p.lines, expected);

    const struct {
        std::string text;
        std::size_t bad;
        basic::typed_line::fault why;
        std::string digits;
    } faults[] = {
        {"10 X=1\nPRINT\n", 2, basic::typed_line::fault::no_number, ""},
        {"10 X=1\n\n-5 X\n", 3, basic::typed_line::fault::no_number, ""},
        {"32768 X=1\n", 1, basic::typed_line::fault::number_too_big, "32768"},
        {"099999999999999999999 X\n", 1, basic::typed_line::fault::number_too_big, "099999999999999999999"},
        {"1 X\n7 REM" + std::string(250, 'A') + "\n", 2, basic::typed_line::fault::too_long, "7"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.text);
        const basic::program_text bad = basic::read_program_text(f.text);
        EXPECT_EQ(bad.bad, f.bad);
        EXPECT_EQ(bad.why, f.why);
        EXPECT_EQ(bad.digits, f.digits);
    }
    // 251 bytes of content is the most a line holds.
    const basic::program_text longest = basic::read_program_text("7 REM" + std::string(249, 'A'));
    ASSERT_EQ(longest.lines.size(), 1u);
    EXPECT_EQ(longest.lines[0].content.size(), 251u);
}

// Programs made line by line, written as text and read back, give their bytes.
TEST(BasicText, ProgramsComeBackThroughTheirText)
{
    const std::vector<basic::program_line> programs[] = {
        {{10, b(" \xF4 Bouncing ball")},
         {20, b(" \xEB 7:\xD0=&1900")},
         {30, b(" \xE3 I%=1 \xB8 10:\xF1 \"\x81" "Line \";I%:\xED")},
         {40, b(" \xE7 X \x8C " + n10 + " \x8B \xE5 " + n255)},
         {50, b(" \xDC 1,2,\xF1,\"\x9D\"")},
         {60, b(" *FX 200,\xF1")},
         {32767, b(" \xE0")}},
        {{0, b("\x8D\x00\x00\x00\xCE\x0D\x0A"s)}, {1, b("\\x41\\")}, {2, b("PRINTEND1")}},
    };
    for (const auto& program : programs) {
        std::string text;
        for (const basic::program_line& line : program)
            text += basic::text_line(line) + "\n";
        SCOPED_TRACE(text);
        const basic::program_text back = basic::read_program_text(text);
        EXPECT_EQ(back.bad, 0u);
        EXPECT_EQ(hex(basic::write_program(back.lines)), hex(basic::write_program(program)));
    }
}
