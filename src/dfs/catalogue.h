// The layout of a DFS disc image: the two catalogue sectors at its start, the
// encoding of an entry, the order of the entries and how a file's bytes are
// found. Nothing outside this module computes a catalogue offset.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/byte_file.h"
#include "host/image_side.h"

namespace vasket {

namespace dfs {
inline constexpr long sector_size = 256;
inline constexpr long catalogue_bytes = 512; // shorter images have no catalogue
inline constexpr int max_entries = 31;
inline constexpr int moved_slots = 30;        // slots shifted when an entry is inserted

// Offsets within the catalogue, from its first byte: the start of the side for
// a DFS image; a catalogue further on (a 62-file image's second one, a DDOS
// volume's) is read through a side that starts there.
//                                                  offset   width  content
constexpr long title_head = 0;                   // 0        8      title characters 1-8
constexpr long name_of(int n) { return 8 + 8 * n; }   // 8+8n 7     name, blank padded
constexpr long dir_of(int n) { return 15 + 8 * n; }   // 15+8n 1    b0-6 directory, b7 locked
constexpr long title_tail = 256;                 // 256      4      title characters 9-12
constexpr long count_byte = 261;                 // 261      1      entries x 8
constexpr long boot_byte = 262;                  // 262      1      b0-1 sectorsondisk b8-9, b4-5 bootoption
constexpr long sectors_lo = 263;                 // 263      1      sectorsondisk b0-7
constexpr long fields_of(int n) { return 264 + 8 * n; } // 264+8n 8 load, exec, length (low byte first),
                                                        //          eellddss, startsector b0-7
constexpr long eellddss_of(int n) { return fields_of(n) + 6; }  // 270+8n
constexpr long start_lo_of(int n) { return fields_of(n) + 7; }  // 271+8n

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

// The two catalogue sectors, as one block. A command reads the block, changes
// it with the pure functions below and writes it back in one call, so the
// catalogue on the image is always as it was before a change or after it.
using catalogue_block = std::array<std::uint8_t, dfs::catalogue_bytes>;

// The disc-level fields of a block, and slot n's entry (n = 0-30).
catalogue_header decode_header(const catalogue_block& cat);
catalogue_entry decode_entry(const catalogue_block& cat, int n);
void encode_entry(catalogue_block& cat, int n, const catalogue_entry& e);

// Sets the count byte (entries x 8).
void set_files(catalogue_block& cat, int files);

// Moves slots 0-29 one slot on, in both sectors, writes `e` into slot 0 and
// raises the count byte by 8; what was in slot 30 is overwritten.
void insert_entry(catalogue_block& cat, const catalogue_entry& e);

// Closes the gap of slot k by moving the later slots up, in both sectors; the
// last slot keeps its old bytes. The count byte is the caller's business.
void remove_entry(catalogue_block& cat, int k);

// Rewrites only slot n's start sector: bits 0-7 in its own byte, bits 8-9 in
// bits 0-1 of eellddss, whose bits 2-7 are kept.
void set_start_sector(catalogue_block& cat, int n, int startsector);

// The first free sector: 2 for an empty catalogue, else the highest end (start
// sector plus sectors occupied) of any of its files. On a catalogue in the usual
// order that is the end of slot 0's file; on any other it is the only place
// after which no file lies.
int first_free_sector(const catalogue_block& cat);

// Sets sectorsondisk (bits 0-1 of byte 262 and byte 263); the other bits of
// byte 262 are kept.
void set_sectorsondisk(catalogue_block& cat, int sectorsondisk);

// Sets byte 262 to the boot option in bits 4-5 and bits 8-9 of the sector
// count in bits 0-1, its other bits 0, and byte 263 to the count's bits 0-7.
void set_boot_and_sectors(catalogue_block& cat, int bootoption, int sectorsondisk);

// The catalogue of a new image: no title, no entries, boot option 3 and a
// 12-bit sector count, whose bits 8-11 go into bits 0-3 of byte 262.
catalogue_block new_catalogue(unsigned size);

// The D.NAME of each live slot, slot 0 first.
std::vector<std::string> catalogue_names(const catalogue_block& cat);

// Directory character (locked bit removed), "." and slot n's seven name bytes
// as stored, trailing blanks included; a zero byte ends the name.
std::string stored_name(const catalogue_block& cat, int n);

// File-facing, through a side view: offsets relative to the side. The catalogue
// of an open image; bytes past the end of the side read as 0.
catalogue_block read_catalogue(image_side& image);

// Writes the block in one write, made only after every byte written
// to the image before it has reached the file; false when a write to the image
// failed, before or in this one (after a failure before, nothing is written).
bool write_catalogue(image_side& image, const catalogue_block& cat);

// The header: read_catalogue decoded.
catalogue_header read_catalogue_header(image_side& image);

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
void read_dfs_file(image_side& image, const catalogue_entry& e,
                   const std::function<void(std::span<const std::uint8_t>)>& consumer);

} // namespace vasket
