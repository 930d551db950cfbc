// -x: archive files into an xbeeb directory.
#pragma once

#include <optional>
#include <string>

#include "archive/host_names.h"

namespace vasket {

// One piece (a line, or at most 48 characters of a longer one) of __CATALOG__
// as the rewrite for answer 1 (overwrite) or 3 (rename existing) copies it:
// nothing when the piece is left out.
std::optional<std::string> rewrite_catalogue_piece(const std::string& read_line, clash_answer answer,
                                                   const std::string& bbcfile_naam, const std::string& nieuwe_naam);

// -x {list}: archive files into an xbeeb directory with its __CATALOG__.
void xbeeb(int argc, char* argv[], int options);

} // namespace vasket
