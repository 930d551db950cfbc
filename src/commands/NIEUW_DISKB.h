// -new: an empty DFS image.
#pragma once

#include <string>

#include "host/replace_file.h"

namespace vasket {

// Writes an empty DFS image of `size` sectors (boot option 3), replacing any file;
// a double-sided one has such a catalogue on each side.
// With `only_if_free`, an image that another run put under the name meanwhile is
// left as it is, and the result is false; otherwise any file is replaced.
bool new_diskim(const std::string& disk, unsigned size, bool double_sided = false, bool only_if_free = false);

// A new image written in full takes its name `disk`: replacing any file, or
// with `only_if_free` only a free name (false when another run took it
// meanwhile). A failure ends the run with the name as it was.
bool commit_new_image(whole_file& image, const std::string& disk, bool only_if_free);

} // namespace vasket
