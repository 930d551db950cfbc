// The -json index: one JSON object per image, its catalogue (or tree) as far as
// it could be read and its problems. Every byte that is not printable ASCII is escaped, so
// the text is valid JSON (and ASCII) whatever the catalogue holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/filing_system.h"

namespace vasket {

// What the index shows of a disc that could be read.
struct disc_index {
    disc_fields fields;
    std::vector<disc_entry> files;
};

// What the table of an MMB file says of one of its images.
struct table_index {
    std::string status;                   // as the listing names it: "read-write", "invalid, status FF"
    std::string title;                    // the entry's title bytes, up to the last that is not zero
    std::array<int, 4> drives{};          // the images drives 0 to 3 get at start-up
    std::vector<std::string> problems;    // the damage of the table itself, for the whole file
};

// What the index says of one image.
struct image_index {
    std::string name;                               // as the user writes it: "games.dsd:2"
    std::optional<std::string> file;                // the host file; none when the name was refused
    int side = -1;                                  // 0 or 1 for a side of a double-sided image
    int number = -1;                                // the image's number in a container
    std::optional<table_index> table;               // for an image of an MMB file whose table was read
    const disc_index* disc = nullptr;               // none when the disc could not be read
    std::vector<std::optional<std::uint16_t>> crcs; // per file; none for a file the image cuts short
    std::vector<std::string> problems;
};

// `bytes` as a JSON string, quotes included: " and \ escaped, every byte outside
// printable ASCII as \u00XX, the code point of the byte's value.
std::string json_string(std::string_view bytes);

// The object of one image, without a line end after it.
std::string image_json(const image_index& image);

} // namespace vasket
