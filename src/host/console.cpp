/*
 * Reads words, letters and pieces of lines from a stdio stream, one character at a time. Words and
 * letters skip leading white space, so the line end left by one answer cannot become the next;
 * read_line_piece skips nothing and returns such a leftover first. The readers report the end of
 * input to their caller, while ask_word and answer_letter end the run on it.
 */
#include "host/console.h"

#include <cctype>

#include "host/output.h"

namespace vasket {

namespace {
[[noreturn]] void input_ended()
{
    fail("\nno answer: standard input has ended\n");
}
} // namespace

int skip_white_space(std::FILE* in)
{
    int c;
    do
        c = std::fgetc(in);
    while (c != EOF && std::isspace(c));
    return c;
}

void prompt(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

std::optional<std::string> read_word(std::size_t limit, std::FILE* in)
{
    int c = skip_white_space(in);
    if (c == EOF)
        return std::nullopt;
    std::string word;
    while (c != EOF && !std::isspace(c)) {
        word.push_back(static_cast<char>(c));
        // Tested after the append, so limit must be at least 1; with 3, "abcde" gives "abc", then
        // "de".
        if (word.size() == limit)
            return word; // the rest starts the next answer
        c = std::fgetc(in);
    }
    if (c != EOF)
        std::ungetc(c, in); // the delimiter stays, as a scanf word leaves it
    return word;
}

std::string read_line_piece(std::FILE* in, std::size_t limit)
{
    std::string piece;
    while (piece.size() < limit) {
        const int c = std::fgetc(in);
        if (c == EOF)
            break;
        piece.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return piece;
}

std::optional<char> read_answer_letter(std::FILE* in)
{
    const int c = skip_white_space(in);
    if (c == EOF)
        return std::nullopt;
    return static_cast<char>(c);
}

std::string ask_word(const char* text, std::size_t limit)
{
    prompt(text);
    const auto word = read_word(limit);
    if (!word)
        input_ended();
    return *word;
}

std::string argument_or_ask(int argc, char* argv[], int options, int k, const char* text, std::size_t limit)
{
    // With argc 4 and options 2, k = 1 takes argv[3], while k = 2 asks.
    return argc - options > k ? std::string(argv[options + k]) : ask_word(text, limit);
}

void require_arguments(int argc, int options, int k)
{
    if (argc - options <= k)
        end_with_usage();
}

char answer_letter()
{
    const auto letter = read_answer_letter();
    if (!letter)
        input_ended();
    return *letter;
}

} // namespace vasket
