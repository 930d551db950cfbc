/*
 * Reads an ADFS disc through a caller's read function into an adfs_disc and collects what is wrong
 * with it. read_adfs_disc decodes the free-space map first, because the walk of the directories
 * that follows tests entries against the map's sector count. Map tests and walk append to one
 * problems list and mostly carry on after a fault, so one run shows many. adfs_sector_problems
 * works later on the finished structure, without reading the image, and returns its findings in a
 * list of its own.
 */
#include "adfs/adfs_disc.h"

#include <algorithm>
#include <array>
#include <map>

#include "adfs/adfs_names.h"
#include "dfs/check.h"
#include "host/output.h"

namespace vasket {

namespace {
// Sectors of the disc that something holds: the map, a directory or a file.
struct extent {
    long first = 0;
    // A directory at sector 2 takes 5 sectors, so it has first 2 and last 6.
    long last = 0;      // inclusive
    int directory = -1; // its directory's index in the tree; -1 for the map
    int entry = -1;     // its entry there; -1 for the directory itself
};

// "file $.ELITE", made only for a line that names it.
std::string what(const adfs_disc& d, const extent& e)
{
    // Each index is tested before it is used: the map has neither, a directory has no entry.
    if (e.directory < 0)
        return "the free-space map";
    const adfs_directory& dir = d.tree[static_cast<std::size_t>(e.directory)];
    if (e.entry < 0)
        return "directory " + shown_name(dir.full_name);
    const directory_entry& entry = dir.entries[static_cast<std::size_t>(e.entry)];
    return (entry.is_directory() ? "directory " : "file ") + shown_name(adfs_full_name(dir.full_name, entry.name));
}

std::string sectors_text(const std::string& what, long first, long last)
{
    return formatted("%s (sectors %ld to %ld)", what.c_str(), first, last);
}

// A directory still to be read: where an entry of its parent points.
struct pending {
    std::string full_name;
    // Taken from the parent's entry as it stands; visit finds out whether a directory is there.
    long sector = 0;
    int parent = -1;     // index in the tree
    int entry = -1;      // the parent's entry that leads to it
};

// Fills the tree depth first. It keeps references, so the read function and the disc must outlive
// it, and the disc's map must be decoded before walk starts.
class tree_reader {
public:
    tree_reader(const disc_reader& read, adfs_disc& disc) : read_(read), disc_(disc) {}

    // The explicit stack keeps deep nesting off the call stack. The walk ends even when
    // directories form a loop: visit accepts a start sector only once, and only an accepted
    // directory adds work.
    void walk()
    {
        std::vector<pending> stack{{"$", adfs::root_sector, -1, -1}};
        while (!stack.empty()) {
            // A copy, since pop_back destroys the element and the pushes below can move the
            // others.
            const pending p = stack.back();
            stack.pop_back();
            const int index = visit(p);
            if (index < 0)
                continue;
            // The subdirectories go on the stack last first, so that they are read in entry order.
            const adfs_directory& d = disc_.tree[static_cast<std::size_t>(index)];
            // Subdirectories at entries 0 and 3 are pushed as 3, 0, so entry 0 and all below it
            // are read before entry 3. The reference d stays valid meanwhile, because only visit
            // makes the tree grow.
            for (int n = static_cast<int>(d.entries.size()) - 1; n >= 0; --n) {
                const directory_entry& e = d.entries[static_cast<std::size_t>(n)];
                if (e.is_directory())
                    stack.push_back({adfs_full_name(d.full_name, e.name), e.startsector, index, n});
            }
        }
    }

private:
    void problem(std::string line) { disc_.problems.push_back(std::move(line)); }

    // Reads one directory into the tree; its index, or -1 when it was not read.
    int visit(const pending& p)
    {
        const std::string shown = shown_name(p.full_name);
        // Looked up before anything is read; this is what breaks a loop.
        const auto met = sectors_.find(p.sector);
        if (met != sectors_.end()) {
            // Only the wording depends on this. With $ at index 0 and A at index 1, an entry of A
            // that points to sector 2 finds $ among its ancestors: a loop. A sector met in another
            // branch is merely shared.
            const bool ancestor = is_ancestor(met->second, p.parent);
            const std::string other = shown_name(disc_.tree[static_cast<std::size_t>(met->second)].full_name);
            return unread(p, ancestor ? formatted("directory %s at sector %ld is %s again: a loop of directories",
                                                  shown.c_str(), p.sector, other.c_str())
                                      : formatted("directory %s at sector %ld is directory %s too", shown.c_str(),
                                                  p.sector, other.c_str()));
        }

        std::array<std::uint8_t, adfs::directory_bytes> bytes{};
        const long offset = p.sector * adfs::sector_size;
        // The size is tested first, so the read function is not asked for bytes past the image; a
        // short read also counts as not whole.
        const bool whole = offset + adfs::directory_bytes <= disc_.image_bytes &&
                           read_(offset, bytes) == bytes.size();
        // For $ the message names sector 7 (2 + 5), the first one after the root directory.
        if (!whole)
            return unread(p, p.parent < 0 ? formatted("no root directory: the image ends before sector %ld",
                                                      adfs::root_sector + adfs::directory_sectors)
                                          : formatted("directory %s at sector %ld lies past the end of the image",
                                                      shown.c_str(), p.sector));
        directory_block_reading block = decode_directory(bytes);
        // Without the marks nothing else in the block is used.
        if (!block.marks)
            return unread(p, p.parent < 0 ? std::string("no root directory: no Hugo marks at sector 2")
                                          : formatted("directory %s at sector %ld has no Hugo marks", shown.c_str(),
                                                      p.sector));

        adfs_directory d;
        d.full_name = p.full_name;
        d.sector = p.sector;
        d.parent = p.parent;
        d.title = block.title;
        d.entries = std::move(block.entries);
        // Runs parallel to entries. A file keeps -1; a subdirectory gets its tree index from add
        // once the walk reaches it, whether or not it could be read.
        d.subdirectories.assign(d.entries.size(), -1);
        // Set for whichever directory is read, yet it means that $ was read: $ comes first, and
        // nothing below it is visited without it.
        disc_.root = true;
        // This is the index that add will give out, so nothing may be pushed onto the tree between
        // this line and that call.
        sectors_[p.sector] = static_cast<int>(disc_.tree.size());

        // Differing sequence numbers or a wrong parent are only reported; the entries are still
        // used and followed.
        if (block.head_sequence != block.tail_sequence)
            problem(formatted("directory %s at sector %ld is broken: its sequence numbers differ (%02X and %02X)",
                              shown.c_str(), p.sector, unsigned(block.head_sequence), unsigned(block.tail_sequence)));
        // $ is its own parent.
        const long parent_sector = p.parent < 0 ? p.sector : disc_.tree[static_cast<std::size_t>(p.parent)].sector;
        if (block.parent != parent_sector)
            problem(formatted("directory %s at sector %ld has parent sector %ld, not %ld", shown.c_str(), p.sector,
                              block.parent, parent_sector));
        // Must come before the move in the next line, which empties d.
        entry_problems(d);
        return add(p, std::move(d));
    }

    // A directory that was not read: a problem, and (below $) a place in the tree.
    int unread(const pending& p, std::string why)
    {
        // Passes a copy, as the text is needed again below. A non-empty unread is what later marks
        // the directory as not read.
        problem(why);
        // When $ itself fails, the tree stays empty.
        if (p.parent >= 0) {
            adfs_directory d;
            d.full_name = p.full_name;
            d.sector = p.sector;
            d.parent = p.parent;
            d.unread = std::move(why);
            add(p, std::move(d));
        }
        // Not the index from add: -1 tells walk that there are no entries to follow.
        return -1;
    }

    // The parent must already be in the tree, which holds because walk pushes only entries of
    // directories that were added. Its slot is filled by index before push_back, which can move
    // the elements.
    int add(const pending& p, adfs_directory d)
    {
        const int index = static_cast<int>(disc_.tree.size());
        if (p.parent >= 0)
            disc_.tree[static_cast<std::size_t>(p.parent)].subdirectories[static_cast<std::size_t>(p.entry)] = index;
        disc_.tree.push_back(std::move(d));
        return index;
    }

    // The search starts with from itself, so a directory that points to itself counts as a loop.
    // It ends at $, whose parent is -1.
    bool is_ancestor(int candidate, int from) const
    {
        for (int at = from; at >= 0; at = disc_.tree[static_cast<std::size_t>(at)].parent)
            if (at == candidate)
                return true;
        return false;
    }

    // Only reports; a faulty entry stays in the directory and, if it is a directory, is still
    // visited.
    void entry_problems(const adfs_directory& d)
    {
        const long disc_sectors = disc_.map.sectors;
        for (std::size_t n = 0; n < d.entries.size(); ++n) {
            const directory_entry& e = d.entries[n];
            // The entry's name, made only for a line that names it.
            const auto what = [&] {
                return (e.is_directory() ? "directory " : "file ") + shown_name(adfs_full_name(d.full_name, e.name));
            };
            if (e.name.empty())
                problem(what() + " has an empty name");
            // Only neighbours are compared. In A, B, A the last A is reported as out of order
            // after B, not as a repeated name.
            if (n > 0) {
                const std::string& before = d.entries[n - 1].name;
                if (adfs_names_equal(before, e.name))
                    problem(what() + " has the same name as the entry before it");
                else if (adfs_name_before(e.name, before))
                    problem(formatted("%s comes after %s: the entries are out of order", what().c_str(),
                                      shown_name(adfs_full_name(d.full_name, before)).c_str()));
            }
            // A directory takes its 5 sectors, whatever its length; whether the
            // image holds them is found when it is read.
            const long sectors = e.is_directory() ? adfs::directory_sectors : sectors_for(e.length);
            // An empty file holds no sector, so its start sector is not tested.
            if (sectors == 0)
                continue;
            // Inclusive: 3 sectors from 10 end at 12. Sectors count from 0, so a last equal to the
            // disc's count is already outside.
            const long last = e.startsector + sectors - 1;
            if (last >= disc_sectors)
                problem(formatted("%s needs sectors %ld to %ld, past the disc's %ld sectors", what().c_str(),
                                  e.startsector, last, disc_sectors));
            if (e.is_directory())
                continue;
            // Counted in bytes, not whole sectors: an image may stop inside a file's last sector,
            // provided the file's own bytes are there.
            const long needs = e.startsector * adfs::sector_size + static_cast<long>(e.length);
            if (needs > disc_.image_bytes)
                problem(formatted("%s runs past the end of the image: it needs %ld bytes, the image holds %ld",
                                  what().c_str(), needs, disc_.image_bytes));
        }
    }

    const disc_reader& read_;
    adfs_disc& disc_;
    std::map<long, int> sectors_; // start sector of each directory read, and its index
};

// Needs a decoded map. The tests report and change nothing, so the map's values are used
// afterwards even when its check bytes are wrong.
void map_problems(adfs_disc& d)
{
    const free_space_map& m = d.map;
    if (m.check0 != m.sum0)
        d.problems.push_back(
            formatted("free-space map: sector 0's check byte is %02X, the sum gives %02X", unsigned{m.check0}, unsigned{m.sum0}));
    if (m.check1 != m.sum1)
        d.problems.push_back(
            formatted("free-space map: sector 1's check byte is %02X, the sum gives %02X", unsigned{m.check1}, unsigned{m.sum1}));
    // The byte counts 3 for each run, so 82 runs give 246. A value of 250 is reported only as too
    // high, 7 as no multiple of 3.
    if (m.run_count_byte > 3 * adfs::max_free_runs)
        d.problems.push_back(formatted("free-space map: free-run count byte %d is above 246 (82 runs)", m.run_count_byte));
    else if (m.run_count_byte % 3 != 0)
        d.problems.push_back(formatted("free-space map: free-run count byte %d is not a multiple of 3", m.run_count_byte));
    // An image longer than the disc is no problem. The division in the message drops a partly held
    // sector.
    if (m.sectors * adfs::sector_size > d.image_bytes)
        d.problems.push_back(formatted("free-space map: the disc has %ld sectors, the image holds %ld", m.sectors,
                                       d.image_bytes / adfs::sector_size));
}

// Things that hold the same sector: each against the one before it that reaches
// furthest, so that every overlap shows at least once.
void overlap_problems(const adfs_disc& d, std::vector<extent> held, std::vector<std::string>& problems)
{
    // held is this function's own copy, so the caller's order survives the sort. Extents with the
    // same start keep the order in which they were collected.
    std::ranges::stable_sort(held, {}, [](const extent& e) { return e.first; });
    const extent* furthest = nullptr;
    for (const extent& e : held) {
        // With 0-9, 2-3 and 5-6, the last is compared with 0-9 and found; a comparison with its
        // neighbour 2-3 would miss it.
        if (furthest != nullptr && e.first <= furthest->last)
            problems.push_back(formatted("%s overlaps %s in sectors %ld to %ld",
                                         sectors_text(what(d, e), e.first, e.last).c_str(), what(d, *furthest).c_str(),
                                         e.first, std::min(e.last, furthest->last)));
        // Done after the test, or an extent would overlap itself. On equal ends the earlier one
        // stays.
        if (furthest == nullptr || e.last > furthest->last)
            furthest = &e;
    }
}

// Tests each free run against the disc's end, the runs before it and everything that holds
// sectors.
void run_problems(const adfs_disc& d, const std::vector<extent>& held, std::vector<std::string>& problems)
{
    const auto& runs = d.map.runs;
    for (std::size_t n = 0; n < runs.size(); ++n) {
        // An empty run covers no sector; its last would lie before its first.
        if (runs[n].length <= 0)
            continue;
        const long run_first = runs[n].start;
        const long run_last = runs[n].start + runs[n].length - 1;
        const auto run = [&] { return sectors_text(formatted("free run %zu", n), run_first, run_last); };
        if (run_last >= d.map.sectors)
            problems.push_back(formatted("%s runs past the disc's %ld sectors", run().c_str(), d.map.sectors));
        // Looking only at earlier runs reports each pair once, under the later run.
        for (std::size_t m = 0; m < n; ++m) {
            // The shared part runs from the larger start to the smaller end: 10-19 and 15-30 share
            // 15-19, while 10-19 and 30-40 give 30 to 19, which is nothing.
            const long first = std::max(run_first, runs[m].start);
            const long last = std::min(run_last, runs[m].start + runs[m].length - 1);
            if (runs[m].length > 0 && first <= last)
                problems.push_back(
                    formatted("%s overlaps free run %zu in sectors %ld to %ld", run().c_str(), m, first, last));
        }
        for (const extent& e : held) {
            const long first = std::max(run_first, e.first);
            const long last = std::min(run_last, e.last);
            if (first <= last)
                problems.push_back(formatted("%s overlaps %s in sectors %ld to %ld", run().c_str(), what(d, e).c_str(),
                                             first, last));
        }
    }
}
} // namespace

// The read function gets a byte offset and a buffer to fill, and returns how many bytes it
// delivered.
adfs_disc read_adfs_disc(const disc_reader& read, long image_bytes)
{
    adfs_disc d;
    d.image_bytes = image_bytes;

    // 1. The map: its two sectors; bytes the image does not hold read as 0.
    std::array<std::uint8_t, 2 * adfs::sector_size> map{};
    const std::size_t got = image_bytes >= static_cast<long>(map.size()) ? read(0, map) : 0;
    // Returns with root false and an empty tree, so adfs_sector_problems then finds nothing to
    // say.
    if (got < map.size()) {
        d.problems.push_back(formatted("shorter than the free-space map (%ld bytes): no ADFS disc", image_bytes));
        return d;
    }
    const auto bytes = std::span<const std::uint8_t, 2 * adfs::sector_size>(map);
    d.map = decode_map(bytes.first<adfs::sector_size>(), bytes.last<adfs::sector_size>());
    map_problems(d);

    // 2. The tree, from $ down.
    tree_reader(read, d).walk();
    return d;
}

// Expects the result of read_adfs_disc; without $ the list is empty, as nothing is known of what
// holds the sectors.
std::vector<std::string> adfs_sector_problems(const adfs_disc& d)
{
    std::vector<std::string> problems;
    if (!d.root)
        return problems;
    // What holds sectors: the map, each directory read, each file of some length.
    std::vector<extent> held;
    for (std::size_t i = 0; i < d.tree.size(); ++i) {
        const adfs_directory& dir = d.tree[i];
        // An unread directory claims no sectors. One reached by two entries would otherwise
        // overlap itself.
        if (!dir.unread.empty())
            continue;
        held.push_back({dir.sector, dir.sector + adfs::directory_sectors - 1, static_cast<int>(i), -1});
        for (std::size_t n = 0; n < dir.entries.size(); ++n) {
            const directory_entry& e = dir.entries[n];
            // Subdirectories are left out because they have their own place in the tree. An empty
            // file would give a last before its first.
            if (!e.is_directory() && e.length > 0)
                held.push_back({e.startsector, e.startsector + sectors_for(e.length) - 1, static_cast<int>(i),
                                static_cast<int>(n)});
        }
    }
    // The map's two sectors, so that a file or free run placed over them is reported too.
    held.push_back({0, 1, -1, -1});
    overlap_problems(d, held, problems);
    run_problems(d, held, problems);
    return problems;
}

} // namespace vasket
