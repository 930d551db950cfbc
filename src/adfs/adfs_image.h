// An ADFS disc open for change through its side view: the disc as read, the
// blocks of the map and of a directory read and written whole, each write
// going out alone once everything written before it is on the file. The
// commands make their steps of these, in the order each step needs.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "adfs/adfs_disc.h"
#include "adfs/adfs_edits.h"
#include "host/image_side.h"

namespace vasket {

// The two map sectors, as they stand on the disc.
using map_block = std::array<std::uint8_t, 2 * adfs::sector_size>;

// The sectors of an empty ADFS disc of `sectors`: the map with one free run
// after $, then $ (title "$", its own parent); the rest is zeros.
map_block empty_disc_map(long sectors);

// The disc's sectors by the image's name: .adl L (2560), .ads S (640), .adm
// and .adf M (1280).
long adfs_disc_sectors(const std::string& image_file);

class adfs_image {
public:
    explicit adfs_image(image_side& side);

    // Reads the disc again (after a step): the tree, the map and all its
    // problems, those of its sectors included.
    void reread();
    const adfs_disc& disc() const { return disc_; }
    // The sectors of a track where the disc's tracks lie apart in its file
    // (an L disc: 16); 0 where its sectors follow each other.
    long track_sectors() const
    {
        return side_.layout().interleaved ? side_.layout().track_bytes / adfs::sector_size : 0;
    }

    // The directory of the tree whose full name equals `full_name` part by
    // part, letter case ignored; -1 when there is none.
    int find_directory(const std::string& full_name) const;

    // A directory's 1280 bytes; none when the image cannot give them all.
    std::optional<directory_block> read_directory(long sector);
    // One step's writes. Each goes out alone after what was written before
    // it; false when a write failed (the step then ends the run).
    bool write_directory(long sector, const directory_block& dir);
    bool write_map(const free_space_map& map);
    // The file's sectors, from `from` of the host; the last one filled up with
    // zeros. The number of bytes copied (fewer when `from` ended early).
    long write_file(byte_file& from, long start, long length);
    // Copies `sectors` sectors from `from` to `to`, into space the map calls
    // free; the bytes copied (fewer when the image ends early).
    long copy_sectors(long from, long to, long sectors);
    bool flush() { return side_.flush(); }

private:
    // Reads for the map and the directories: through the sectors held, the
    // rest from the side (and then held).
    std::size_t read_held(long offset, std::span<std::uint8_t> into);
    void hold(long offset, std::span<const std::uint8_t> bytes);

    image_side& side_;
    adfs_disc disc_;
    long size_ = -1;  // the side's bytes, asked for once and kept by the writes
    // The sectors of the map and of the directories as read or written; a
    // step reads the disc again from these, not from the file.
    std::map<long, std::array<std::uint8_t, adfs::sector_size>> held_;
};

} // namespace vasket
