// -new: an empty DFS image.
#pragma once

#include <string>

namespace vasket {

// Writes an empty DFS image of `size` sectors (boot option 3), replacing any file.
void new_diskim(const std::string& disk, unsigned size);

} // namespace vasket
