// What the tool asks for at the console.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace vasket {

// Prints a prompt without a line end and flushes it before anything is read.
void prompt(const char* text);

// The next blank-delimited word of at most `limit` characters; what is left of
// a longer word stays in `in` and starts the next answer. Nothing when the
// input ends before a word starts.
std::optional<std::string> read_word(std::size_t limit, std::FILE* in = stdin);

// The rest of a line, up to and including its line end, at most `limit`
// characters (what is left of a longer line is read next); empty at the end.
std::string read_line_piece(std::FILE* in, std::size_t limit);

// The next character that is not white space; nothing at the end of input.
std::optional<char> read_answer_letter(std::FILE* in = stdin);

// The next character that is not white space; EOF at the end of input.
int skip_white_space(std::FILE* in);

// prompt() and read_word(); when standard input has ended, a one-line message
// and the end of the run with exit status 1, so that no prompt waits forever.
std::string ask_word(const char* text, std::size_t limit);

// The k-th argument after the option word (at argv[options + k]) when the
// command line has it, else ask_word(text, limit).
std::string argument_or_ask(int argc, char* argv[], int options, int k, const char* text, std::size_t limit);

// A command whose k-th argument after the option word is missing, when no
// prompt asks for it: the usage line ends the run at once (end_with_usage),
// before any prompt for the arguments before it, whose answers could not make
// the run work.
void require_arguments(int argc, int options, int k);

// read_answer_letter() from standard input with the same end-of-input rule.
char answer_letter();

} // namespace vasket
