// The command front end: the option word from the command line or the console,
// the table of commands walked for it, and the texts it prints itself.
#pragma once

#include <string>

namespace vasket {

// The whole run; returns the exit status, or ends the run by end_run().
int vasket_main(int argc, char* argv[]);

// "Bad option" and the option summary; the exit status 1.
int refuse_option();

// -V and --version (told apart by the word), -H, --help.
int print_version(int argc, char* argv[], int options, const std::string& word);
int print_overview(int argc, char* argv[], int options, const std::string& word);
int print_help(int argc, char* argv[], int options, const std::string& word);

} // namespace vasket
