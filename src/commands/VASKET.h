// The command front end: the option word, dispatch, the tests the image
// commands share, and the catalogue pass of -c, -crc and -e.
#pragma once

#include <string>

namespace vasket {

// The whole run; returns the exit status, or ends the run by end_run().
int vasket_main(int argc, char* argv[]);

// The option summary printed after "Bad option".
void use();

// The image name with its folder part whole and its last component cut before
// the first full stop that is not that component's first character.
std::string base_name(const std::string& name);

} // namespace vasket
