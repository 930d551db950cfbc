// The side that an image name stands for in its open host file: the whole of a
// single-sided image, a side of a double-sided one, or one image of an MMB file.
// Every image command gets its side from here.
#pragma once

#include <string>

#include "host/byte_file.h"
#include "host/image_side.h"

namespace vasket {

// What the command does with the side.
// What the command does with the side: reads it, changes a DFS catalogue on
// it, or changes an ADFS disc through the ADFS layer.
enum class side_use { read, change, change_adfs };

// The side of `name` in `file`: the side named of a .dsd or side 0, image N of
// an MMB file. An MMB file named without an image number, an MMB image past the
// file's last one or unformatted, and for a change a read-only one, end the run
// with a one-line message naming it, as does an ADFS image for a change of a
// DFS catalogue.
side_layout side_of(const image_name& name, byte_file& file, side_use use);

// A command that changes a DFS image leaves an ADFS image (or a name that
// would be one) alone: the run ends with a one-line message naming it.
void refuse_adfs_image(const image_name& name);

// True for an image of an MMB file: it has a fixed size and its file holds others.
inline bool inside_container(const image_name& name)
{
    return name.k == image_name::kind::container;
}

} // namespace vasket
