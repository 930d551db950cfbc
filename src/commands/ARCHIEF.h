// -y: cleaning up archive files.
#pragma once

#include <string>

namespace vasket {

// -y {list}: archive files renamed to their host names, info files rewritten.
void cleanup(int argc, char* argv[], int options);

} // namespace vasket
