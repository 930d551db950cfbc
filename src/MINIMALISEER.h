// -min: compacting an image.
#pragma once

#include <string>

#include "host/image_side.h"

namespace vasket {

// -min diskimage: lays the files end to end from sector 2, keeping the old image as disk%.
void min_diskim(const std::string& disk, side_layout side);

} // namespace vasket
