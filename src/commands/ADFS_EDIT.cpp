// ADFS_EDIT: the image commands on an ADFS disc. Every change is one step,
// its writes in this order, each going out alone after the one before:
//   a file added:        its sectors, the map (the run taken), its directory;
//   a directory made:    its own block, the map, its parent directory;
//   an entry removed:    its directory, then the map (the run given back);
//   a rename:            its directory, then a directory's own name;
//   a file moved:        a copy of its sectors, the map, the new directory,
//                        the old directory, the map (the old run given back);
//   a title, a lock:     the directory; the boot option: the map.
// A run that ends between two writes leaves sectors that the map calls used
// and no directory holds (free space unaccounted, which -min gathers), or a
// moved file in both directories, each entry with a copy of its own; never an
// entry whose sectors the map calls free, nor two entries on the same sectors.
#include "ADFS_EDIT.h"

#include <algorithm>
#include <optional>

#include "MINIMALISEER.h"
#include "NIEUW_DISKB.h"
#include "adfs/adfs_edits.h"
#include "adfs/adfs_image.h"
#include "adfs/adfs_names.h"
#include "archive/info_file.h"
#include "dfs/dfs_names.h"
#include "dfs/image_sides.h"
#include "host/byte_file.h"
#include "host/console.h"
#include "host/image_lock.h"
#include "host/output.h"
#include "host/replace_file.h"

namespace vasket {

namespace {

// A disc without $ is no ADFS disc; a disc with problems is never changed: a
// run that overlaps a file, or a file listed twice, would lose a file to the
// next step.
void refuse_damage(const adfs_disc& disc, const std::string& file)
{
    if (!disc.root)
        fail("File %s is no ADFS image: %s\n", file.c_str(), disc.problems.back().c_str());
    if (!disc.problems.empty())
        fail("File %s: the ADFS disc is damaged and is not changed (-check lists its problems)\n", file.c_str());
}

// An ADFS disc open for update, refused when damaged.
class adfs_change {
public:
    // `held`: the caller holds the image's lock for a change (open_image), and
    // the image is opened again here without one; else the lock is taken here.
    adfs_change(const image_name& name, bool held) : file_(name.file)
    {
        image_ = held ? byte_file(name.file, byte_file::mode::read_write)
                      : open_image(name.file, byte_file::mode::read_write, image_access::change);
        if (!image_)
            fail("File %s cannot be opened\n\n", name.file.c_str());
        side_.emplace(image_, side_of(name, image_, side_use::change_adfs));
        disc_.emplace(*side_);
        refuse_damage(disc_->disc(), file_);
    }
    adfs_change(const adfs_change&) = delete;
    adfs_change& operator=(const adfs_change&) = delete;

    adfs_image& disc() { return *disc_; }
    const adfs_disc& read() const { return disc_->disc(); }

    // A write of the step that failed ends the run; what was written before stays.
    void written(bool ok) const
    {
        if (!ok)
            fail("File %s cannot be written\n", file_.c_str());
    }
    directory_block directory(long sector)
    {
        const std::optional<directory_block> dir = disc_->read_directory(sector);
        if (!dir)
            fail("File %s: directory at sector %ld cannot be read\n", file_.c_str(), sector);
        return *dir;
    }
    void close()
    {
        written(side_->flush());
        written(image_.close());
    }

private:
    std::string file_;
    byte_file image_;
    std::optional<image_side> side_;
    std::optional<adfs_image> disc_;
};

// A list argument as the directory it lies in and its own name: "GAMES.ELITE"
// is ELITE in $.GAMES.
struct placed_name {
    std::string directory; // empty for $ itself
    std::string leaf;
    std::string full() const { return directory.empty() ? leaf : adfs_full_name(directory, leaf); }
};

placed_name place(const std::string& argument)
{
    const std::string full = adfs_list_name(argument);
    const std::size_t dot = full.rfind('.');
    if (dot == std::string::npos)
        return {"", full};
    return {full.substr(0, dot), full.substr(dot + 1)};
}

// Where an entry stands in the tree as it is now; -1s when it is not there.
struct found_entry {
    int directory = -1;
    int entry = -1;
};

found_entry find_entry(adfs_image& disc, const placed_name& p)
{
    if (p.directory.empty())
        return {};
    const int d = disc.find_directory(p.directory);
    if (d < 0)
        return {};
    return {d, entry_named(disc.disc().tree[static_cast<std::size_t>(d)].entries, p.leaf)};
}

// Why a new entry called `p` cannot go into the disc as it stands: a line's
// middle part ("no directory $.GAMES on the diskimage"); empty when it can.
// `d` receives the directory it goes into.
std::string placing_fault(adfs_image& disc, const placed_name& p, int& d)
{
    if (const char* fault = adfs_name_fault(p.leaf))
        return formatted("%s is no ADFS name (%s)", p.full().c_str(), fault);
    d = p.directory.empty() ? -1 : disc.find_directory(p.directory);
    if (d < 0)
        return formatted("no directory %s on the diskimage", p.directory.c_str());
    const adfs_directory& dir = disc.disc().tree[static_cast<std::size_t>(d)];
    if (const int taken = entry_named(dir.entries, p.leaf); taken >= 0)
        return formatted("name %s is taken by %s on the diskimage", p.full().c_str(),
                         adfs_full_name(dir.full_name, dir.entries[static_cast<std::size_t>(taken)].name).c_str());
    if (dir.entries.size() >= static_cast<std::size_t>(adfs::max_entries))
        return formatted("directory %s is full (47 entries)", dir.full_name.c_str());
    return "";
}

std::string no_room(const free_space_map& map, long sectors)
{
    return formatted("no free run holds its %ld sector%s (%ld free in all, %ld the longest run)", sectors,
                     sectors == 1 ? "" : "s", map.free_sectors(), longest_run(map));
}

// The arguments after the image name.
std::vector<std::string> arguments_after(int argc, char* argv[], int options)
{
    std::vector<std::string> list;
    for (int i = options + 2; i < argc; ++i)
        list.emplace_back(argv[i]);
    return list;
}

// How the arguments of a list name an entry: exactly (letter case ignored),
// by a pattern, or not.
enum class named { no, exactly, by_pattern };

named how_named(const std::vector<std::string>& list, const std::string& full_name)
{
    bool pattern = false;
    for (const std::string& argument : list) {
        if (!adfs_name_matches(argument, full_name))
            continue;
        if (!holds_wildcard(argument))
            return named::exactly;
        pattern = true;
    }
    return pattern ? named::by_pattern : named::no;
}

} // namespace

bool adfs_new(const std::string& disk, bool only_if_free)
{
    // The old file is held locked until the new disc stands, so that no run
    // writes into it meanwhile, and a run that waited for it finds the new one.
    const long sectors = adfs_disc_sectors(disk);
    image_name name;
    name.file = disk;
    name.k = image_name::kind::adfs;
    const byte_file old = open_image(disk, byte_file::mode::read, image_access::change);
    whole_file image(disk);
    if (!image)
        fail("File %s cannot be opened\n\n", disk.c_str());
    image_side view(image.file(), chosen_side(name));
    view.write_at(0, empty_disc_map(sectors));
    view.write_at(adfs::root_sector * adfs::sector_size, new_directory("$", adfs::root_sector, "$"));
    view.write_zeros_at((adfs::root_sector + adfs::directory_sectors) * adfs::sector_size,
                        sectors * adfs::sector_size);
    if (!view.flush())
        fail("File %s cannot be written\n", disk.c_str());
    return commit_new_image(image, disk, only_if_free);
}

namespace {
// -a[b][r]: the archive files of argv from options + 2 on; the caller holds the
// image's lock.
void adfs_add(const image_name& name, int argc, char* argv[], int options, bool remove_file, bool use_infofiles)
{
    if (argc - options < 3)
        fail("No archive file list given\n");
    const std::string& disk = name.file;
    adfs_change change(name, true);
    adfs_image& disc = change.disc();

    for (int i = options + 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (is_info_file_argument(argument))
            continue;
        const auto skip = [&](const std::string& why) {
            say("Archive file %s: %s, skipping file\n", argument.c_str(), why.c_str());
            note_failed_file();
        };

        // 1. The info file, then the archive file.
        const std::string infonaam = info_file_name(argument);
        byte_file info;
        if (use_infofiles) {
            info = open_info_file(infonaam);
            if (!info) {
                note_failed_file();
                continue;
            }
        }
        byte_file archive(argument, byte_file::mode::read);
        const long length = archive ? archive.size() : -1;
        if (length < 0) {
            say("Archive file %s cannot be opened\n", argument.c_str());
            note_failed_file();
            continue;
        }
        if (same_file(argument, disk)) {
            say("Archive file %s is the diskimage itself, skipping file\n", argument.c_str());
            note_failed_file();
            continue;
        }

        // 2. The full name, addresses and access; letter b: the archive file's
        //    own name in $, addresses 0.
        directory_entry e;
        std::string full = argument.substr(argument.rfind('/') + 1);
        bool locked = false;
        if (use_infofiles) {
            const info_line line = read_adfs_info_file(argument, info, 98);
            info.close();
            full = line.bbcfile_naam;
            e.loadaddress = line.loadaddress;
            e.execaddress = line.execaddress;
            locked = info_locked(line.rest_string);
        }
        const placed_name where = place(full);
        int d = -1;
        if (const std::string fault = placing_fault(disc, where, d); !fault.empty()) {
            skip(fault);
            continue;
        }
        const adfs_directory dir = disc.disc().tree[static_cast<std::size_t>(d)];
        e.name = where.leaf;
        e.access = file_access(locked);
        e.length = static_cast<std::uint32_t>(length);

        // 3. The first run that holds it.
        free_space_map map = disc.disc().map;
        const long sectors = sectors_for(length);
        const std::optional<long> start = allocate_run(map, sectors);
        if (!start) {
            skip(no_room(map, sectors));
            continue;
        }
        e.startsector = *start;

        // 4. Its sectors, into space the map still calls free; a file that gave
        //    fewer bytes than its size said gets no entry.
        say("adding file %s\n", argument.c_str());
        const long copied = sectors > 0 ? disc.write_file(archive, *start, length) : 0;
        archive.close();
        if (copied < length)
            fail("Archive file %s cannot be read\n", argument.c_str());
        change.written(disc.flush());

        // 5. The map, then the directory: between the two the sectors are
        //    taken and no entry holds them.
        if (sectors > 0)
            change.written(disc.write_map(map));
        directory_block block = change.directory(dir.sector);
        insert_directory_entry(block, e);
        change.written(disc.write_directory(dir.sector, block));

        // 6. Letter r: only a file that is safely on the image is deleted.
        if (remove_file) {
            vasket::remove_file(argument);
            if (!same_file(infonaam, disk))
                vasket::remove_file(infonaam);
        }
        disc.reread();
    }
    say("\n");
    change.close();
}
} // namespace

void adfs_delete(const image_name& name, const std::vector<std::string>& list)
{
    adfs_change change(name, false);
    adfs_image& disc = change.disc();

    // 1. What the list names, decided against the disc as it stands: files
    //    named or matched (a locked one only when named exactly), directories
    //    named exactly.
    std::vector<std::string> files;
    std::vector<std::string> directories;
    bool refused = false;
    for (const adfs_directory& dir : change.read().tree) {
        for (const directory_entry& e : dir.entries) {
            const std::string full = adfs_full_name(dir.full_name, e.name);
            const named how = how_named(list, full);
            if (how == named::no)
                continue;
            if (e.is_directory()) {
                if (how == named::exactly)
                    directories.push_back(full);
            } else if (how == named::by_pattern && e.locked()) {
                say("File %s is locked, not removed\n", full.c_str());
                refused = true;
            } else {
                files.push_back(full);
            }
        }
    }
    // The files first, then the directories from the deepest up, so that a
    // directory emptied by the same list goes too.
    std::ranges::reverse(directories);

    // 2. One step each: the entry out of its directory, then its sectors back.
    int removed = 0;
    const auto remove = [&](const std::string& full, bool directory) {
        const found_entry at = find_entry(disc, place(full));
        if (at.entry < 0)
            return;
        const adfs_directory dir = disc.disc().tree[static_cast<std::size_t>(at.directory)];
        const directory_entry e = dir.entries[static_cast<std::size_t>(at.entry)];
        if (directory) {
            const int sub = dir.subdirectories[static_cast<std::size_t>(at.entry)];
            if (sub < 0 || !disc.disc().tree[static_cast<std::size_t>(sub)].entries.empty()) {
                say("Directory %s is not empty, not removed\n", full.c_str());
                refused = true;
                return;
            }
        }
        directory_block block = change.directory(dir.sector);
        remove_directory_entry(block, at.entry);
        change.written(disc.write_directory(dir.sector, block));
        free_space_map map = disc.disc().map;
        const long sectors = directory ? adfs::directory_sectors : sectors_for(e.length);
        if (release_run(map, e.startsector, sectors))
            change.written(disc.write_map(map));
        else
            say("The free-space map holds 82 runs: the %ld sectors of %s stay out of it until -min\n", sectors,
                full.c_str());
        say(directory ? "Directory %s removed\n" : "File %s removed\n", full.c_str());
        ++removed;
        disc.reread();
    };
    for (const std::string& full : files)
        remove(full, false);
    for (const std::string& full : directories)
        remove(full, true);
    change.close();

    say("  %d file%s removed\n", removed, removed == 1 ? "" : "s");
    if (refused)
        end_run(1);
}

void make_directories(int argc, char* argv[], int options)
{
    require_arguments(argc, options, 2);
    const std::string given = argument_or_ask(argc, argv, options, 1, "Name of the bbc disk image?", 50);
    std::string refusal;
    const image_name name = parse_image_name(given, refusal);
    if (name.file.empty())
        fail("%s", refusal.c_str());
    const std::vector<std::string> list = arguments_after(argc, argv, options);
    if (list.empty())
        end_with_usage();
    if (name.k != image_name::kind::adfs)
        fail("File %s is a DFS image: its directories are the letters before the names of its files\n",
             name.file.c_str());

    adfs_change change(name, false);
    adfs_image& disc = change.disc();
    for (const std::string& argument : list) {
        const placed_name where = place(argument);
        const auto refuse = [&](const std::string& why) {
            say("Directory %s: %s, not made\n", where.full().c_str(), why.c_str());
            note_failed_file();
        };
        int d = -1;
        if (const std::string fault = placing_fault(disc, where, d); !fault.empty()) {
            refuse(fault);
            continue;
        }
        const adfs_directory parent = disc.disc().tree[static_cast<std::size_t>(d)];
        free_space_map map = disc.disc().map;
        // Within one track, so that every later change of it is one write.
        const std::optional<long> start =
            allocate_within_track(map, adfs::directory_sectors, disc.track_sectors());
        if (!start) {
            refuse(disc.track_sectors() > 0 && longest_run(map) >= adfs::directory_sectors
                       ? formatted("no free run holds its 5 sectors within one track (%ld free in all)",
                                   map.free_sectors())
                       : no_room(map, adfs::directory_sectors));
            continue;
        }
        // Its own block into free space, the map, then the entry in its parent.
        change.written(disc.write_directory(*start, new_directory(where.leaf, parent.sector, where.leaf)));
        change.written(disc.write_map(map));
        directory_block block = change.directory(parent.sector);
        insert_directory_entry(block, subdirectory_entry(where.leaf, *start));
        change.written(disc.write_directory(parent.sector, block));
        say("Directory %s made\n", where.full().c_str());
        disc.reread();
    }
    change.close();
}

namespace {
// -min: the disc laid end to end into a new image, the old one kept as IMAGE%;
// the caller holds the image's lock.
void adfs_compact(const image_name& name)
{
    const std::string& disk = name.file;
    const std::string backupnaam = disk + "%";

    // 1. The disc as it is, whole in memory, and where each thing goes.
    byte_file image_file(disk, byte_file::mode::read);
    if (!image_file)
        fail("File %s cannot be opened\n\n", disk.c_str());
    const side_layout layout = side_of(name, image_file, side_use::change_adfs);
    image_side image(image_file, layout);
    const adfs_image reading(image);
    const adfs_disc& disc = reading.disc();
    refuse_damage(disc, disk);
    const compaction_plan plan = plan_adfs_compaction(disc, reading.track_sectors());
    const long disc_end = disc.map.sectors;
    const bool in_place = std::ranges::all_of(plan.moves, [](const compaction_move& m) { return m.from == m.to; });
    std::vector<free_run> runs_after = plan.gaps;
    if (plan.end_sector < disc_end)
        runs_after.push_back({plan.end_sector, disc_end - plan.end_sector});
    std::vector<free_run> runs_now = disc.map.runs;
    std::ranges::stable_sort(runs_now, {}, &free_run::start);
    const auto same_run = [](const free_run& a, const free_run& b) { return a.start == b.start && a.length == b.length; };
    if (in_place && std::ranges::equal(runs_now, runs_after, same_run))
        return;

    // The whole file in one read; the disc's sectors taken from it as the side
    // view places them.
    std::vector<std::uint8_t> file(static_cast<std::size_t>(std::max(image_file.size(), 0L)));
    if (image_file.read_at(0, file) != file.size())
        fail("File %s cannot be read\n", disk.c_str());
    const long side_end = std::max(image.size(), 0L);
    if (layout.side_bytes(static_cast<long>(file.size())) < side_end)
        fail("File %s cannot be read\n", disk.c_str());
    const auto sector = [&](long n) { return file.data() + layout.file_offset(n * adfs::sector_size); };

    // 2. The new disc in memory; the sectors freed become zero bytes.
    for (const compaction_move& m : plan.moves)
        if (m.from != m.to)
            say("startsector %4ld > %4ld %s\n", m.from, m.to, m.name.c_str());
    const std::vector<std::uint8_t> after = compacted_disc(sector, side_end, disc, plan);

    // 3. The old image becomes the backup before anything is written; the new
    //    one takes the image's name only whole.
    keep_old_image(disk, backupnaam);
    //    The new file whole in memory, written in one piece: the old file's
    //    bytes with the disc's sectors put where the side view puts them.
    place_side_bytes(layout, after, file);
    whole_file fresh(disk, false);
    if (!fresh)
        fail("File %s cannot be opened\n\n", disk.c_str());
    fresh.file().write(file);
    if (!fresh.commit())
        fail("File %s cannot be written\n", disk.c_str());
}
} // namespace

void adfs_title(const image_name& name, const std::string& title)
{
    if (title.size() > adfs::title_bytes)
        fail("Title %s is longer than 19 characters\n", title.c_str());
    adfs_change change(name, false);
    directory_block root = change.directory(adfs::root_sector);
    put_directory_title(root, title);
    change.written(change.disc().write_directory(adfs::root_sector, root));
    change.close();
}

void adfs_boot_option(const image_name& name, int bootoption)
{
    adfs_change change(name, false);
    free_space_map map = change.read().map;
    map.bootoption = bootoption;
    change.written(change.disc().write_map(map));
    change.close();
}

void adfs_lock(const image_name& name, const std::vector<std::string>& list, bool locked)
{
    adfs_change change(name, false);
    adfs_image& disc = change.disc();
    std::vector<bool> found(list.size(), false);
    // One write for each directory whose entries change.
    for (const adfs_directory& dir : change.read().tree) {
        std::optional<directory_block> block;
        for (std::size_t k = 0; k < dir.entries.size(); ++k) {
            directory_entry e = dir.entries[k];
            const std::string full = adfs_full_name(dir.full_name, e.name);
            bool chosen = false;
            for (std::size_t i = 0; i < list.size(); ++i)
                if (adfs_name_matches(list[i], full))
                    chosen = found[i] = true;
            if (!chosen)
                continue;
            say(e.is_directory() ? (locked ? "Directory %s locked\n" : "Directory %s unlocked\n")
                                 : (locked ? "File %s locked\n" : "File %s unlocked\n"),
                full.c_str());
            const unsigned access = locked ? e.access | locked_bit : e.access & ~locked_bit;
            if (access == e.access)
                continue;
            e.access = access;
            if (!block)
                block = change.directory(dir.sector);
            replace_directory_entry(*block, static_cast<int>(k), e);
        }
        if (block)
            change.written(disc.write_directory(dir.sector, *block));
    }
    bool all_found = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!found[i]) {
            say("No file %s on the diskimage\n", adfs_list_name(list[i]).c_str());
            all_found = false;
        }
    }
    change.close();
    if (!all_found)
        end_run(1);
}

void adfs_rename(const image_name& name, const std::string& from, const std::string& to)
{
    adfs_change change(name, false);
    adfs_image& disc = change.disc();
    const placed_name old_place = place(from);
    const placed_name new_place = place(to);

    // 1. OLD named exactly, unlocked; NEW a free name in a directory; a
    //    directory keeps its parent.
    const found_entry at = holds_wildcard(from) ? found_entry{} : find_entry(disc, old_place);
    if (at.entry < 0)
        fail("No file %s on the diskimage\n", old_place.full().c_str());
    const adfs_directory source = disc.disc().tree[static_cast<std::size_t>(at.directory)];
    directory_entry e = source.entries[static_cast<std::size_t>(at.entry)];
    const std::string old_full = adfs_full_name(source.full_name, e.name);
    const char* const what = e.is_directory() ? "Directory" : "File";
    if (e.locked())
        fail("%s %s is locked\n", what, old_full.c_str());
    if (const char* fault = adfs_name_fault(new_place.leaf))
        fail("Name %s is not an ADFS name: %s\n", new_place.full().c_str(), fault);
    const int d = new_place.directory.empty() ? -1 : disc.find_directory(new_place.directory);
    if (d < 0)
        fail("No directory %s on the diskimage\n", new_place.directory.c_str());
    const adfs_directory target = disc.disc().tree[static_cast<std::size_t>(d)];
    const bool same_directory = d == at.directory;
    if (const int taken = entry_named(target.entries, new_place.leaf); taken >= 0 && !(same_directory && taken == at.entry))
        fail("Name %s is taken by %s on the diskimage\n", new_place.full().c_str(),
             adfs_full_name(target.full_name, target.entries[static_cast<std::size_t>(taken)].name).c_str());
    if (!same_directory && e.is_directory())
        fail("Directory %s stays in %s: only files move between directories\n", old_full.c_str(),
             source.full_name.c_str());
    if (!same_directory && target.entries.size() >= static_cast<std::size_t>(adfs::max_entries))
        fail("Directory %s is full (47 entries)\n", target.full_name.c_str());
    e.name = new_place.leaf;
    const std::string new_full = adfs_full_name(target.full_name, e.name);

    if (same_directory) {
        // 2. Within one directory: one write of it, then a directory's own name.
        directory_block block = change.directory(source.sector);
        remove_directory_entry(block, at.entry);
        insert_directory_entry(block, e);
        change.written(disc.write_directory(source.sector, block));
        if (e.is_directory()) {
            directory_block own = change.directory(e.startsector);
            put_directory_parent(own, source.sector, e.name);
            change.written(disc.write_directory(e.startsector, own));
        }
    } else {
        // 3. Between two directories the file moves as a copy: its sectors
        //    copied into the first free run that holds them, the map, the new
        //    directory, the old directory, then the old sectors given back. So
        //    a run that ends on the way leaves the file in one directory or the
        //    other, or in both with a copy each, and never two entries on the
        //    same sectors.
        free_space_map map = disc.disc().map;
        const long old_start = e.startsector;
        const long sectors = sectors_for(e.length);
        const std::optional<long> start = allocate_run(map, sectors);
        if (!start)
            fail("File %s cannot move: %s\n", old_full.c_str(), no_room(map, sectors).c_str());
        if (sectors > 0) {
            if (disc.copy_sectors(old_start, *start, sectors) < sectors * adfs::sector_size)
                fail("File %s cannot be read\n", name.file.c_str());
            change.written(disc.flush());
            change.written(disc.write_map(map));
            e.startsector = *start;
        }
        directory_block into = change.directory(target.sector);
        insert_directory_entry(into, e);
        change.written(disc.write_directory(target.sector, into));
        directory_block out = change.directory(source.sector);
        remove_directory_entry(out, at.entry);
        change.written(disc.write_directory(source.sector, out));
        if (sectors > 0 && release_run(map, old_start, sectors))
            change.written(disc.write_map(map));
    }
    say("%s %s renamed to %s\n", what, old_full.c_str(), new_full.c_str());
    change.close();
}

void change_adfs_image(const image_name& name, byte_file& image, adfs_change_command command, int argc, char* argv[],
                       int options, bool remove_file, bool use_infofiles)
{
    const std::string& disk = name.file;
    switch (command) {
    case adfs_change_command::add:
        // A file that exists but cannot be read is never replaced by an empty
        // disc; a link that points nowhere is no image, and gets one. A disc that
        // another run made meanwhile is taken as it is.
        if (!image) {
            const file_kind kind = kind_of(disk);
            if (kind == file_kind::none || kind == file_kind::dangling_link) {
                if (adfs_new(disk, kind != file_kind::dangling_link))
                    say("New diskimage made\n");
            }
            image = open_image(disk, byte_file::mode::read, image_access::change);
            if (!image)
                fail("File %s cannot be opened\n\n", disk.c_str());
        }
        adfs_add(name, argc, argv, options, remove_file, use_infofiles);
        return;
    case adfs_change_command::compact:
        if (!image)
            fail("File %s cannot be opened\n\n", disk.c_str());
        adfs_compact(name);
        return;
    case adfs_change_command::resize:
        fail("File %s is an ADFS disc: its size is that of its kind (S, M or L)\n", disk.c_str());
    }
}

} // namespace vasket
