// BBC BASIC programs as BASIC stores them, and as text: the line walker, the
// coding of line numbers, LIST's text of a line, the tokeniser, and the text
// form of -bas2txt that -txt2bas reads back byte for byte. Pure functions on
// bytes; no file access.
//
// A program is a sequence of lines, each
//   offset  width  content
//   0       1      0x0D
//   1       2      the line number, high byte first (0-32767)
//   3       1      the line's length: these 4 bytes and the content
//   4       ...    the content, at most 251 bytes
// and ends with 0x0D 0xFF; bytes after that end mark are not part of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vasket::basic {

inline constexpr std::uint8_t line_start = 0x0D;
inline constexpr std::uint8_t end_mark = 0xFF;      // after line_start: the program ends
inline constexpr std::uint8_t coded_number = 0x8D;  // followed by 3 bytes: a line number
inline constexpr int max_line_number = 32767;
inline constexpr std::size_t max_content = 251;

struct program_line {
    int number = 0;
    std::vector<std::uint8_t> content;

    bool operator==(const program_line&) const = default;
};

// The lines of a program; nothing when the bytes do not have a program's shape
// (first byte not 0x0D, a length below 4 or running past the end, a line number
// above 32767, no end mark).
std::optional<std::vector<program_line>> read_program(std::span<const std::uint8_t> bytes);

// The bytes of a program holding `lines` in the order given, end mark included.
std::vector<std::uint8_t> write_program(const std::vector<program_line>& lines);

// A line number as BASIC codes it after GOTO and the like: the three bytes
// after 0x8D, each in 0x40-0x7F, so that none is a token or a line end.
std::array<std::uint8_t, 3> encode_line_number(int number);
// The number three coded bytes stand for (0-65535; any bytes give one).
int decode_line_number(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);

// The line as LIST (LISTO 0) prints it: the number right-aligned in 5
// characters, then the content: bytes between double quotes as they are, a
// coded line number in decimal, every other byte from 0x80 up as its keyword.
// No line end.
std::string listed_line(const program_line& line);

// The line as -bas2txt writes it: LIST's text where that reads back through
// tokenise_content() as the same bytes, and where it would not (a control byte,
// a byte above 126 in a string, a token after REM, a token without a keyword,
// letters the tokeniser would read as a keyword ...) each byte of the piece
// as the escape \xHH (two hexadecimal digits). No line end.
std::string text_line(const program_line& line);

// True when `text` has the escape \xHH at `at`; `byte` then receives it.
bool escape_at(std::string_view text, std::size_t at, std::uint8_t& byte);

// The content BBC BASIC's tokeniser makes of the text typed after a line's
// number (line-number coding on, at the start of a statement); the escape
// \xHH stands for the byte HH, wherever it is.
std::vector<std::uint8_t> tokenise_content(std::string_view text);

// One line of program text: blanks, a line number, the content as typed.
struct typed_line {
    enum class fault { none, blank, no_number, number_too_big, too_long };
    fault why = fault::none;
    program_line line;   // with fault::none; an empty content removes the line
    std::string digits;  // the line number as typed, for number_too_big and too_long
};
typed_line read_typed_line(std::string_view text);

// The lines of a text, split at CR, LF, CR LF and LF CR; a last line without a
// line end counts when it is not empty.
std::vector<std::string_view> text_lines(std::string_view text);

// A program from its text, as typing the lines in makes it: in number order,
// a repeated number replacing the earlier line, a bare number removing it.
// Blank lines are passed over. On the first line that cannot be taken, `bad`
// is set to its place in the text (from 1) and `why` to its fault.
struct program_text {
    std::vector<program_line> lines;
    std::size_t bad = 0;
    typed_line::fault why = typed_line::fault::none;
    std::string digits;
};
program_text read_program_text(std::string_view text);

} // namespace vasket::basic
