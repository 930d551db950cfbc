// -min: compacting an image. The caller holds the image open for a change
// (open_image) until these return, the rename of the new image included.
#pragma once

#include <string>

#include "host/image_side.h"

namespace vasket {

// -min diskimage: lays the files end to end from sector 2, keeping the old image as disk%.
void min_diskim(const std::string& disk, side_layout side);
// -min on image n of an MMB file: compacted in place, in one write, after its
// old bytes are kept as an image file of its own beside the MMB file,
// "beeb.mmb.12%" for image 12 of beeb.mmb: a name without a character that FAT
// refuses, which no image-name rule reads as a side or an MMB image.
void min_in_container(const std::string& disk, side_layout side, int n);

} // namespace vasket
