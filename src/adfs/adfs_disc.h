// An ADFS disc read as a whole: the free-space map, the tree of directories
// from $ down, and the problems found on the way. The reading goes through a
// reader of the disc's bytes, so that it is the same for an image file (through
// its side view) and for bytes in memory; nothing is written.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "adfs/directory.h"
#include "adfs/free_space_map.h"

namespace vasket {

// A directory of the tree, with its entries as stored.
struct adfs_directory {
    std::string full_name;       // "$", "$.GAMES"
    long sector = 0;             // its start sector
    int parent = -1;             // index of its parent in the tree; -1 for $
    std::string title;
    std::string unread;          // why it was not read (a problem line); empty when it was
    std::vector<directory_entry> entries;
    std::vector<int> subdirectories; // per entry: the index of the directory it is in the tree, or -1
};

struct adfs_disc {
    bool root = false;           // $ was read and has its "Hugo" marks
    free_space_map map;
    long image_bytes = 0;        // bytes of the disc the image holds
    // $ first; each directory's subdirectories follow it, in entry order, each
    // with its own subdirectories before the next (the order of a listing).
    std::vector<adfs_directory> tree;
    std::vector<std::string> problems; // those found on the way, one line each, no line end
};

// Reads `into.size()` bytes from byte `offset` of the disc; returns how many it read.
using disc_reader = std::function<std::size_t(long offset, std::span<std::uint8_t> into)>;

// Reads the map and walks the tree. A directory that cannot be read, has no
// "Hugo" marks or was met before (a loop) is a problem, stands in the tree
// without entries and is not walked; every other fault is a problem line and
// the reading goes on. Without a readable $ the tree is empty.
adfs_disc read_adfs_disc(const disc_reader& read, long image_bytes);

// What holds the same sectors as something else on a disc read by
// read_adfs_disc (files, directories read, the map), and each free run of the
// map that runs past the disc or overlaps another run or any of those; one line
// each, in the order of the sectors. None without a readable $.
std::vector<std::string> adfs_sector_problems(const adfs_disc& disc);

} // namespace vasket
