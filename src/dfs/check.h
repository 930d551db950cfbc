// The problem finder of -check and -json: what is wrong with a catalogue, read
// from its bytes alone, so that any damage can be described without touching
// the image again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dfs/catalogue.h"

namespace vasket {

// What a catalogue says, as far as it could be read.
struct catalogue_reading {
    bool whole = false; // false: fewer than 512 bytes, nothing decoded
    catalogue_header header;
    std::vector<catalogue_entry> entries; // slots 0 to rfiles - 1
    // Each slot's name with every stored byte: the directory, "." and the seven
    // name bytes less their trailing blanks, zero bytes and what follows them kept.
    std::vector<std::string> names;
};

// Decodes the title, the disc fields and the live slots (the count byte / 8 of
// them) from up to 512 catalogue bytes.
catalogue_reading read_catalogue_bytes(std::span<const std::uint8_t> catalogue);

// The problems of a catalogue, one line each (no line end), in this order: the
// image's own (too short, count byte, sector count), then slot by slot, and for
// each slot its name, a duplicate of an earlier name, its order against the slot
// before, the catalogue sectors, the sector count, the end of the image, and the
// earlier files it overlaps. `catalogue` is the image's first 512 bytes (fewer
// when the image is shorter), `side_bytes` how many bytes of the side the file
// holds, `most_sectors` the most sectors this kind of image can hold.
std::vector<std::string> catalogue_problems(std::span<const std::uint8_t> catalogue, long side_bytes, int most_sectors);

// A DFS name as a problem line shows it: every byte outside printable ASCII,
// and the backslash, as \xNN.
std::string shown_name(const std::string& name);

} // namespace vasket
