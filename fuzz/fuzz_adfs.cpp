// The ADFS reader over any bytes: it never asks for a byte outside the image,
// every problem is one line of printable ASCII, the tree ends (loops of
// directories included), and the listing, -crc, the extraction, -check and
// -json run to their end with every file written inside the folder.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "adfs/adfs_disc.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto image_bytes = static_cast<long>(size);
    const vasket::adfs_disc disc = vasket::read_adfs_disc(
        [&](long offset, std::span<std::uint8_t> into) {
            if (offset < 0 || offset + static_cast<long>(into.size()) > image_bytes)
                __builtin_trap();
            std::copy_n(data + offset, into.size(), into.begin());
            return into.size();
        },
        image_bytes);
    std::vector<std::string> problems = disc.problems;
    for (const std::string& line : vasket::adfs_sector_problems(disc))
        problems.push_back(line);
    for (const std::string& problem : problems)
        if (problem.empty() ||
            !std::all_of(problem.begin(), problem.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
            __builtin_trap();
    if (disc.root != !disc.tree.empty())
        __builtin_trap();

    run_on_input({"-crc", "image.adf"}, "image.adf", data, size);
    run_on_input({"-e", "image.adf"}, "image.adf", data, size);
    run_on_input({"-ed#", "image.adf"}, "image.adf", data, size);
    run_on_input({"-es", "image.adf", "$.*", "A.B"}, "image.adf", data, size);
    run_on_input({"-check", "image.ads"}, "image.ads", data, size);
    run_on_input({"-json", "image.adl"}, "image.adl", data, size);
    return 0;
}
