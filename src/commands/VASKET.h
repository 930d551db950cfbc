// The image commands: the tests they share, and the catalogue pass of -c, -crc
// and -e.
#pragma once

#include <string>

namespace vasket {

// -c, -crc, -e, -a, -new, -40, -80, -max and -min, told apart by `optstring`
// (with the letters of -e and -a); the exit status.
int image_command(int argc, char* argv[], int options, const std::string& optstring);

// The image name with its folder part whole and its last component cut before
// the first full stop that is not that component's first character.
std::string base_name(const std::string& name);

} // namespace vasket
