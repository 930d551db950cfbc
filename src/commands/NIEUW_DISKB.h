// -new: an empty DFS image.
#pragma once

#include <string>

namespace vasket {

// Writes an empty DFS image of `size` sectors (boot option 3), replacing any file;
// a double-sided one has such a catalogue on each side.
// With `only_if_free`, an image that another run put under the name meanwhile is
// left as it is, and the result is false; otherwise any file is replaced.
bool new_diskim(const std::string& disk, unsigned size, bool double_sided = false, bool only_if_free = false);

} // namespace vasket
