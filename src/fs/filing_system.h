// What the commands that list, extract, check and index ask of a disc, whatever
// filing system it holds: its fields, the tree of its entries, the bytes of
// one, its problems, and how it names and lists them. Each filing system
// answers in its own folder (dfs/, adfs/); no command asks which one it has.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/image_side.h"

namespace vasket {

// One file or directory of a disc.
struct disc_entry {
    std::string name;                // the full name: "$.ELITE", "B.GAME", "$.GAMES.ELITE"; empty in
                                     // the tree of a filing system that makes it from the directory's
                                     // (see full_name), so that a deep tree keeps each name once
    std::string whole_name;          // the name with every byte the disc stores, where that
                                     // differs from `name` (a DFS name cut at a zero byte)
    std::string leaf;                // its own name, the last of its full name: ELITE
    int in_directory = 0;            // the index in the tree of the directory that holds it
    std::uint32_t loadaddress = 0;
    std::uint32_t execaddress = 0;
    std::uint32_t length = 0;
    long startsector = 0;            // the file lies there, contiguous
    bool locked = false;
    std::optional<std::string> access; // the access letters, where the filing system has more than a
                                       // lock ("" for an entry with none of them); none on a DFS disc
    bool directory = false;
};

// A directory of the tree (a DFS disc has one: its catalogue).
struct disc_directory {
    std::string name;                // its full name
    std::string title;
    std::string unread;              // why it could not be read; empty when it was
    std::vector<disc_entry> entries; // in the disc's order
};

// The disc's own fields.
struct disc_fields {
    std::string title;
    int bootoption = 0;
    long sectors = 0;
    long free_sectors = -1;          // -1 where the disc keeps no record of its free space
};

class filing_system {
public:
    explicit filing_system(image_side& side) : side_(side) {}
    virtual ~filing_system() = default;
    filing_system(const filing_system&) = delete;
    filing_system& operator=(const filing_system&) = delete;

    // Why the disc cannot be listed at all, as the message that ends the run
    // (line ends included) for the image file `file`; empty when it can.
    virtual std::string refusal(const std::string& file) const = 0;
    // False when not even the disc's fields could be read.
    virtual bool readable() const = 0;
    virtual const disc_fields& fields() const = 0;
    // Every directory, in the order of a listing.
    virtual const std::vector<disc_directory>& tree() const = 0;
    // What is wrong with the disc, one line each (no line end).
    virtual std::vector<std::string> problems() const = 0;

    // The entry's host name below the extraction's prefix, "/" between folders;
    // `no_bbc_dir` leaves out the directory at the top. None when the entry's
    // names give no usable host name.
    virtual std::optional<std::string> host_name(const disc_entry& e, bool no_bbc_dir) const = 0;
    // Which files the names and patterns of a list select, decided against the
    // disc as it is now.
    virtual std::function<bool(const disc_entry&)> selection(const std::vector<std::string>& list) const = 0;
    // A name of a list as the messages show it: the full name it stands for, a
    // pattern whole.
    virtual std::string shown_argument(const std::string& argument) const = 0;

    // The listing: what comes before a directory's lines, the columns of an
    // entry's line before its start sector, and what comes after the last line
    // (`files` entries shown, `bytes` their lengths together).
    virtual void list_head(std::FILE* out, const disc_directory& d) const = 0;
    virtual void list_columns(std::FILE* out, const disc_entry& e) const = 0;
    virtual void list_foot(std::FILE* out, int files, long bytes) const = 0;

    // Hands the file's bytes, in order and in pieces, to `consumer`; false at
    // the first byte the image does not hold, after the bytes before it.
    virtual bool read_file(const disc_entry& e, const std::function<void(std::span<const std::uint8_t>)>& consumer);
    // The CRC of every file of the tree, in listing order; none for a file that
    // the image cuts short.
    virtual std::vector<std::optional<std::uint16_t>> file_crcs();

    // The entry's full name, made where the tree does not hold it.
    virtual std::string full_name(const disc_entry& e) const { return e.name; }

    // Every file of the tree (no directories), in listing order, each with its
    // full name, and how many.
    std::vector<disc_entry> files() const;
    int file_count() const;

protected:
    image_side& side_;
};

// The filing system the image name says the side holds.
std::unique_ptr<filing_system> open_filing_system(const image_name& name, image_side& side);

// The boot option as the listings show it: "none", "*LOAD !BOOT", ...
const char* boot_option_name(int bootoption);

} // namespace vasket
