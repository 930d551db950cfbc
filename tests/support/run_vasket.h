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

// The path of the binary under test.
std::string vasket_binary();

// tests/e2e/golden/<name>, typed by hand.
std::string golden(const std::string& name);
