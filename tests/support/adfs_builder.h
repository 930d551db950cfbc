// ADFS images (old map) for tests, written byte by byte from the format,
// independently of the product's reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct adfs_test_entry {
    std::string name;                       // up to 10 characters
    std::uint32_t load = 0;
    std::uint32_t exec = 0;
    std::string data;                       // a file's bytes
    std::string access = "WR";              // of R W L D E r w; D makes a directory
    std::vector<adfs_test_entry> entries;   // a directory's, stored in the order given
    std::string title;                      // a directory's title
    long at = -1;                           // the start sector; -1: the next free one
};

inline adfs_test_entry adfs_file(const std::string& name, std::uint32_t load, std::uint32_t exec,
                                 const std::string& data, const std::string& access = "WR", long at = -1)
{
    adfs_test_entry e;
    e.name = name, e.load = load, e.exec = exec, e.data = data, e.access = access, e.at = at;
    return e;
}

inline adfs_test_entry adfs_dir(const std::string& name, std::vector<adfs_test_entry> entries,
                                const std::string& title = "", const std::string& access = "DLR")
{
    adfs_test_entry e;
    e.name = name, e.entries = std::move(entries), e.title = title, e.access = access;
    return e;
}

struct adfs_test_disc {
    long sectors = 640;                     // S 640, M 1280, L 2560
    int boot = 0;
    std::string title;                      // the title of $
    std::vector<adfs_test_entry> root;
};

// The disc's sectors in logical order, all of them: $ at sector 2, then each
// directory's entries at the next free sectors (files, then the directories
// below, each laid out after its parent), unless `at` places one. The map holds
// the gaps that remain, lowest first, with both check bytes.
std::string adfs_image(const adfs_test_disc& disc);

// An L disc's logical sectors in the order of its file: side 0 track 0, side 1
// track 0, side 0 track 1, ..., 16 sectors a track, 80 tracks a side.
std::string adfs_l_file(const std::string& logical);

// The check byte of a 256-byte map sector at `offset` of `image`.
unsigned adfs_test_check_byte(const std::string& image, std::size_t offset);

// Sets the check bytes of both map sectors again, after a test changed the map.
void adfs_fix_map_checks(std::string& image);

// The file CRC of an info file, as four upper-case hexadecimal digits: CRC-16
// with polynomial 1021, begun at 0 ("abc" gives 9DD6).
std::string test_crc(const std::string& bytes);

// Offsets in an image from adfs_image.
constexpr std::size_t adfs_sector(long n) { return static_cast<std::size_t>(n) * 256; }
constexpr std::size_t adfs_entry(long dir_sector, int n) { return adfs_sector(dir_sector) + 5 + 26 * static_cast<std::size_t>(n); }
