// -x: archive files into an xbeeb directory.
#pragma once

#include <optional>
#include <string>

#include "archive/host_names.h"

namespace vasket {

// One whole line of __CATALOG__, whatever its width, as the rewrite for answer 1
// (overwrite) or 3 (rename existing) copies it: nothing when the line is left out.
std::optional<std::string> rewrite_catalogue_line(const std::string& read_line, clash_answer answer,
                                                  const std::string& bbcfile_naam, const std::string& nieuwe_naam);

// -x {list}: archive files into an xbeeb directory with its __CATALOG__.
void xbeeb(int argc, char* argv[], int options);

} // namespace vasket
