// The ADFS edits over any disc. The commands that change a disc run to their
// end on any bytes; and on a disc that reads without problems, each edit made
// in memory as the commands make it (a file added to the first run that holds
// it, a file removed and its run given back, a directory made within one
// track, the whole disc compacted) leaves a disc that reads without problems,
// with the same files.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "adfs/adfs_disc.h"
#include "adfs/adfs_edits.h"
#include "harness.h"

namespace {
using bytes = std::vector<std::uint8_t>;

vasket::adfs_disc read(const bytes& img)
{
    vasket::adfs_disc disc = vasket::read_adfs_disc(
        [&](long offset, std::span<std::uint8_t> into) {
            if (offset < 0 || offset + static_cast<long>(into.size()) > static_cast<long>(img.size()))
                __builtin_trap();
            std::copy_n(img.begin() + offset, into.size(), into.begin());
            return into.size();
        },
        static_cast<long>(img.size()));
    for (std::string& line : vasket::adfs_sector_problems(disc))
        disc.problems.push_back(std::move(line));
    return disc;
}

void put_map(bytes& img, const vasket::free_space_map& map)
{
    vasket::map_sector s0{}, s1{};
    std::copy_n(img.begin(), 256, s0.begin());
    std::copy_n(img.begin() + 256, 256, s1.begin());
    vasket::encode_map(map, s0, s1);
    std::ranges::copy(s0, img.begin());
    std::ranges::copy(s1, img.begin() + 256);
}

vasket::directory_block block_at(const bytes& img, long sector)
{
    vasket::directory_block dir{};
    std::copy_n(img.begin() + sector * 256, dir.size(), dir.begin());
    return dir;
}

void put_block(bytes& img, long sector, const vasket::directory_block& dir)
{
    std::ranges::copy(dir, img.begin() + sector * 256);
}

std::size_t file_count(const vasket::adfs_disc& d)
{
    std::size_t n = 0;
    for (const vasket::adfs_directory& dir : d.tree)
        n += static_cast<std::size_t>(std::ranges::count_if(dir.entries, [](const auto& e) { return !e.is_directory(); }));
    return n;
}

void expect_sound(const bytes& img, std::size_t files)
{
    const vasket::adfs_disc after = read(img);
    if (!after.problems.empty() || !after.root || file_count(after) != files)
        __builtin_trap();
}

// The edits in memory, each on its own copy of a disc without problems.
void edit_in_memory(const bytes& img, const vasket::adfs_disc& disc)
{
    const vasket::adfs_directory& root = disc.tree.front();
    const std::size_t files = file_count(disc);

    // A file of 3 sectors into $; a directory into $.
    for (const bool directory : {false, true}) {
        const std::string name = directory ? "FUZZDIR" : "FUZZFILE";
        if (root.entries.size() >= 47 || vasket::entry_named(root.entries, name) >= 0)
            continue;
        bytes changed = img;
        vasket::free_space_map map = disc.map;
        const long sectors = directory ? 5 : 3;
        // A directory within one track of 16, as on an L disc.
        const auto start = directory ? vasket::allocate_within_track(map, sectors, 16)
                                     : vasket::allocate_run(map, sectors);
        if (!start)
            continue;
        vasket::directory_entry e;
        if (directory) {
            e = vasket::subdirectory_entry(name, *start);
            put_block(changed, *start, vasket::new_directory(name, root.sector, name));
        } else {
            e.name = name;
            e.access = vasket::file_access(false);
            e.length = 3 * 256;
            e.startsector = *start;
        }
        put_map(changed, map);
        vasket::directory_block dir = block_at(changed, root.sector);
        vasket::insert_directory_entry(dir, e);
        put_block(changed, root.sector, dir);
        expect_sound(changed, files + (directory ? 0 : 1));
    }

    // The first file of $ removed.
    for (std::size_t k = 0; k < root.entries.size(); ++k) {
        const vasket::directory_entry& e = root.entries[k];
        if (e.is_directory())
            continue;
        bytes changed = img;
        vasket::directory_block dir = block_at(changed, root.sector);
        vasket::remove_directory_entry(dir, static_cast<int>(k));
        put_block(changed, root.sector, dir);
        vasket::free_space_map map = disc.map;
        if (vasket::release_run(map, e.startsector, vasket::sectors_for(e.length)))
            put_map(changed, map);
        expect_sound(changed, files - 1);
        break;
    }

    // The whole disc compacted.
    const bytes compacted = vasket::compacted_disc([&](long n) { return img.data() + n * 256; },
                                                   static_cast<long>(img.size()), disc,
                                                   vasket::plan_adfs_compaction(disc));
    expect_sound(compacted, files);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bytes img(data, data + size);
    const vasket::adfs_disc disc = read(img);
    if (disc.root && disc.problems.empty())
        edit_in_memory(img, disc);

    const std::string image(reinterpret_cast<const char*>(data), size);
    const std::pair<std::string, std::string> archive{"F", "file bytes"};
    const std::pair<std::string, std::string> info{"F.inf", "$.D.F 1900 8023 L"};
    run_on_files({"-a", "image.adf", "F"}, {{"image.adf", image}, archive, info});
    run_on_files({"-d", "image.adf", "*", "$.#.*"}, {{"image.adf", image}});
    run_on_files({"-cdir", "image.adf", "D", "D.E"}, {{"image.adf", image}});
    run_on_files({"-min", "image.adf"}, {{"image.adf", image}});
    run_on_files({"-ren", "image.adf", "$.A", "$.B.C"}, {{"image.adf", image}});
    run_on_files({"-lock", "image.adf", "*"}, {{"image.adf", image}});
    run_on_files({"-title", "image.adf", "T"}, {{"image.adf", image}});
    return 0;
}
