// Changes to the blocks of an ADFS disc held in memory: runs taken from and
// given back to the free-space map, entries put into and taken out of a
// directory in name order, a new directory, and the plan that lays a tree end
// to end. Pure functions; the caller reads the blocks, changes them here and
// writes them back through the side view in the order its step needs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "adfs/adfs_disc.h"
#include "adfs/directory.h"
#include "adfs/free_space_map.h"

namespace vasket {

using directory_block = std::array<std::uint8_t, adfs::directory_bytes>;

// ---- The free-space map.

// Takes `sectors` from the start of the first run, lowest on the disc first,
// that holds them: the run is shortened, or removed when the file fills it.
// Returns the first sector taken; none when no run is long enough. Nothing is
// taken for 0 sectors (the start is then 0).
std::optional<long> allocate_run(free_space_map& map, long sectors);

// As allocate_run, for a block that must lie within one track of
// `track_sectors` (a directory on a disc whose tracks are apart in its file,
// so that each change of it is one write): the lowest start in a free run
// from which the block does not cross a track's end. A start inside a run
// splits it in two; such a start is passed over when the map holds 82 runs.
// With `track_sectors` 0, allocate_run.
std::optional<long> allocate_within_track(free_space_map& map, long sectors, long track_sectors);

// Gives `sectors` from `start` back: the runs are kept in order of their start,
// and the new one merges with the run that ends where it begins, the run that
// begins where it ends, or both. False, and the map as it was, when the new
// run would be an 83rd; the sectors are then free but not in the map.
bool release_run(free_space_map& map, long start, long sectors);

// The longest run, in sectors.
long longest_run(const free_space_map& map);

// The map of an empty disc of `sectors`: one free run after $.
free_space_map empty_map(long sectors);

// ---- Directories.

// Why `name` cannot be an ADFS name; nullptr when it can: 1 to 10 characters,
// none of them a full stop, : * # $ & @ ^ %, a blank or a control byte, and no
// byte of 128 or more (bit 7 of a name byte holds an access bit).
const char* adfs_name_fault(const std::string& name);

// The access bits of an archive file added with the info file's locked flag:
// R and W, and L when locked.
unsigned file_access(bool locked);

// Writes `e` into slot `n`: the name (ended by 0x0D when shorter than 10),
// the access bits in bit 7 of the first 7 name bytes, the addresses, length,
// start sector and sequence number.
void encode_directory_entry(directory_block& dir, int n, const directory_entry& e);

// The slot that a new entry called `name` takes among `entries`: after every
// name that comes before it.
int slot_for_name(const std::vector<directory_entry>& entries, const std::string& name);

// The entry whose name equals `name` with letter case ignored; -1 when none.
int entry_named(const std::vector<directory_entry>& entries, const std::string& name);

// Puts `e` into its slot in name order, moving the entries after it up one;
// the directory's sequence number goes up by one (BCD) at both its places, and
// the new entry carries it. Returns the slot; none when the directory holds 47.
std::optional<int> insert_directory_entry(directory_block& dir, directory_entry e);

// Takes the entry in slot `n` out, moving the entries after it down one and
// clearing the last slot; the sequence number goes up by one.
void remove_directory_entry(directory_block& dir, int n);

// Writes `e` over the entry in slot `n` (its place in the order is the
// caller's); the sequence number goes up by one.
void replace_directory_entry(directory_block& dir, int n, const directory_entry& e);

// The title at 0x4D9 (at most 19 characters, ended by 0x0D when shorter); the
// sequence number goes up by one.
void put_directory_title(directory_block& dir, const std::string& title);

// The start sector of the parent at 0x4D6 and the directory's own name at 0x4CC.
void put_directory_parent(directory_block& dir, long parent, const std::string& name);

// A directory with no entries: "Hugo" at both places, sequence number 0, its
// own name, its parent's start sector (its own for $) and its title.
directory_block new_directory(const std::string& name, long parent, const std::string& title);

// The entry that stands in a directory for a subdirectory at `start`: access
// D, L and R, length 1280, addresses 0.
directory_entry subdirectory_entry(const std::string& name, long start);

// ---- Compaction.

// Where each thing of the tree goes when the disc is laid end to end: $ stays
// at sector 2, every other directory and every file follows in the order of
// their old start sectors. On a disc whose tracks lie apart in its file, a
// directory that would cross a track's end waits for the files after it, or
// goes in before files laid earlier, so that each later change of it is one
// write; where neither way fits it, the sectors up to the track's end stay
// free, a run of their own.
struct compaction_move {
    long from = 0;        // old start sector
    long to = 0;          // new start sector
    long sectors = 0;
    long length = 0;      // bytes of a file; 1280 for a directory
    bool directory = false;
    int tree_index = -1;  // the directory's index in the tree; -1 for a file
    std::string name;     // the full name
};

struct compaction_plan {
    std::vector<compaction_move> moves;          // by old start sector
    // Per directory of the tree, per entry: its new start sector.
    std::vector<std::vector<long>> new_starts;
    std::vector<long> new_directory_sector;      // per directory of the tree
    std::vector<free_run> gaps;                  // left free before a directory
    long end_sector = adfs::root_sector + adfs::directory_sectors; // the first sector after the last thing
};

// The plan for a disc read whole: every directory read, nothing past the disc.
// `track_sectors` as for allocate_within_track.
compaction_plan plan_adfs_compaction(const adfs_disc& disc, long track_sectors = 0);

// A directory's block with the start sectors of `plan` in its entries and its
// parent's new start sector; the sequence number stays.
void apply_compaction(directory_block& dir, const compaction_plan& plan, const adfs_disc& disc, int tree_index);

// The whole disc laid out by `plan`: the map with the plan's gaps and one free
// run after the last thing (its other bytes as they were), each directory moved with its new
// start sectors, each file's sectors moved; every other byte zero. `sector`
// gives the 256 bytes of a sector of the disc as it was, `bytes` is how many
// the image holds.
using sector_bytes = std::function<const std::uint8_t*(long sector)>;
std::vector<std::uint8_t> compacted_disc(const sector_bytes& sector, long bytes, const adfs_disc& disc,
                                         const compaction_plan& plan);

} // namespace vasket
