// Small helpers for the tests of the image-editing commands.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/run_vasket.h"

// Sets bytes of an expected image, typed by hand, from `offset` on.
inline void put_bytes(std::string& image, std::size_t offset, std::initializer_list<unsigned> bytes)
{
    for (const unsigned b : bytes)
        image.at(offset++) = static_cast<char>(b);
}

// Runs the binary with the file-size limit lowered to `limit` bytes, as a full
// disc would stop its writes.
inline outcome run_vasket_with_file_limit(const scratch_dir& dir, const std::vector<std::string>& args, long limit)
{
    run_options options;
    options.file_size_limit = limit;
    return run_vasket_with(dir, args, options);
}
