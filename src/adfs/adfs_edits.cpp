/*
 * Changes run lists and directory blocks in memory, and works out and builds a packed copy of a
 * disc. A caller adding something takes sectors from the map first, because the directory entry it
 * then inserts must carry their start. Entry and title changes go through small byte writers and
 * raise the directory's sequence number, while parent links and compaction leave it alone.
 * Compaction has two stages: the plan gives each moved thing its old and new start, then
 * compacted_disc reads the old sectors and writes them to a fresh buffer by that plan, patching
 * each directory block on the way.
 */
#include "adfs/adfs_edits.h"

#include <algorithm>
#include <cstring>

#include "adfs/adfs_names.h"

namespace vasket {

namespace {
// 10 bytes of name, three fields of 4 bytes, 3 bytes of start sector and 1 of sequence number: 10
// + 12 + 3 + 1 = 26.
constexpr std::size_t entry_bytes = 26;

// Low byte first: sector 0x0102 is stored as 02 01 00. Bits above the 24th are dropped, so the
// value must fit in three bytes.
void put_three(std::span<std::uint8_t> b, std::size_t at, long value)
{
    b[at] = static_cast<std::uint8_t>(value);
    b[at + 1] = static_cast<std::uint8_t>(value >> 8);
    b[at + 2] = static_cast<std::uint8_t>(value >> 16);
}

void put_four(std::span<std::uint8_t> b, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A name or title field: the characters, 0x0D after them when they are fewer
// than the field holds, zero bytes after that.
void put_field(std::span<std::uint8_t> field, const std::string& text)
{
    // Clearing first matters for names: encode_directory_entry sets access bits by OR, and an old
    // bit 7 left in the field would survive as an access bit.
    std::ranges::fill(field, std::uint8_t{0});
    const std::size_t n = std::min(text.size(), field.size());
    std::memcpy(field.data(), text.data(), n);
    if (n < field.size())
        field[n] = 0x0D;
}

// The list has no stored count; it ends at the first slot whose first byte is zero. A full
// directory is ended by the limit instead, so no byte past the last slot is needed for the count.
int entry_count(const directory_block& dir)
{
    int n = 0;
    while (n < adfs::max_entries && dir[adfs::entry_at(n)] != 0)
        ++n;
    return n;
}

// The next sequence number, in BCD: 09 is followed by 10, 99 by 00.
std::uint8_t next_sequence(std::uint8_t s)
{
    if (s >= 0x99)
        return 0;
    // A low digit of 9 carries into the high one: 0x49 gives 0x40 + 0x10 = 0x50. A low digit above
    // 9, which is not BCD, carries the same way.
    return (s & 0x0F) >= 9 ? static_cast<std::uint8_t>((s & 0xF0) + 0x10) : static_cast<std::uint8_t>(s + 1);
}

std::uint8_t bump_sequence(directory_block& dir)
{
    // The head's number is the one counted from and the tail is overwritten with the result, so
    // the two are equal afterwards even if they differed before.
    const std::uint8_t s = next_sequence(dir[adfs::head_sequence]);
    dir[adfs::head_sequence] = dir[adfs::tail_sequence] = s;
    return s;
}

std::span<std::uint8_t> slot_bytes(directory_block& dir, int n)
{
    return std::span<std::uint8_t>(dir).subspan(adfs::entry_at(n), entry_bytes);
}
} // namespace

// ---- The free-space map.

std::optional<long> allocate_run(free_space_map& map, long sectors)
{
    if (sectors <= 0)
        return 0L;
    // The runs may be stored in any order, so indexes are sorted rather than the runs: the search
    // goes by disc position, while the erase below still hits the right place in the map.
    std::vector<std::size_t> order(map.runs.size());
    for (std::size_t n = 0; n < order.size(); ++n)
        order[n] = n;
    std::ranges::stable_sort(order, {}, [&](std::size_t n) { return map.runs[n].start; });
    for (const std::size_t n : order) {
        free_run& r = map.runs[n];
        if (r.length < sectors)
            continue;
        // Kept before the run is changed, since the erase makes `r` refer to something else or to
        // nothing.
        const long start = r.start;
        r.start += sectors;
        r.length -= sectors;
        if (r.length == 0)
            map.runs.erase(map.runs.begin() + static_cast<long>(n));
        return start;
    }
    return std::nullopt;
}

std::optional<long> allocate_within_track(free_space_map& map, long sectors, long track_sectors)
{
    // A block longer than a track must cross a track's end wherever it lies, so it is placed as if
    // tracks did not matter.
    if (track_sectors <= 0 || sectors > track_sectors)
        return allocate_run(map, sectors);
    std::vector<std::size_t> order(map.runs.size());
    for (std::size_t n = 0; n < order.size(); ++n)
        order[n] = n;
    std::ranges::stable_sort(order, {}, [&](std::size_t n) { return map.runs[n].start; });
    for (const std::size_t n : order) {
        // A copy, because the run in the map is shortened and the insert may move the runs in
        // memory, while the old start and length are still needed for the remainder.
        const free_run r = map.runs[n];
        long start = r.start;
        // With 16 sectors to a track and a block of 5, a start of 11 ends exactly at 16 and stays;
        // a start of 13 would reach 18, so it moves on by 3 to 16.
        if (start % track_sectors + sectors > track_sectors)
            start += track_sectors - start % track_sectors;
        if (start + sectors > r.start + r.length)
            continue;
        if (start == r.start) {
            map.runs[n].start += sectors;
            map.runs[n].length -= sectors;
            if (map.runs[n].length == 0)
                map.runs.erase(map.runs.begin() + static_cast<long>(n));
            return start;
        }
        // Taking 5 sectors at 16 from a run of 20 at 13 leaves 3 at 13 and 12 at 21. When the
        // block reaches the run's end there is no second piece, so even a full map can take it.
        const bool rest = start + sectors < r.start + r.length;
        if (rest && map.runs.size() >= static_cast<std::size_t>(adfs::max_free_runs))
            continue;
        map.runs[n].length = start - r.start;
        if (rest)
            map.runs.insert(map.runs.begin() + static_cast<long>(n) + 1,
                            {start + sectors, r.start + r.length - start - sectors});
        return start;
    }
    return std::nullopt;
}

// The sectors given back must not be in a free run already: the neighbours are compared only for
// touching exactly, and an overlap is not looked for.
bool release_run(free_space_map& map, long start, long sectors)
{
    if (sectors <= 0)
        return true;
    // The work is done on a copy, so that the refusal below leaves the caller's map unchanged, its
    // order included.
    std::vector<free_run> runs = map.runs;
    std::ranges::stable_sort(runs, {}, [](const free_run& r) { return r.start; });
    const auto after = std::ranges::find_if(runs, [&](const free_run& r) { return r.start > start; });
    const bool left = after != runs.begin() && std::prev(after)->start + std::prev(after)->length == start;
    const bool right = after != runs.end() && after->start == start + sectors;
    // Runs of 3 at 7 and 5 at 15, with 5 given back at 10, become one run of 13 at 7. The
    // right-hand length is added before that run is erased.
    if (left && right) {
        std::prev(after)->length += sectors + after->length;
        runs.erase(after);
    } else if (left) {
        std::prev(after)->length += sectors;
    } else if (right) {
        after->start = start;
        after->length += sectors;
    } else {
        // Only this case adds a run, so a full map still takes back sectors that touch a free run.
        if (runs.size() >= static_cast<std::size_t>(adfs::max_free_runs))
            return false;
        runs.insert(after, {start, sectors});
    }
    map.runs = std::move(runs);
    return true;
}

long longest_run(const free_space_map& map)
{
    // Stays 0 for a map without runs.
    long most = 0;
    for (const free_run& r : map.runs)
        most = std::max(most, r.length);
    return most;
}

// $ takes 5 sectors from sector 2, so the free run starts at 7: a disc of 640 sectors gets 633
// free. `sectors` must be more than 7 for the run to have any length.
free_space_map empty_map(long sectors)
{
    free_space_map m;
    m.sectors = sectors;
    const long first = adfs::root_sector + adfs::directory_sectors;
    m.runs.push_back({first, sectors - first});
    return m;
}

// ---- Directories.

const char* adfs_name_fault(const std::string& name)
{
    if (name.empty())
        return "an empty name";
    if (name.size() > adfs::name_bytes)
        return "more than 10 characters";
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 32 || b >= 127)
            return "a blank, a control byte or a byte past 126";
        // strchr also finds the zero byte that ends its string, but a zero byte in the name has
        // already been turned away by the test above.
        if (std::strchr(".:*#$&@^%", c) != nullptr)
            return "one of . : * # $ & @ ^ %";
    }
    return nullptr;
}

unsigned file_access(bool locked)
{
    return read_bit | write_bit | (locked ? locked_bit : 0u);
}

void encode_directory_entry(directory_block& dir, int n, const directory_entry& e)
{
    const std::span<std::uint8_t> b = slot_bytes(dir, n);
    put_field(b.first(adfs::name_bytes), e.name);
    // Access bit n goes into name byte n, whatever that byte holds. In a short name it can land on
    // the end mark or the padding: bit 2 of the name AB turns 0x0D into 0x8D, so a reader must
    // mask bit 7 before looking for the end.
    for (unsigned bit = 0; bit < 7; ++bit)
        if (e.access & (1u << bit))
            b[bit] |= 0x80;
    put_four(b, adfs::entry_load, e.loadaddress);
    put_four(b, adfs::entry_exec, e.execaddress);
    put_four(b, adfs::entry_length, e.length);
    put_three(b, adfs::entry_start, e.startsector);
    b[adfs::entry_sequence] = static_cast<std::uint8_t>(e.sequence);
}

// The scan stops at the first entry that the name comes before, so the result is meaningful only
// if the entries are already in name order. With no such entry it is the size of the list.
int slot_for_name(const std::vector<directory_entry>& entries, const std::string& name)
{
    int n = 0;
    while (n < static_cast<int>(entries.size()) && !adfs_name_before(name, entries[static_cast<std::size_t>(n)].name))
        ++n;
    return n;
}

int entry_named(const std::vector<directory_entry>& entries, const std::string& name)
{
    for (std::size_t n = 0; n < entries.size(); ++n)
        if (adfs_names_equal(entries[n].name, name))
            return static_cast<int>(n);
    return -1;
}

// A full directory is refused before any byte changes. An equal name is not looked for here;
// entry_named can tell the caller beforehand.
std::optional<int> insert_directory_entry(directory_block& dir, directory_entry e)
{
    const directory_block_reading before = decode_directory(dir);
    const int count = static_cast<int>(before.entries.size());
    if (count >= adfs::max_entries)
        return std::nullopt;
    const int slot = slot_for_name(before.entries, e.name);
    // The ranges overlap, hence memmove. With 3 entries and slot 1, entries 1 and 2 (52 bytes)
    // move to slots 2 and 3; for a new last entry nothing moves.
    std::memmove(&dir[adfs::entry_at(slot + 1)], &dir[adfs::entry_at(slot)],
                 entry_bytes * static_cast<std::size_t>(count - slot));
    // Raised before the entry is encoded, so that the entry carries the new number and not the one
    // the caller passed in.
    e.sequence = bump_sequence(dir);
    encode_directory_entry(dir, slot, e);
    // The list ends at the slot after the last entry (at 0x4CB after 47).
    dir[adfs::entry_at(count + 1)] = 0;
    return slot;
}

// `n` must be the slot of an existing entry: the byte count below is worked out from it as
// unsigned and would wrap round for a slot past the last.
void remove_directory_entry(directory_block& dir, int n)
{
    const int count = entry_count(dir);
    std::memmove(&dir[adfs::entry_at(n)], &dir[adfs::entry_at(n + 1)],
                 entry_bytes * static_cast<std::size_t>(count - n - 1));
    // Besides wiping the leftover copy of the last entry, this puts the zero byte that ends the
    // list one slot earlier.
    std::ranges::fill(slot_bytes(dir, count - 1), std::uint8_t{0});
    bump_sequence(dir);
}

void replace_directory_entry(directory_block& dir, int n, const directory_entry& e)
{
    directory_entry changed = e;
    // The sequence number in `e` is ignored; the entry gets the directory's new one.
    changed.sequence = bump_sequence(dir);
    encode_directory_entry(dir, n, changed);
}

void put_directory_title(directory_block& dir, const std::string& title)
{
    put_field(std::span<std::uint8_t>(dir).subspan(adfs::title_at, adfs::title_bytes), title);
    bump_sequence(dir);
}

// Unlike the other changes to a block, this leaves the sequence number as it is, which
// new_directory relies on to stay at 0.
void put_directory_parent(directory_block& dir, long parent, const std::string& name)
{
    put_field(std::span<std::uint8_t>(dir).subspan(adfs::own_name, adfs::name_bytes), name);
    put_three(dir, adfs::parent_at, parent);
}

directory_block new_directory(const std::string& name, long parent, const std::string& title)
{
    // The zero bytes already make an empty list and a sequence number of 0 at both ends.
    directory_block dir{};
    std::memcpy(&dir[adfs::head_marks], "Hugo", 4);
    std::memcpy(&dir[adfs::tail_marks], "Hugo", 4);
    put_directory_parent(dir, parent, name);
    // Written directly, since put_directory_title would raise the sequence number to 1.
    put_field(std::span<std::uint8_t>(dir).subspan(adfs::title_at, adfs::title_bytes), title);
    return dir;
}

// The sequence number is not set here; insert_directory_entry fills it in.
directory_entry subdirectory_entry(const std::string& name, long start)
{
    directory_entry e;
    e.name = name;
    e.access = directory_bit | locked_bit | read_bit;
    e.length = static_cast<std::uint32_t>(adfs::directory_bytes);
    e.startsector = start;
    return e;
}

// ---- Compaction.

compaction_plan plan_adfs_compaction(const adfs_disc& disc, long track_sectors)
{
    compaction_plan plan;
    plan.new_starts.resize(disc.tree.size());
    // $ gets no move, so its place in this list keeps the value set here.
    plan.new_directory_sector.assign(disc.tree.size(), adfs::root_sector);
    for (std::size_t d = 0; d < disc.tree.size(); ++d) {
        const adfs_directory& dir = disc.tree[d];
        plan.new_starts[d].resize(dir.entries.size());
        for (std::size_t k = 0; k < dir.entries.size(); ++k) {
            const directory_entry& e = dir.entries[k];
            // The old start stands for entries that get no move, such as empty files; the last
            // loop replaces it for the others.
            plan.new_starts[d][k] = e.startsector;
            const int sub = dir.subdirectories[k];
            const std::string name = adfs_full_name(dir.full_name, e.name);
            if (sub >= 0)
                plan.moves.push_back({e.startsector, 0, adfs::directory_sectors, adfs::directory_bytes, true, sub, name});
            else if (!e.is_directory() && e.length > 0)
                plan.moves.push_back(
                    {e.startsector, 0, sectors_for(e.length), static_cast<long>(e.length), false, -1, name});
        }
    }
    // The lookup of new starts at the end is a binary search on `from`, so this order must hold
    // until then. The laying order is kept in a separate list for that reason.
    std::ranges::stable_sort(plan.moves, {}, [](const compaction_move& m) { return m.from; });
    const long first = plan.end_sector;
    // With 16 sectors to a track, a directory at 11 fits and one at 12 crosses. With
    // `track_sectors` 0 nothing crosses and no gap arises, so the second call made for a disc too
    // full cannot call again.
    const auto crosses = [&](long at) {
        return track_sectors > 0 && at % track_sectors + adfs::directory_sectors > track_sectors;
    };
    // The order things are laid in: that of their old starts, a directory
    // that would cross a track's end waiting for the files after it.
    std::vector<compaction_move*> order;
    // Both lists point into plan.moves, which must not grow or be sorted from here on.
    std::vector<compaction_move*> waiting;
    long next = first;
    const auto put = [&](compaction_move* m) {
        order.push_back(m);
        next += m->sectors;
    };
    for (compaction_move& m : plan.moves) {
        // A directory also waits when others are waiting, even if it would fit, so that
        // directories taken from the queue keep their order.
        if (m.directory && (!waiting.empty() || crosses(next))) {
            waiting.push_back(&m);
            continue;
        }
        put(&m);
        // With 16 sectors to a track and `next` at 12, a directory waits; a file of 4 sectors
        // brings `next` to 16, and the directory goes in there.
        while (!waiting.empty() && !crosses(next)) {
            put(waiting.front());
            waiting.erase(waiting.begin());
        }
    }
    // A directory still waiting goes in at the latest place where it fits
    // and every directory after it, 5 sectors on, still does.
    std::vector<compaction_move*> unplaced;
    for (compaction_move* w : waiting) {
        // The start of each thing laid so far, with the end of the last one as an extra item.
        // Worked out afresh for each directory, since the one put in before has shifted what
        // follows it.
        std::vector<long> at(order.size() + 1, first);
        for (std::size_t k = 0; k < order.size(); ++k)
            at[k + 1] = at[k] + order[k]->sectors;
        bool placed = false;
        for (std::size_t i = order.size() + 1; i-- > 0;) {
            // Going in at or before place i pushes the directory there 5 sectors on. If it would
            // then cross, every earlier place would do the same to it, so the search ends.
            if (i < order.size() && order[i]->directory && crosses(at[i] + adfs::directory_sectors))
                break;
            // If the order ends at 28 with a file of 6 sectors from 22, a directory crosses at 28
            // (12 + 5 > 16) but fits at 22, and the file moves to 27.
            if (!crosses(at[i])) {
                order.insert(order.begin() + static_cast<long>(i), w);
                placed = true;
                break;
            }
        }
        if (!placed)
            unplaced.push_back(w);
    }
    // The count starts again because directories may have been put in among things already
    // counted.
    next = first;
    const auto lay = [&](compaction_move& m) {
        m.to = next;
        next += m.sectors;
        if (m.directory)
            plan.new_directory_sector[static_cast<std::size_t>(m.tree_index)] = m.to;
    };
    for (compaction_move* m : order)
        lay(*m);
    for (compaction_move* m : unplaced) {
        if (crosses(next)) {
            // With `next` at 28 and tracks of 16, the gap is 4 sectors and the directory starts at
            // 32.
            const long gap = track_sectors - next % track_sectors;
            plan.gaps.push_back({next, gap});
            next += gap;
        }
        lay(*m);
    }
    plan.end_sector = next;
    // A disc too full for the gaps is laid end to end.
    if (!plan.gaps.empty() && plan.end_sector > disc.map.sectors)
        return plan_adfs_compaction(disc, 0);
    // Each entry's new start: its directory's, or its file's.
    for (std::size_t d = 0; d < disc.tree.size(); ++d) {
        const adfs_directory& dir = disc.tree[d];
        for (std::size_t k = 0; k < dir.entries.size(); ++k) {
            const directory_entry& e = dir.entries[k];
            if (const int sub = dir.subdirectories[k]; sub >= 0) {
                plan.new_starts[d][k] = plan.new_directory_sector[static_cast<std::size_t>(sub)];
            } else if (!e.is_directory() && e.length > 0) {
                // The first pass made a move under this same condition, so the search finds one.
                // Two things with the same old start would both get the first one's place, so the
                // starts must differ.
                const auto hit = std::ranges::lower_bound(plan.moves, e.startsector, {}, &compaction_move::from);
                plan.new_starts[d][k] = hit->to;
            }
        }
    }
    return plan;
}

// Entry k of the tree is taken to be slot k of the block, so the block must hold the same entries
// in the same order as when the disc was read.
void apply_compaction(directory_block& dir, const compaction_plan& plan, const adfs_disc& disc, int tree_index)
{
    const auto d = static_cast<std::size_t>(tree_index);
    const std::vector<long>& starts = plan.new_starts[d];
    for (std::size_t k = 0; k < starts.size(); ++k)
        put_three(dir, adfs::entry_at(static_cast<int>(k)) + adfs::entry_start, starts[k]);
    const int parent = disc.tree[d].parent;
    // $ is its own parent, so it gets its own sector here.
    put_three(dir, adfs::parent_at,
              parent < 0 ? adfs::root_sector : plan.new_directory_sector[static_cast<std::size_t>(parent)]);
}

std::vector<std::uint8_t> compacted_disc(const sector_bytes& sector, long bytes, const adfs_disc& disc,
                                         const compaction_plan& plan)
{
    std::vector<std::uint8_t> after(static_cast<std::size_t>(bytes), 0);
    const auto copy_sectors = [&](long from, long to, long count) {
        // Stops at the first sector that would end past the image at either its old or its new
        // place. In an image of 10 sectors, 5 sectors moved from 8 to 7 give two copied; the rest
        // stay zero.
        for (long n = 0; n < count && (std::max(from, to) + n + 1) * adfs::sector_size <= bytes; ++n)
            std::copy_n(sector(from + n), adfs::sector_size, after.begin() + (to + n) * adfs::sector_size);
    };
    map_sector s0{}, s1{};
    std::copy_n(sector(0), adfs::sector_size, s0.begin());
    std::copy_n(sector(1), adfs::sector_size, s1.begin());
    free_space_map map = disc.map;
    // The gaps were recorded at rising sectors and end before `end_sector`, so adding the last run
    // after them keeps the runs in order of start.
    map.runs = plan.gaps;
    if (plan.end_sector < disc.map.sectors)
        map.runs.push_back({plan.end_sector, disc.map.sectors - plan.end_sector});
    encode_map(map, s0, s1);
    std::ranges::copy(s0, after.begin());
    std::ranges::copy(s1, after.begin() + adfs::sector_size);

    // Blocks are read from the old disc and not from `after`, so moves may overlap each other's
    // old places and be done in any order. There is no length check as for files: both places of a
    // directory must lie within `bytes`.
    const auto put_directory = [&](int tree_index, long from, long to) {
        directory_block dir{};
        for (long n = 0; n < adfs::directory_sectors; ++n)
            std::copy_n(sector(from + n), adfs::sector_size, dir.begin() + n * adfs::sector_size);
        apply_compaction(dir, plan, disc, tree_index);
        std::ranges::copy(dir, after.begin() + to * adfs::sector_size);
    };
    // $ stays where it is and has no move, but its entries still need their new starts.
    put_directory(0, adfs::root_sector, adfs::root_sector);
    for (const compaction_move& m : plan.moves) {
        if (m.directory)
            put_directory(m.tree_index, m.from, m.to);
        else
            copy_sectors(m.from, m.to, m.sectors);
    }
    return after;
}

} // namespace vasket
