// -check and -json: the damage of many images at once, and an index of every
// file on them, reading only their catalogues (and, for -json, each file once).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dfs/catalogue.h"
#include "host/image_side.h"

namespace vasket {

// The catalogue of one side as -check reads it: its first 512 bytes (fewer
// where the side ends), how many bytes of the side the file holds, and the
// problems -check finds in it.
struct side_catalogue {
    std::array<std::uint8_t, dfs::catalogue_bytes> bytes{};
    std::size_t held = 0;
    long side_bytes = 0;
    std::vector<std::string> problems;

    std::span<const std::uint8_t> catalogue() const { return std::span(bytes).first(held); }
};
side_catalogue read_side_catalogue(image_side& side);

// -check IMAGE...: one line per problem of each image, or one saying it is
// sound. Returns the exit status: 0 when every image is sound.
int check_images(int argc, char* argv[], int options);

// -json IMAGE...: one JSON array on standard output, an object per image with
// its catalogue, the file CRCs and the problems -check finds. Returns the exit
// status as -check does.
int json_images(int argc, char* argv[], int options);

} // namespace vasket
