// -40, -80, -max: more room on an image.
#pragma once

#include <string>
#include <vector>

#include "host/image_side.h"

namespace vasket {

// Grows each side that is shorter than `expand` sectors to that size and records
// the count on it; a side already as long keeps its count. Never shrinks one.
// The caller holds the image open for a change (open_image) until this returns.
void expand_im(const std::string& disk, const std::vector<side_layout>& sides, int expand);

} // namespace vasket
