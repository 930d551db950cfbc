// DFS images for tests, written byte by byte from the catalogue layout,
// independently of the product's encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct test_file {
    char directory = '$';
    std::string name;          // up to 7 characters
    std::uint32_t load = 0;    // 18 bits are stored
    std::uint32_t exec = 0;
    std::string data;
    bool locked = false;
};

// An image holding `files`; the first file lies lowest on the disc (sector 2)
// and so stands in the last slot, the last file in slot 0. The image ends
// after the last file's last sector (or after the catalogue when empty).
std::string image_with(const std::vector<test_file>& files, const std::string& title = "",
                       int sectors = 800, int boot = 0);

// Writes slot n's two 8-byte halves straight into an image: the raw catalogue
// bytes, for damaged or unusual entries.
void put_raw_entry(std::string& image, int n, const std::string& name7, std::uint8_t dir_byte,
                   std::uint32_t load16, std::uint32_t exec16, std::uint32_t length16, std::uint8_t eellddss,
                   std::uint8_t start_lo);

// The byte at `offset` as an unsigned value.
inline unsigned byte_of(const std::string& image, std::size_t offset)
{
    return static_cast<unsigned char>(image.at(offset));
}

// An interleaved double-sided image of two single-sided ones: track t of side s
// at (2t + s) x 2560. Each side is first filled up with zero bytes to whole tracks,
// and the shorter side up to the longer one's tracks.
std::string interleave(const std::string& side0, const std::string& side1);
