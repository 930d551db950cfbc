// The problem finder and the JSON index over any image bytes: every problem is
// one line of printable ASCII, the index of any catalogue is valid JSON, and
// -check and -json run to their end on single- and double-sided images.
#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "dfs/check.h"
#include "dfs/dfs_filing_system.h"
#include "dfs/image_json.h"
#include "harness.h"
#include "support/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const auto catalogue = bytes.first(std::min<std::size_t>(size, 512));
    for (const int most_sectors : {800, 1023}) {
        vasket::image_index image;
        image.name = "image.ssd";
        image.problems = vasket::catalogue_problems(catalogue, static_cast<long>(size), most_sectors);
        for (const std::string& problem : image.problems)
            if (problem.empty() ||
                !std::all_of(problem.begin(), problem.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
                __builtin_trap();
        const vasket::catalogue_reading reading = vasket::read_catalogue_bytes(catalogue);
        vasket::disc_index index;
        index.fields = {reading.header.bbcdisk_naam, reading.header.bootoption, reading.header.sectorsondisk};
        for (const vasket::catalogue_entry& e : reading.entries)
            index.files.push_back(vasket::dfs_disc_entry(e));
        if (reading.whole)
            image.disc = &index;
        image.crcs.assign(reading.entries.size(), std::uint16_t{0x1234});
        try {
            parse_json("[" + vasket::image_json(image) + "]", true);
        } catch (const std::runtime_error&) {
            __builtin_trap();
        }
    }
    run_on_input({"-check", "image.ssd"}, "image.ssd", data, size);
    run_on_input({"-json", "image.ssd"}, "image.ssd", data, size);
    run_on_input({"-json", "image.dsd", "image.dsd:2"}, "image.dsd", data, size);
    return 0;
}
