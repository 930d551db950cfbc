/*
 * Decodes a DFS catalogue and puts its inconsistencies into words. catalogue_problems decodes the
 * bytes through read_catalogue_bytes, checks the two header counts, then hands each live slot to
 * slot_problems, which appends to the same list, so lines come out in slot order. The raw bytes
 * travel beside the decoded reading because names are compared and checked as stored, not as
 * decoded. The length test in read_catalogue_bytes has to come first: the slot code indexes the
 * bytes without checking their length.
 */
#include "dfs/check.h"

#include <algorithm>
#include <array>

#include "dfs/dfs_names.h"
#include "host/output.h"

namespace vasket {

namespace {
// A blank (0x20) counts as printable, so the padding of a short name is no fault; 0x7F does not.
bool printable(std::uint8_t c)
{
    return c >= 0x20 && c <= 0x7E;
}

// The directory byte (locked bit removed) and the seven stored name bytes of slot n.
std::array<std::uint8_t, 8> stored_bytes(std::span<const std::uint8_t> catalogue, int n)
{
    std::array<std::uint8_t, 8> b{};
    const auto at = static_cast<std::size_t>(dfs::name_of(n));
    // The directory is stored after the name but goes first here, giving the order of D.NAME. Its
    // top bit is the lock: a locked '$' is 0xA4, and the mask makes it 0x24, so a locked and an
    // unlocked file of one name compare equal.
    b[0] = catalogue[at + 7] & 0x7F;
    std::copy_n(catalogue.begin() + static_cast<long>(at), 7, b.begin() + 1);
    return b;
}

// The BBC's DFS compares the directory and all seven name bytes, with the
// case of the letters ignored.
bool same_name(const std::array<std::uint8_t, 8>& a, const std::array<std::uint8_t, 8>& b)
{
    // The strings are built from iterator pairs, so a zero byte does not end them and all eight
    // bytes take part.
    return dfs_names_equal(std::string(a.begin(), a.end()), std::string(b.begin(), b.end()));
}

// The first sector after the file.
long end_sector(const catalogue_entry& e)
{
    // The result is exclusive: a file of 3 sectors from sector 2 gives 5 and its last sector is 4,
    // hence the "- 1" wherever a last sector is printed.
    return e.startsector + dfs::sectors_for(e.length);
}

// "$.ELITE (slot 3)"
std::string entry_of(const catalogue_reading& c, int n)
{
    return formatted("%s (slot %d)", shown_name(c.names[static_cast<std::size_t>(n)]).c_str(), n);
}

// Slot n is compared with lower slots only, so a clash between two files is reported once, under
// the higher slot. n must be a live slot, below the size of both entries and names.
void slot_problems(const catalogue_reading& c, std::span<const std::uint8_t> catalogue, int n, long side_bytes,
                   std::vector<std::string>& problems)
{
    const auto& entries = c.entries;
    const catalogue_entry& e = entries[static_cast<std::size_t>(n)];
    const std::string file = "file " + entry_of(c, n);
    const int sectors = c.header.sectorsondisk;

    // The name: seven blanks, or a byte the BBC cannot show or type (a zero byte
    // among them, which ends the name for the listing, is one).
    const auto stored = stored_bytes(catalogue, n);
    // Starts at index 1 to leave the directory out. Only blanks count as empty; seven zero bytes
    // fall to the next test instead.
    if (std::all_of(stored.begin() + 1, stored.end(), [](std::uint8_t b) { return b == ' '; }))
        problems.push_back(file + " has an empty name");
    if (!std::all_of(stored.begin(), stored.end(), printable))
        problems.push_back(file + " has bytes outside printable ASCII in its name");

    for (int m = 0; m < n; ++m)
        if (same_name(stored_bytes(catalogue, m), stored)) {
            // Stops at the first match: with one name in slots 0, 1 and 2, slots 1 and 2 each name
            // slot 0, two lines and not three.
            problems.push_back(file + " has the same name as " + entry_of(c, m));
            break;
        }

    // Slot 0 holds the file highest on the disc; equal start sectors are in order.
    if (n > 0 && e.startsector > entries[static_cast<std::size_t>(n) - 1].startsector)
        problems.push_back(formatted("%s starts at sector %d, above %s at sector %d: the entries are out of order",
                                     file.c_str(), e.startsector, entry_of(c, n - 1).c_str(),
                                     entries[static_cast<std::size_t>(n) - 1].startsector));

    if (e.startsector < 2)
        problems.push_back(
            formatted("%s starts at sector %d, inside the catalogue (sectors 0 and 1)", file.c_str(), e.startsector));

    // A sector count below 2 is reported once, not against every file.
    if (sectors >= 2) {
        // With a count of 800 the last sector is 799. A file of 3 sectors from 798 ends at 801 and
        // is reported as needing 798 to 800; one ending at exactly 800 fits. A file of no length
        // may start at 800 itself.
        if (e.length > 0 && end_sector(e) > sectors)
            problems.push_back(formatted("%s needs sectors %d to %ld, past the sector count %d", file.c_str(),
                                         e.startsector, end_sector(e) - 1, sectors));
        else if (e.length == 0 && e.startsector > sectors)
            problems.push_back(
                formatted("%s starts at sector %d, past the sector count %d", file.c_str(), e.startsector, sectors));
    }

    // Counted to the file's last byte, not to the end of its sector: 100 bytes from sector 2 need
    // 2 * 256 + 100 = 612, so an image cut off right after the data still passes.
    const long needs = static_cast<long>(e.startsector) * dfs::sector_size + static_cast<long>(e.length);
    if (e.length > 0 && needs > side_bytes)
        problems.push_back(formatted("%s runs past the end of the image: it needs %ld bytes, the image holds %ld",
                                     file.c_str(), needs, side_bytes));

    // Files of no length occupy no sector.
    for (int m = 0; m < n && e.length > 0; ++m) {
        const catalogue_entry& other = entries[static_cast<std::size_t>(m)];
        // The shared sectors run from the later start to the earlier end. Files in 10 to 14 and 12
        // to 20 share 12 to 14; with 10 to 14 and 15 to 20, first is 15 and last is 14, so nothing
        // is shared.
        const long first = std::max<long>(e.startsector, other.startsector);
        const long last = std::min(end_sector(e), end_sector(other)) - 1;
        if (other.length > 0 && first <= last)
            problems.push_back(
                formatted("%s overlaps %s in sectors %ld to %ld", file.c_str(), entry_of(c, m).c_str(), first, last));
    }
}
} // namespace

// Input that is too short gives a reading with whole false and no entries, which callers must test
// before they use the header. Bytes after the catalogue are ignored.
catalogue_reading read_catalogue_bytes(std::span<const std::uint8_t> catalogue)
{
    catalogue_reading c;
    if (catalogue.size() < static_cast<std::size_t>(dfs::catalogue_bytes))
        return c;
    c.whole = true;
    catalogue_block cat{};
    std::copy_n(catalogue.begin(), cat.size(), cat.begin());
    c.header = decode_header(cat);
    for (int n = 0; n < c.header.rfiles; ++n) {
        c.entries.push_back(decode_entry(cat, n));
        const auto stored = stored_bytes(catalogue, n);
        std::string name = {static_cast<char>(stored[0]), '.'};
        name.append(stored.begin() + 1, stored.end());
        // The "." is never a blank, so trimming stops there at the latest: a name of seven blanks
        // becomes "$." and not an empty string.
        c.names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
    }
    return c;
}

std::vector<std::string> catalogue_problems(std::span<const std::uint8_t> catalogue, long side_bytes, int most_sectors)
{
    std::vector<std::string> problems;
    const catalogue_reading c = read_catalogue_bytes(catalogue);
    if (!c.whole) {
        problems.push_back(formatted("shorter than 512 bytes (%zu bytes): no catalogue", catalogue.size()));
        return problems;
    }

    const int files = c.header.files;
    // 248 is the highest multiple of 8 that fits a byte, so a count above it is never a multiple
    // of 8 and the first message holds on both points: 250 gets that one, 12 gets the second.
    if (files > 8 * dfs::max_entries)
        problems.push_back(formatted("count byte %d is above 248 (31 entries) and not a multiple of 8", files));
    else if (files % 8 != 0)
        problems.push_back(formatted("count byte %d is not a multiple of 8", files));

    const int sectors = c.header.sectorsondisk;
    if (sectors < 2)
        problems.push_back(formatted("sector count %d is below 2, the catalogue's own sectors", sectors));
    else if (sectors > most_sectors)
        problems.push_back(
            formatted("sector count %d is more than the %d sectors this kind of image holds", sectors, most_sectors));

    // A bad count byte or sector count does not stop the slot checks; the slots that the decoded
    // header gives are still examined.
    for (int n = 0; n < c.header.rfiles; ++n)
        slot_problems(c, catalogue, n, side_bytes, problems);
    return problems;
}

std::string shown_name(const std::string& name)
{
    std::string shown;
    for (const char ch : name) {
        const auto c = static_cast<std::uint8_t>(ch);
        // The backslash is escaped too, so the output is unambiguous: a stored byte 0x07 shows as
        // \x07, while a name that really holds those four characters shows as \x5Cx07.
        if (printable(c) && c != '\\')
            shown.push_back(ch);
        else
            shown += formatted("\\x%02X", unsigned{c});
    }
    return shown;
}

} // namespace vasket
