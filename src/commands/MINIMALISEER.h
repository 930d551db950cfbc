// -min: compacting an image. The caller holds the image open for a change
// (open_image) until these return, the rename of the new image included.
#pragma once

#include <string>

#include "host/image_side.h"

namespace vasket {

// -min diskimage: lays the files end to end from sector 2, keeping the old image as disk%.
void min_diskim(const std::string& disk, side_layout side);
// -min on an image of an MMB file: compacted in place, in one write, after its
// old bytes are kept as the image file `backupnaam`.
void min_in_container(const std::string& disk, side_layout side, const std::string& backupnaam);

} // namespace vasket
