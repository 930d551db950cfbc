#include "adfs/adfs_image.h"

#include <algorithm>
#include <cctype>

#include "adfs/adfs_names.h"

namespace vasket {

namespace {
bool ends_in(const std::string& name, const char* ending)
{
    const std::string e = ending;
    return name.size() >= e.size() &&
           std::equal(e.begin(), e.end(), name.end() - static_cast<long>(e.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}
} // namespace

map_block empty_disc_map(long sectors)
{
    map_block block{};
    map_sector s0{}, s1{};
    encode_map(empty_map(sectors), s0, s1);
    std::ranges::copy(s0, block.begin());
    std::ranges::copy(s1, block.begin() + adfs::sector_size);
    return block;
}

long adfs_disc_sectors(const std::string& image_file)
{
    if (ends_in(image_file, ".adl"))
        return 2560;
    if (ends_in(image_file, ".ads"))
        return 640;
    return 1280;
}

adfs_image::adfs_image(image_side& side) : side_(side)
{
    size_ = std::max(side_.size(), 0L);
    reread();
}

void adfs_image::reread()
{
    disc_ = read_adfs_disc([this](long offset, std::span<std::uint8_t> into) { return read_held(offset, into); },
                           size_);
    // Every change is refused on a disc with problems: its sectors' problems too.
    for (std::string& line : adfs_sector_problems(disc_))
        disc_.problems.push_back(std::move(line));
}

std::size_t adfs_image::read_held(long offset, std::span<std::uint8_t> into)
{
    const long first = offset / adfs::sector_size;
    const long count = static_cast<long>(into.size()) / adfs::sector_size;
    const bool whole_sectors = offset % adfs::sector_size == 0 && static_cast<long>(into.size()) % adfs::sector_size == 0;
    bool all_held = whole_sectors;
    for (long n = first; all_held && n < first + count; ++n)
        all_held = held_.contains(n);
    if (!all_held) {
        const std::size_t got = side_.read_at(offset, into);
        if (!whole_sectors || got < into.size())
            return got;
        // What was written stands in the file too; the held sectors stay as they are.
        for (long n = first; n < first + count; ++n)
            if (!held_.contains(n))
                std::copy_n(into.begin() + (n - first) * adfs::sector_size, adfs::sector_size, held_[n].begin());
    }
    for (long n = first; n < first + count; ++n)
        std::ranges::copy(held_[n], into.begin() + (n - first) * adfs::sector_size);
    return into.size();
}

void adfs_image::hold(long offset, std::span<const std::uint8_t> bytes)
{
    for (std::size_t at = 0; at + adfs::sector_size <= bytes.size(); at += adfs::sector_size)
        std::copy_n(bytes.begin() + static_cast<long>(at), adfs::sector_size,
                    held_[(offset + static_cast<long>(at)) / adfs::sector_size].begin());
    size_ = std::max(size_, offset + static_cast<long>(bytes.size()));
}

int adfs_image::find_directory(const std::string& full_name) const
{
    const std::vector<std::string> want = adfs_name_parts(full_name);
    for (std::size_t n = 0; n < disc_.tree.size(); ++n) {
        const std::vector<std::string> have = adfs_name_parts(disc_.tree[n].full_name);
        if (disc_.tree[n].unread.empty() && have.size() == want.size() &&
            std::equal(want.begin(), want.end(), have.begin(), adfs_names_equal))
            return static_cast<int>(n);
    }
    return -1;
}

std::optional<directory_block> adfs_image::read_directory(long sector)
{
    directory_block dir{};
    if (read_held(sector * adfs::sector_size, dir) != dir.size())
        return std::nullopt;
    return dir;
}

bool adfs_image::write_directory(long sector, const directory_block& dir)
{
    if (!side_.flush())
        return false;
    side_.write_at(sector * adfs::sector_size, dir);
    hold(sector * adfs::sector_size, dir);
    return side_.flush();
}

bool adfs_image::write_map(const free_space_map& map)
{
    // The bytes the map does not describe stay as they are on the disc.
    map_block block{};
    if (!side_.flush() || read_held(0, block) != block.size())
        return false;
    map_sector s0{}, s1{};
    std::copy_n(block.begin(), adfs::sector_size, s0.begin());
    std::copy_n(block.begin() + adfs::sector_size, adfs::sector_size, s1.begin());
    encode_map(map, s0, s1);
    std::ranges::copy(s0, block.begin());
    std::ranges::copy(s1, block.begin() + adfs::sector_size);
    side_.write_at(0, block);
    hold(0, block);
    return side_.flush();
}

long adfs_image::write_file(byte_file& from, long start, long length)
{
    const long sectors = sectors_for(length);
    for (long n = start; n < start + sectors; ++n)
        held_.erase(n);
    const long first = start * adfs::sector_size;
    const long copied = side_.copy_from(from, first, length);
    side_.write_zeros_at(first + copied, first + sectors * adfs::sector_size);
    size_ = std::max(size_, first + sectors * adfs::sector_size);
    return copied;
}

long adfs_image::copy_sectors(long from, long to, long sectors)
{
    for (long n = to; n < to + sectors; ++n)
        held_.erase(n);
    const long copied =
        copy_side_bytes(side_, from * adfs::sector_size, side_, to * adfs::sector_size, sectors * adfs::sector_size);
    size_ = std::max(size_, (to + sectors) * adfs::sector_size);
    return copied;
}

} // namespace vasket
