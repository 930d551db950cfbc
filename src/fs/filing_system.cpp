/*
 * Answers the questions about a disc that need only its tree and the bytes of its side, so that a
 * filing system has to supply little more than tree(). Files are found by walking the directories
 * in order and passing over the directory entries; files() and file_crcs() do this alike, so the
 * same index means the same file in both. The object holds a reference to the side, which has to
 * outlive it.
 */
#include "fs/filing_system.h"

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>

#include "commands/BBC_CRC.h"
#include "adfs/adfs_filing_system.h"
#include "dfs/dfs_filing_system.h"

namespace vasket {

namespace {
constexpr long sector_bytes = 256;
} // namespace

bool filing_system::read_file(const disc_entry& e, const std::function<void(std::span<const std::uint8_t>)>& consumer)
{
    return side_.read_run(e.startsector * sector_bytes, e.length, consumer);
}

// Lowest on the disc first, through one window of the side that moves only
// forward over files that follow each other: a full disc is read in a few
// large pieces, each byte once.
std::vector<std::optional<std::uint16_t>> filing_system::file_crcs()
{
    // These point into the tree, which must not be rebuilt while the function runs.
    std::vector<const disc_entry*> files;
    for (const disc_directory& d : tree())
        for (const disc_entry& e : d.entries)
            if (!e.directory)
                files.push_back(&e);
    std::vector<std::optional<std::uint16_t>> crcs(files.size());
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts indices and not the files, so that each result still lands at its place in listing
    // order.
    std::ranges::stable_sort(order, {}, [&](std::size_t n) { return files[n]->startsector; });

    // A few reads for a whole disc; made once for the run, and small, so that
    // few pages of memory are taken for it.
    constexpr std::size_t window_size = 32 * 1024;
    static const std::unique_ptr<std::uint8_t[]> window_store = std::make_unique_for_overwrite<std::uint8_t[]>(window_size);
    const std::span<std::uint8_t> window(window_store.get(), window_size);
    long window_start = 0;
    long window_bytes = 0;
    for (const std::size_t n : order) {
        const disc_entry& e = *files[n];
        const long start = e.startsector * sector_bytes;
        std::uint16_t crc = 0;
        long at = start;
        for (long left = e.length; left > 0;) {
            // A file of 40000 bytes at sector 2 fills the window from 512, takes 32768 bytes, then
            // refills at 33280 for the other 7232. A next file that starts inside the window needs
            // no read.
            if (at < window_start || at >= window_start + window_bytes) {
                window_start = at;
                window_bytes = static_cast<long>(side_.read_at(at, window));
                if (window_bytes == 0)
                    break;
            }
            const long take = std::min(left, window_start + window_bytes - at);
            crc = bbc_crc(crc, std::span(window).subspan(static_cast<std::size_t>(at - window_start),
                                                         static_cast<std::size_t>(take)));
            at += take;
            left -= take;
        }
        // Holds for an empty file too, whose CRC is 0; a file cut short stops earlier and keeps no
        // value.
        if (at == start + static_cast<long>(e.length))
            crcs[n] = crc;
    }
    return crcs;
}

int filing_system::file_count() const
{
    int count = 0;
    for (const disc_directory& d : tree())
        count += static_cast<int>(std::ranges::count(d.entries, false, &disc_entry::directory));
    return count;
}

std::vector<disc_entry> filing_system::files() const
{
    std::vector<disc_entry> all;
    for (const disc_directory& d : tree())
        for (const disc_entry& e : d.entries)
            if (!e.directory) {
                all.push_back(e);
                // Made from the copy's original, as the tree may leave the name empty.
                all.back().name = full_name(e);
            }
    return all;
}

std::unique_ptr<filing_system> open_filing_system(const image_name& name, image_side& side)
{
    // Every kind other than adfs is opened as DFS.
    if (name.k == image_name::kind::adfs)
        return std::make_unique<adfs_filing_system>(side);
    return std::make_unique<dfs_filing_system>(side);
}

const char* boot_option_name(int bootoption)
{
    switch (bootoption) {
    case 0: return "none";
    case 1: return "*LOAD !BOOT";
    case 2: return "*RUN !BOOT";
    case 3: return "*EXEC !BOOT";
    default: return "";
    }
}

} // namespace vasket
