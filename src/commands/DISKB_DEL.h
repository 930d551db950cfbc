// -d: files out of an image's catalogue.
#pragma once

#include <string>

namespace vasket {

// -d diskimage {list}: removes the listed files from the catalogue.
void del_from_im(int argc, char* argv[], int options);

} // namespace vasket
