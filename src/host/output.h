// Messages, listings and the end of a run.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vasket {

// Thrown to end the run with `status`; caught only in main(), after which every
// open file has been closed by its destructor. Deliberately not a std::exception.
struct end_of_run {
    int status;
};

[[noreturn]] void end_run(int status);

// Thrown when the arguments after the option word do not fit the command: the
// front end prints the command's usage line from the table of commands and ends
// the run with status 1.
struct wrong_arguments : end_of_run {};

[[noreturn]] void end_with_usage();

// Standard output. On a terminal, control characters (other than the line end)
// are shown as "?", so a title or name read from a file cannot drive the screen;
// into files and pipes every byte goes as it is.
[[gnu::format(printf, 1, 2)]] void say(const char* format, ...);

// Standard output for a line of text read from a file (a line of a program's
// listing, of a text file), followed by a line end: as say(), and on a terminal
// every control byte of the line, a line end in it too, and the bytes 0x80-0x9F,
// which some terminals take as controls, are shown as "?".
void show_line(std::string_view line);

// Any stream: standard error, the listing file, info files, __CATALOG__.
// Output to stdout goes through the same terminal rule as say().
[[gnu::format(printf, 2, 3)]] void say_to(std::FILE* out, const char* format, ...);

// The text printf would print.
[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...);

// say(), then end the run with exit status 1.
[[noreturn, gnu::format(printf, 1, 2)]] void fail(const char* format, ...);

// Text that fail() says before its message, to tell where the run was (the side
// of a double-sided image whose listing goes into a file); empty for none.
void set_failure_context(std::string text);

// A file of ours that could not be created, written or renamed, where the run
// goes on with the next one after its message: the run then ends with status 1,
// not 0, so that a script sees that not everything was done.
void note_failed_file();
bool some_file_failed();

// Flushes standard output; false when something could not be written.
bool flush_stdout();

// A standard stream that is closed when the run begins would be taken by the
// first file opened, and messages would then be written into an image, or answers
// read from one. Each closed one is held by /dev/null opened for reading: standard
// input is then at its end, and output to it fails and is reported as such.
void hold_closed_standard_streams();

} // namespace vasket
