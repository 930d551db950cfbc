// -interss and -splitds: double-sided images, track by track.
#pragma once

#include <string>

namespace vasket {

// -interss (sd/dd) B0 B1 B2: two single-sided images into one interleaved image.
void interss(int argc, char* argv[], int options);

// -splitds (sd/dd) B: an interleaved image into base.0 and base.1.
void splitds(int argc, char* argv[], int options);

} // namespace vasket
