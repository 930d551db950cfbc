/*
 * Builds disc images in memory: image_with lays out a 512-byte catalogue with the file data behind
 * it and passes each file's fields to put_raw_entry, which writes them into one slot unchecked.
 * The image must already hold both catalogue sectors by then. interleave joins two sides track by
 * track.
 */
#include "support/image_builder.h"

#include <algorithm>
#include <stdexcept>

std::string image_with(const std::vector<test_file>& files, const std::string& title, int sectors, int boot)
{
    // Slot 30 ends at byte 255; one more would run into the second sector.
    if (files.size() > 31)
        throw std::invalid_argument("at most 31 files");
    std::string img(512, '\0');
    // Title: characters 1-8 at 0-7, 9-12 at 256-259.
    for (std::size_t i = 0; i < title.size() && i < 12; ++i)
        img[i < 8 ? i : 256 + (i - 8)] = title[i];
    img[261] = static_cast<char>(8 * files.size());
    // 800 sectors (0x320) with boot 3 give 0x33 here and 0x20 in the next byte.
    img[262] = static_cast<char>(((boot & 3) << 4) | ((sectors >> 8) & 3));
    img[263] = static_cast<char>(sectors & 0xFF);

    int sector = 2;
    const int count = static_cast<int>(files.size());
    for (int i = 0; i < count; ++i) {
        const test_file& f = files[i];
        // Slots run backwards: of three files the first gets slot 2 and sector 2, the last slot 0.
        const int slot = count - 1 - i;
        std::string name7 = f.name;
        name7.resize(7, ' ');
        const auto length = static_cast<std::uint32_t>(f.data.size());
        // Load FF1900, exec FF8023, length 3 and sector 2 give 0xCC.
        const std::uint8_t eellddss = static_cast<std::uint8_t>(((f.exec >> 16) & 3) << 6 | ((length >> 16) & 3) << 4 |
                                                                ((f.load >> 16) & 3) << 2 | ((sector >> 8) & 3));
        put_raw_entry(img, slot, name7, static_cast<std::uint8_t>(f.directory | (f.locked ? 0x80 : 0)), f.load & 0xFFFF,
                      f.exec & 0xFFFF, length & 0xFFFF, eellddss, static_cast<std::uint8_t>(sector & 0xFF));
        // Rounded up: 257 bytes take two sectors, an empty file none, so the next file starts at
        // the same sector.
        const int used = static_cast<int>((f.data.size() + 255) / 256);
        img.resize(static_cast<std::size_t>(sector + used) * 256, '\0');
        img.replace(static_cast<std::size_t>(sector) * 256, f.data.size(), f.data);
        sector += used;
    }
    return img;
}

void put_raw_entry(std::string& image, int n, const std::string& name7, std::uint8_t dir_byte, std::uint32_t load16,
                   std::uint32_t exec16, std::uint32_t length16, std::uint8_t eellddss, std::uint8_t start_lo)
{
    const std::size_t s0 = 8 + 8 * static_cast<std::size_t>(n);
    const std::size_t s1 = 264 + 8 * static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < 7; ++i)
        image[s0 + i] = i < name7.size() ? name7[i] : ' ';
    image[s0 + 7] = static_cast<char>(dir_byte);
    image[s1 + 0] = static_cast<char>(load16 & 0xFF);
    image[s1 + 1] = static_cast<char>((load16 >> 8) & 0xFF);
    image[s1 + 2] = static_cast<char>(exec16 & 0xFF);
    image[s1 + 3] = static_cast<char>((exec16 >> 8) & 0xFF);
    image[s1 + 4] = static_cast<char>(length16 & 0xFF);
    image[s1 + 5] = static_cast<char>((length16 >> 8) & 0xFF);
    image[s1 + 6] = static_cast<char>(eellddss);
    image[s1 + 7] = static_cast<char>(start_lo);
}

std::string interleave(const std::string& side0, const std::string& side1)
{
    constexpr std::size_t track = 2560;
    // Rounded up to whole tracks of the longer side; the shorter one is filled with zeros so that
    // the tracks stay paired.
    const std::size_t tracks = (std::max(side0.size(), side1.size()) + track - 1) / track;
    std::string a = side0, b = side1;
    a.resize(tracks * track, '\0');
    b.resize(tracks * track, '\0');
    std::string out;
    for (std::size_t t = 0; t < tracks; ++t)
        out += a.substr(t * track, track) + b.substr(t * track, track);
    return out;
}
