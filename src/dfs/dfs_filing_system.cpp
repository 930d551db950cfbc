/*
 * Reads a side's catalogue once, in the constructor, and answers each later call from that copy.
 * The constructor fills the header, the disc fields and a tree of one directory, "$", whose
 * entries stay empty unless the whole catalogue was there. Listing prints from the header and the
 * entry it is given, while selection and the problem report go back to the raw bytes in cat_.
 */
#include "dfs/dfs_filing_system.h"

#include "archive/host_names.h"
#include "dfs/check.h"
#include "dfs/dfs_names.h"
#include "host/output.h"

namespace vasket {

// Leaves whole_name unset; the constructor fills it where the stored name differs.
disc_entry dfs_disc_entry(const catalogue_entry& e)
{
    disc_entry d;
    d.name = bbcfile_naam(e);
    d.leaf = e.name;
    d.loadaddress = e.loadaddress;
    d.execaddress = e.execaddress;
    d.length = e.length;
    d.startsector = e.startsector;
    d.locked = e.locked;
    return d;
}

dfs_filing_system::dfs_filing_system(image_side& side) : filing_system(side)
{
    // Bytes past the end of the side read as 0.
    got_ = side.read_at(0, cat_);
    side_bytes_ = side.size();
    // With the side's size unknown (-1), the count of bytes read stands in for it; problems() does
    // the same.
    const long held = side_bytes_ < 0 ? static_cast<long>(got_) : side_bytes_;
    whole_ = got_ == cat_.size() && held >= dfs::catalogue_bytes;
    // Decoded even from a short catalogue, with the missing bytes as 0, so the fields always have
    // values; whole_ tells whether they can be relied on.
    header_ = decode_header(cat_);
    fields_.title = header_.bbcdisk_naam;
    fields_.bootoption = header_.bootoption;
    fields_.sectors = header_.sectorsondisk;
    disc_directory catalogue;
    catalogue.name = "$";
    catalogue.title = header_.bbcdisk_naam;
    if (whole_) {
        const catalogue_reading reading = read_catalogue_bytes(cat_);
        for (std::size_t n = 0; n < reading.entries.size(); ++n) {
            catalogue.entries.push_back(dfs_disc_entry(reading.entries[n]));
            // Kept only when decoding lost something of the stored bytes. An empty whole_name
            // therefore means that name is already complete.
            if (reading.names[n] != catalogue.entries.back().name)
                catalogue.entries.back().whole_name = reading.names[n];
        }
    }
    tree_.push_back(std::move(catalogue));
}

std::string dfs_filing_system::refusal(const std::string&) const
{
    if (side_bytes_ < dfs::catalogue_bytes)
        return "nothing on the diskimage\n\n";
    if (header_.files % 8 != 0)
        return "bad diskimage (fileno byte)\n";
    return "";
}

std::vector<std::string> dfs_filing_system::problems() const
{
    const long held = side_bytes_ < 0 ? static_cast<long>(got_) : side_bytes_;
    // Cut to the bytes really present, so a side of 300 bytes is reported as too short with that
    // number instead of having its zero filling decoded as a catalogue.
    const auto catalogue = std::span<const std::uint8_t>(cat_).first(std::min(got_, static_cast<std::size_t>(held)));
    return catalogue_problems(catalogue, held, side_.layout().most_sectors());
}

std::optional<std::string> dfs_filing_system::host_name(const disc_entry& e, bool no_bbc_dir) const
{
    const std::string safe = host_safe_name(e.name);
    return no_bbc_dir ? reduceer_unix_naam(safe) : safe;
}

std::function<bool(const disc_entry&)> dfs_filing_system::selection(const std::vector<std::string>& list) const
{
    // The list's patterns are decided against the whole catalogue first.
    auto chosen = std::make_shared<name_selection>(list, catalogue_names(cat_));
    // The shared pointer keeps the selection alive after this call returns, and copies of the
    // function share it instead of repeating the decisions.
    return [chosen](const disc_entry& e) { return chosen->selects(e.name); };
}

std::string dfs_filing_system::shown_argument(const std::string& argument) const
{
    return name_selection({argument}, catalogue_names(cat_)).shown(0);
}

void dfs_filing_system::list_head(std::FILE* out, const disc_directory&) const
{
    say_to(out, "\nDisk :%s", header_.bbcdisk_naam.c_str());
    if (header_.bbcdisk_naam.empty())
        say_to(out, "(no name)");
    say_to(out, "\n%d sectors on disk\n", header_.sectorsondisk);
    say_to(out, "bootoption: ");
    say_to(out, "%s", boot_option_name(header_.bootoption));
    say_to(out, "\n");
    say_to(out, "File       Load   Exec  Length Access  startsector\n");
}

void dfs_filing_system::list_columns(std::FILE* out, const disc_entry& e) const
{
    // Nine columns hold the longest D.NAME: directory, dot and 7 characters.
    say_to(out, "%-9s %6lX %6lX %6lX", e.name.c_str(), static_cast<unsigned long>(e.loadaddress),
           static_cast<unsigned long>(e.execaddress), static_cast<unsigned long>(e.length));
    // The seven blanks are as wide as " Locked", which keeps the next column in line.
    say_to(out, "%s", e.locked ? " Locked" : "       ");
}

void dfs_filing_system::list_foot(std::FILE* out, int files, long bytes) const
{
    // Tests the catalogue's own count, not `files`: a listing that selected nothing from a disc
    // with files prints "0 files", an empty disc prints only the total.
    if (header_.rfiles > 0)
        say_to(out, "\n%d file%s\n", files, files == 1 ? "" : "s");
    say_to(out, "Total %ld bytes\n", bytes);
}

} // namespace vasket
