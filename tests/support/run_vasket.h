// Runs the built binary in a scratch directory and captures what it did.
#pragma once

#include <string>
#include <vector>

#include "support/scratch_dir.h"

struct outcome {
    int status = -1;     // exit status; 128 + signal when killed
    std::string out;
    std::string err;
};

// Runs the binary in `dir` (or in its sub-directory `subdir`) with `args`, without
// a shell, with `input` as the whole of standard input.
outcome run_vasket(const scratch_dir& dir, const std::vector<std::string>& args, const std::string& input = "",
                   const std::string& subdir = "");

// `args` with every word IMAGE replaced by `image`: one table of commands run
// on several images.
std::vector<std::string> with_image(std::vector<std::string> args, const std::string& image);

// The path of the binary under test.
std::string vasket_binary();

// tests/e2e/golden/<name>, typed by hand.
std::string golden(const std::string& name);

// A run under unusual conditions, for the fault-injection tests.
struct run_options {
    std::string input;               // the whole of standard input
    bool no_stdin = false;           // standard input closed instead
    bool no_stdout = false;          // standard output closed instead
    std::string subdir;              // run in this sub-directory of the scratch folder
    std::string stdout_path;         // standard output to this file (such as /dev/full)
    long file_size_limit = -1;       // bytes; SIGXFSZ ignored, so writes past it fail
    bool unprivileged = false;       // as root, run as nobody, so that permissions bind
};
outcome run_vasket_with(const scratch_dir& dir, const std::vector<std::string>& args, const run_options& options);
