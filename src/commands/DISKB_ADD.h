// -a: archive files onto an image.
#pragma once

#include <string>

#include "host/image_side.h"

namespace vasket {

// -a[b,r] diskimage {list}: adds the archive files of the list to the image. The
// caller holds the image open for a change (open_image) until this returns.
void add_to_image(const std::string& disk, side_layout side, int options, int argc, char* argv[], bool remove_file,
                  bool use_infofiles);

} // namespace vasket
