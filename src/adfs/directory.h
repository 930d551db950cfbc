// An ADFS directory of the old map: its 1280 bytes (5 sectors), decoded by pure
// functions; and the access bits that the top bits of an entry's name hold.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vasket {

namespace adfs {
inline constexpr long directory_bytes = 1280;  // 5 sectors
inline constexpr long directory_sectors = 5;
inline constexpr long root_sector = 2;          // $, after the two map sectors
inline constexpr int max_entries = 47;
inline constexpr std::size_t name_bytes = 10;
inline constexpr std::size_t title_bytes = 19;

//                                                 offset   width  content
inline constexpr std::size_t head_sequence = 0;  // 0        1      sequence number (BCD)
inline constexpr std::size_t head_marks = 1;     // 1        4      "Hugo"
constexpr std::size_t entry_at(int n) { return 5 + 26 * static_cast<std::size_t>(n); } // 26 an entry:
inline constexpr std::size_t entry_name = 0;     //  +0      10     name; bit 7 of bytes 0-6 the access bits
inline constexpr std::size_t entry_load = 10;    //  +10     4      load address
inline constexpr std::size_t entry_exec = 14;    //  +14     4      execution address
inline constexpr std::size_t entry_length = 18;  //  +18     4      length in bytes
inline constexpr std::size_t entry_start = 22;   //  +22     3      start sector
inline constexpr std::size_t entry_sequence = 25; // +25     1      sequence number
inline constexpr std::size_t own_name = 0x4CC;   // 0x4CC    10     the directory's own name
inline constexpr std::size_t parent_at = 0x4D6;  // 0x4D6    3      start sector of its parent
inline constexpr std::size_t title_at = 0x4D9;   // 0x4D9    19     its title
inline constexpr std::size_t tail_sequence = 0x4FA; // 0x4FA 1      sequence number again
inline constexpr std::size_t tail_marks = 0x4FB; // 0x4FB    4      "Hugo" again
} // namespace adfs

// The access bits, by the name byte whose bit 7 holds each.
enum access_bit : unsigned {
    read_bit = 1u << 0,          // R
    write_bit = 1u << 1,         // W
    locked_bit = 1u << 2,        // L
    directory_bit = 1u << 3,     // D
    execute_only_bit = 1u << 4,  // E
    public_read_bit = 1u << 5,   // r, for others
    public_write_bit = 1u << 6,  // w, for others
};

// The letters Acorn's ADFS shows for the access bits: D, E, L, W, R, of those
// set, in that order ("DLR", "LWR", "WR").
std::string access_letters(unsigned access);

struct directory_entry {
    std::string name;             // up to 10 characters, bit 7 removed, ended by 0x0D or 0x00
    unsigned access = 0;          // access_bit flags
    std::uint32_t loadaddress = 0;
    std::uint32_t execaddress = 0;
    std::uint32_t length = 0;
    long startsector = 0;
    int sequence = 0;

    bool is_directory() const { return (access & directory_bit) != 0; }
    bool locked() const { return (access & locked_bit) != 0; }
};

struct directory_block_reading {
    bool marks = false;            // "Hugo" at both places
    int head_sequence = 0;
    int tail_sequence = 0;
    std::string name;              // its own name, as stored
    std::string title;
    long parent = 0;               // start sector of its parent
    std::vector<directory_entry> entries; // up to the first entry whose name byte 0 is 0
};

// A name field: its bytes with bit 7 removed, up to the first 0x0D or 0x00.
std::string field_name(std::span<const std::uint8_t> field);

// The entry at slot n of a directory's bytes.
directory_entry decode_directory_entry(std::span<const std::uint8_t, adfs::directory_bytes> dir, int n);

// The whole directory; the entries stop at a first name byte 0 or after 47.
directory_block_reading decode_directory(std::span<const std::uint8_t, adfs::directory_bytes> dir);

// Sectors that `length` bytes occupy.
constexpr long sectors_for(long length)
{
    return (length + 255) / 256;
}

} // namespace vasket
