// The keywords of BBC BASIC II: each word, its one-byte token and what the
// tokeniser does around it, in the order the tokeniser tries them. That order
// decides abbreviations: "A." is the first keyword beginning with A, AND.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vasket::basic {

// What the tokeniser does around a keyword; a keyword may have several.
namespace flag {
inline constexpr unsigned none = 0;
inline constexpr unsigned conditional = 1;  // letters when a name character follows (END1, PI2)
inline constexpr unsigned middle = 2;       // after it: the middle of a statement
inline constexpr unsigned start = 4;        // after it: the start of a statement
inline constexpr unsigned fn_proc = 8;      // the name after it stays letters
inline constexpr unsigned line_number = 16; // a line number after it is coded
inline constexpr unsigned rest = 32;        // the rest of the line stays as typed (REM, DATA)
inline constexpr unsigned pseudo = 64;      // at the start of a statement its token is 0x40 higher
} // namespace flag

struct keyword {
    std::string_view word;
    std::uint8_t token;
    unsigned flags;
};

// The whole table in the tokeniser's order. The last five rows are the
// start-of-statement forms of PTR, PAGE, TIME, LOMEM and HIMEM (PAGE=&1900),
// never searched for: the tokeniser finds the earlier row and adds 0x40.
inline constexpr std::array<keyword, 126> keywords{{
    {"AND", 0x80, flag::none},
    {"ABS", 0x94, flag::none},
    {"ACS", 0x95, flag::none},
    {"ADVAL", 0x96, flag::none},
    {"ASC", 0x97, flag::none},
    {"ASN", 0x98, flag::none},
    {"ATN", 0x99, flag::none},
    {"AUTO", 0xC6, flag::line_number},
    {"BGET", 0x9A, flag::conditional},
    {"BPUT", 0xD5, flag::conditional | flag::middle},
    {"COLOUR", 0xFB, flag::middle},
    {"CALL", 0xD6, flag::middle},
    {"CHAIN", 0xD7, flag::middle},
    {"CHR$", 0xBD, flag::none},
    {"CLEAR", 0xD8, flag::conditional},
    {"CLOSE", 0xD9, flag::conditional | flag::middle},
    {"CLG", 0xDA, flag::conditional},
    {"CLS", 0xDB, flag::conditional},
    {"COS", 0x9B, flag::none},
    {"COUNT", 0x9C, flag::conditional},
    {"DATA", 0xDC, flag::rest},
    {"DEG", 0x9D, flag::none},
    {"DEF", 0xDD, flag::none},
    {"DELETE", 0xC7, flag::line_number},
    {"DIV", 0x81, flag::none},
    {"DIM", 0xDE, flag::middle},
    {"DRAW", 0xDF, flag::middle},
    {"ENDPROC", 0xE1, flag::conditional},
    {"END", 0xE0, flag::conditional},
    {"ENVELOPE", 0xE2, flag::middle},
    {"ELSE", 0x8B, flag::start | flag::line_number},
    {"EVAL", 0xA0, flag::none},
    {"ERL", 0x9E, flag::conditional},
    {"ERROR", 0x85, flag::start},
    {"EOF", 0xC5, flag::conditional},
    {"EOR", 0x82, flag::none},
    {"ERR", 0x9F, flag::conditional},
    {"EXP", 0xA1, flag::none},
    {"EXT", 0xA2, flag::conditional},
    {"FOR", 0xE3, flag::middle},
    {"FALSE", 0xA3, flag::conditional},
    {"FN", 0xA4, flag::fn_proc},
    {"GOTO", 0xE5, flag::middle | flag::line_number},
    {"GET$", 0xBE, flag::none},
    {"GET", 0xA5, flag::none},
    {"GOSUB", 0xE4, flag::middle | flag::line_number},
    {"GCOL", 0xE6, flag::middle},
    {"HIMEM", 0x93, flag::conditional | flag::middle | flag::pseudo},
    {"INPUT", 0xE8, flag::middle},
    {"IF", 0xE7, flag::middle},
    {"INKEY$", 0xBF, flag::none},
    {"INKEY", 0xA6, flag::none},
    {"INT", 0xA8, flag::none},
    {"INSTR(", 0xA7, flag::none},
    {"LIST", 0xC9, flag::line_number},
    {"LINE", 0x86, flag::none},
    {"LOAD", 0xC8, flag::middle},
    {"LOMEM", 0x92, flag::conditional | flag::middle | flag::pseudo},
    {"LOCAL", 0xEA, flag::middle},
    {"LEFT$(", 0xC0, flag::none},
    {"LEN", 0xA9, flag::none},
    {"LET", 0xE9, flag::start},
    {"LOG", 0xAB, flag::none},
    {"LN", 0xAA, flag::none},
    {"MID$(", 0xC1, flag::none},
    {"MODE", 0xEB, flag::middle},
    {"MOD", 0x83, flag::none},
    {"MOVE", 0xEC, flag::middle},
    {"NEXT", 0xED, flag::middle},
    {"NEW", 0xCA, flag::conditional},
    {"NOT", 0xAC, flag::none},
    {"OLD", 0xCB, flag::conditional},
    {"ON", 0xEE, flag::middle},
    {"OFF", 0x87, flag::none},
    {"OR", 0x84, flag::none},
    {"OPENIN", 0x8E, flag::none},
    {"OPENOUT", 0xAE, flag::none},
    {"OPENUP", 0xAD, flag::none},
    {"OSCLI", 0xFF, flag::middle},
    {"PRINT", 0xF1, flag::middle},
    {"PAGE", 0x90, flag::conditional | flag::middle | flag::pseudo},
    {"PTR", 0x8F, flag::conditional | flag::middle | flag::pseudo},
    {"PI", 0xAF, flag::conditional},
    {"PLOT", 0xF0, flag::middle},
    {"POINT(", 0xB0, flag::none},
    {"PROC", 0xF2, flag::middle | flag::fn_proc},
    {"POS", 0xB1, flag::conditional},
    {"RETURN", 0xF8, flag::conditional},
    {"REPEAT", 0xF5, flag::none},
    {"REPORT", 0xF6, flag::conditional},
    {"READ", 0xF3, flag::middle},
    {"REM", 0xF4, flag::rest},
    {"RUN", 0xF9, flag::conditional},
    {"RAD", 0xB2, flag::none},
    {"RESTORE", 0xF7, flag::middle | flag::line_number},
    {"RIGHT$(", 0xC2, flag::none},
    {"RND", 0xB3, flag::conditional},
    {"RENUMBER", 0xCC, flag::line_number},
    {"STEP", 0x88, flag::none},
    {"SAVE", 0xCD, flag::middle},
    {"SGN", 0xB4, flag::none},
    {"SIN", 0xB5, flag::none},
    {"SQR", 0xB6, flag::none},
    {"SPC", 0x89, flag::none},
    {"STR$", 0xC3, flag::none},
    {"STRING$(", 0xC4, flag::none},
    {"SOUND", 0xD4, flag::middle},
    {"STOP", 0xFA, flag::conditional},
    {"TAN", 0xB7, flag::none},
    {"THEN", 0x8C, flag::start | flag::line_number},
    {"TO", 0xB8, flag::none},
    {"TAB(", 0x8A, flag::none},
    {"TRACE", 0xFC, flag::middle | flag::line_number},
    {"TIME", 0x91, flag::conditional | flag::middle | flag::pseudo},
    {"TRUE", 0xB9, flag::conditional},
    {"UNTIL", 0xFD, flag::middle},
    {"USR", 0xBA, flag::none},
    {"VDU", 0xEF, flag::middle},
    {"VAL", 0xBB, flag::none},
    {"VPOS", 0xBC, flag::conditional},
    {"WIDTH", 0xFE, flag::middle},
    {"PAGE", 0xD0, flag::none},
    {"PTR", 0xCF, flag::none},
    {"TIME", 0xD1, flag::none},
    {"LOMEM", 0xD2, flag::none},
    {"HIMEM", 0xD3, flag::none},
}};

// The rows the tokeniser searches: up to WIDTH.
inline constexpr std::size_t searched_keywords = 121;

// The word LIST shows for a token byte: the first row with that token; empty
// for 0x8D (which introduces a coded line number), 0xCE and bytes below 0x80.
std::string_view keyword_of(std::uint8_t token);

} // namespace vasket::basic
