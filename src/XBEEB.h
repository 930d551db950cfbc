// -x: archive files into an xbeeb directory.
#pragma once

#include <string>

namespace vasket {

// -x {list}: archive files into an xbeeb directory with its __CATALOG__.
void xbeeb(int argc, char* argv[], int options);

} // namespace vasket
