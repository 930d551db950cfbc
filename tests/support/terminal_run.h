// Runs the built binary with a terminal as its standard output.
#pragma once

#include <string>
#include <vector>

#include "support/run_vasket.h"

// Runs the binary in `dir` on a new pseudo-terminal; `out` is what the terminal
// received (each line end as CR LF).
outcome run_vasket_on_terminal(const scratch_dir& dir, const std::vector<std::string>& args);
