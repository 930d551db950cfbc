// The free-space map of an ADFS disc with the old map (ADFS S, M and L): its
// two sectors at the start of the disc, decoded and encoded by pure functions,
// with the check byte that Acorn's ADFS demands of each.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vasket {

namespace adfs {
inline constexpr long sector_size = 256;
inline constexpr int max_free_runs = 82;

// Sector 0                                      offset   width  content
inline constexpr long run_starts = 0;         // 0        3 x 82 start sector of each free run
inline constexpr long disc_sectors = 252;     // 252      3      the disc's total sectors
// Sector 1
inline constexpr long run_lengths = 0;        // 0        3 x 82 length of each free run, in sectors
inline constexpr long disc_id = 251;          // 251      2      the disc identifier
inline constexpr long boot_option = 253;      // 253      1      the boot option
inline constexpr long run_count = 254;        // 254      1      free runs x 3
// Both sectors
inline constexpr long check_byte = 255;       // 255      1      the sector's check byte

// The 3-byte numbers of the map and of directories, low byte first.
constexpr long three_bytes_at(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<long>(b[at]) | static_cast<long>(b[at + 1]) << 8 | static_cast<long>(b[at + 2]) << 16;
}
} // namespace adfs

using map_sector = std::array<std::uint8_t, adfs::sector_size>;

// The check byte of a map sector: a sum begun at 255 over bytes 254 down to 0,
// each addition taking in the carry of the one before; the low 8 bits.
std::uint8_t map_check_byte(std::span<const std::uint8_t, adfs::sector_size> sector);

struct free_run {
    long start = 0;   // first sector
    long length = 0;  // sectors
};

struct free_space_map {
    std::vector<free_run> runs;     // as many as the count byte gives, at most 82
    long sectors = 0;               // the disc's total sectors
    int disc_id = 0;
    int bootoption = 0;
    int run_count_byte = 0;         // as stored: free runs x 3
    std::uint8_t check0 = 0;        // the check bytes as stored ...
    std::uint8_t check1 = 0;
    std::uint8_t sum0 = 0;          // ... and as the sectors give them
    std::uint8_t sum1 = 0;

    bool checks_agree() const { return check0 == sum0 && check1 == sum1; }
    long free_sectors() const;
};

// Decodes both sectors. A count byte past 82 runs or not a multiple of 3 is
// kept as stored; the runs read are its whole multiples of 3, at most 82.
free_space_map decode_map(std::span<const std::uint8_t, adfs::sector_size> sector0,
                          std::span<const std::uint8_t, adfs::sector_size> sector1);

// Writes the map's fields into both sectors, the check bytes last; bytes 246-251
// of sector 0 and 246-250 of sector 1 are left as they were.
void encode_map(const free_space_map& map, map_sector& sector0, map_sector& sector1);

} // namespace vasket
