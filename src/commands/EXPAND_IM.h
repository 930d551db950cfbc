// -40, -80, -max: more room on an image.
#pragma once

#include <string>

#include "host/image_side.h"

namespace vasket {

// Grows the image to `expand` sectors and records the count; never shrinks it.
// The caller holds the image open for a change (open_image) until this returns.
void expand_im(const std::string& disk, side_layout side, int expand);

} // namespace vasket
