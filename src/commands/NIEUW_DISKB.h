// -new: an empty DFS image.
#pragma once

#include <string>

namespace vasket {

// Writes an empty DFS image of `size` sectors (boot option 3), replacing any file;
// a double-sided one has such a catalogue on each side.
void new_diskim(const std::string& disk, unsigned size, bool double_sided = false);

} // namespace vasket
