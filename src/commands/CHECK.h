// -check and -json: the damage of many images at once, and an index of every
// file on them, reading only their catalogues (and, for -json, each file once).
#pragma once

namespace vasket {

// -check IMAGE...: one line per problem of each image, or one saying it is
// sound. Returns the exit status: 0 when every image is sound.
int check_images(int argc, char* argv[], int options);

// -json IMAGE...: one JSON array on standard output, an object per image with
// its catalogue, the file CRCs and the problems -check finds. Returns the exit
// status as -check does.
int json_images(int argc, char* argv[], int options);

} // namespace vasket
