// -title, -opt, -lock, -unlock, -ren: changes to the catalogue of one image side.
#pragma once

namespace vasket {

// -title diskimage text: the disc title (at most 12 characters; empty clears it).
void set_title(int argc, char* argv[], int options);

// -opt diskimage n: the boot option, 0 to 3.
void set_boot_option(int argc, char* argv[], int options);

// -lock diskimage {list} and -unlock diskimage {list}: the locked flag of the files named.
void set_locked_flags(int argc, char* argv[], int options, bool locked);

// -ren diskimage old new: a file's name.
void rename_on_image(int argc, char* argv[], int options);

} // namespace vasket
