// -s: catalogue texts into info files.
#pragma once

#include <string>

namespace vasket {

// -s[#] file: one info file per entry line of a catalogue text.
void split_cat(int argc, char* argv[], int options, const std::string& optread_line);

} // namespace vasket
