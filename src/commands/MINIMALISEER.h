// -min: compacting an image. The caller holds the image open for a change
// (open_image) until these return, the rename of the new image included.
#pragma once

#include <string>

#include "host/image_side.h"

namespace vasket {

// The old image becomes the backup `backupnaam`: a second name of the same
// file, put in place before anything is written, so that the old contents
// stand under the image's name or the backup's at every moment. A failure ends
// the run with the image as it was.
void keep_old_image(const std::string& disk, const std::string& backupnaam);

// -min diskimage: lays the files end to end from sector 2, keeping the old image as disk%.
void min_diskim(const std::string& disk, side_layout side);
// -min on image n of an MMB file: compacted in place, in one write, after its
// old bytes are kept as an image file of its own beside the MMB file,
// "beeb.mmb.12%" for image 12 of beeb.mmb: a name without a character that FAT
// refuses, which no image-name rule reads as a side or an MMB image.
void min_in_container(const std::string& disk, side_layout side, int n);

} // namespace vasket
