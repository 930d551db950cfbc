// -min: compacting an image.
#pragma once

#include <string>

#include "host/image_side.h"

namespace vasket {

// -min diskimage: lays the files end to end from sector 2, keeping the old image as disk%.
// The old image becomes the backup `backupnaam`: a second name of the same
// file, put in place before anything is written, so that the old contents
// stand under the image's name or the backup's at every moment. A failure ends
// the run with the image as it was.
void keep_old_image(const std::string& disk, const std::string& backupnaam);

void min_diskim(const std::string& disk, side_layout side);
// -min on an image of an MMB file: compacted in place, in one write, after its
// old bytes are kept as the image file `backupnaam`.
void min_in_container(const std::string& disk, side_layout side, const std::string& backupnaam);

} // namespace vasket
