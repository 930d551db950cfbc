// The layout of a DFS disc image: the two catalogue sectors at its start, the
// encoding of an entry, the order of the entries and how a file's bytes are
// found. Nothing outside this module computes a catalogue offset.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "host/byte_file.h"
#include "host/image_side.h"

namespace vasket {

namespace dfs {
inline constexpr long sector_size = 256;
inline constexpr long catalogue_bytes = 512; // shorter images have no catalogue
inline constexpr int max_entries = 31;
inline constexpr int moved_slots = 30;        // slots shifted when an entry is inserted

// Offsets from `base`, the first byte of the catalogue (0 for a DFS image; other
// catalogues, such as a 62-file image's second one, have the same layout further on).
//                                                               offset   width  content
constexpr long title_head(long base = 0) { return base; }          // 0        8  title characters 1-8
constexpr long name_of(int n, long base = 0) { return base + 8 + 8 * n; }   // 8+8n 7  name, blank padded
                                                                   // 15+8n    1  b0-6 directory, b7 locked
constexpr long title_tail(long base = 0) { return base + 256; }    // 256      4  title characters 9-12
constexpr long count_byte(long base = 0) { return base + 261; }    // 261      1  entries x 8
constexpr long boot_byte(long base = 0) { return base + 262; }     // 262      1  b0-1 sectorsondisk b8-9, b4-5 bootoption
constexpr long sectors_lo(long base = 0) { return base + 263; }    // 263      1  sectorsondisk b0-7
constexpr long fields_of(int n, long base = 0) { return base + 264 + 8 * n; } // 264+8n 8 load, exec, length
                                                                   //             (low byte first), eellddss,
                                                                   //             startsector b0-7
constexpr long eellddss_of(int n, long base = 0) { return fields_of(n, base) + 6; }  // 270+8n
constexpr long start_lo_of(int n, long base = 0) { return fields_of(n, base) + 7; }  // 271+8n

// Sectors that `length` bytes occupy.
constexpr long sectors_for(long length) { return (length + sector_size - 1) / sector_size; }
} // namespace dfs

struct catalogue_header {
    std::string bbcdisk_naam; // at most 12 characters, as stored
    int files = 0;            // the count byte: entries x 8
    int rfiles = 0;           // files / 8
    int bootoption = 0;       // byte 262 shifted right by 4
    int sectorsondisk = 0;    // 10 bits
};

struct catalogue_entry {
    char directory = '$';
    std::string name;               // at most 7 characters, trailing blanks removed
    bool locked = false;
    std::uint32_t loadaddress = 0;  // FFxxxx when either high bit is set
    std::uint32_t execaddress = 0;
    std::uint32_t length = 0;       // 18 bits
    int startsector = 0;            // 10 bits
};

using bytes8 = std::span<const std::uint8_t, 8>;
using mutable_bytes8 = std::span<std::uint8_t, 8>;

// Either of bits 16-17 set gives FF0000 plus the low 16 bits.
constexpr std::uint32_t widen_address(std::uint32_t low16, unsigned high2)
{
    return high2 != 0 ? 0xFF0000u | low16 : low16;
}

// Pure halves: the 8 bytes of slot n in sector 0 and the 8 in sector 1.
catalogue_entry decode_entry(bytes8 sector0, bytes8 sector1);
void encode_entry(const catalogue_entry& e, mutable_bytes8 sector0, mutable_bytes8 sector1);

// The title from bytes 0-7 and 256-259, ending at the first zero byte.
std::string decode_title(std::span<const std::uint8_t, 8> head, std::span<const std::uint8_t, 4> tail);

// File-facing: read or write at the catalogue's offsets, at once. A byte that
// lies past the end of the file reads as 0.
catalogue_header read_catalogue_header(byte_file& image, long base = 0);
catalogue_entry read_catalogue_entry(byte_file& image, int n, long base = 0);
void write_catalogue_entry(byte_file& image, int n, const catalogue_entry& e, long base = 0);

// The count byte, read and written on its own.
int read_count_byte(byte_file& image, long base = 0);
void write_count_byte(byte_file& image, int files, long base = 0);

// The first free sector: 2 for an empty catalogue, else the end of slot 0's file.
int first_free_sector(byte_file& image, int rfiles, long base = 0);

// Moves slots 0-29 one slot on, in both sectors, writes `e` into slot 0 and
// raises the count byte by 8; what was in slot 30 is overwritten.
void insert_catalogue_entry(byte_file& image, const catalogue_entry& e, long base = 0);

// Closes the gap of slot k by moving the later slots up, in both sectors; the
// last slot keeps its old bytes. The count byte is the caller's business.
void remove_catalogue_entry(byte_file& image, int k, long base = 0);

// Slot n's high bits byte as stored.
std::uint8_t read_eellddss(byte_file& image, int n, long base = 0);

// Rewrites only slot n's start sector: bits 0-7 in its own byte, bits 8-9 in bits
// 0-1 of `eellddss` (the slot's high bits byte as it stood), whose bits 2-7 are kept.
void write_start_sector(byte_file& image, int n, int startsector, std::uint8_t eellddss, long base = 0);

// Directory character (locked bit removed), "." and the seven name bytes as
// stored, trailing blanks included; a zero byte ends the name.
std::string stored_name(byte_file& image, int n, long base = 0);

// Directory character, ".", name.
std::string bbcfile_naam(const catalogue_entry& e);

// The name a command-line argument stands for: its first 9 characters when its
// second is ".", else "$." and its first 7.
std::string dfs_test_name(const std::string& argument);

// The command-line matching rule: exact, case-sensitive, no wildcards.
bool dfs_name_matches(const std::string& argument, const std::string& bbcfile_naam);

// Hands the entry's bytes, in order and in pieces, to `consumer`; at the first
// byte missing from the image (the bytes before it delivered), prints the
// unexpected-end message and ends the run with status 1.
void read_dfs_file(byte_file& image, const catalogue_entry& e,
                   const std::function<void(std::span<const std::uint8_t>)>& consumer);

// The same three through a side view: offsets relative to the side.
catalogue_header read_catalogue_header(image_side& image);
catalogue_entry read_catalogue_entry(image_side& image, int n);
void read_dfs_file(image_side& image, const catalogue_entry& e,
                   const std::function<void(std::span<const std::uint8_t>)>& consumer);

} // namespace vasket
