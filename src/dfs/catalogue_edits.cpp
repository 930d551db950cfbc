/*
 * Looks slots up in a catalogue block and changes single fields of it in place. Slot numbers are
 * not checked and the image is not touched: the caller supplies a slot from 0 to 30 and writes the
 * block back afterwards.
 */
#include "dfs/catalogue_edits.h"

#include "dfs/dfs_names.h"

namespace vasket {

bool slot_locked(const catalogue_block& cat, int slot)
{
    return (cat[dfs::dir_of(slot)] & 0x80) != 0;
}

int slot_named_without_case(const catalogue_block& cat, const std::string& bbcfile_naam, int except)
{
    const std::vector<std::string> names = catalogue_names(cat);
    // With `except` set to the slot being renamed, an entry does not clash with itself; the
    // default -1 equals no slot.
    for (int n = 0; n < static_cast<int>(names.size()); ++n)
        if (n != except && dfs_names_equal(names[n], bbcfile_naam))
            return n;
    return -1;
}

void put_title(catalogue_block& cat, const std::string& title)
{
    for (std::size_t i = 0; i < 12; ++i) {
        const long at = i < 8 ? dfs::title_head + static_cast<long>(i) : dfs::title_tail + static_cast<long>(i - 8);
        // Zeros overwrite what is left of a longer old title, and decode_title stops at the first
        // one.
        cat[at] = i < title.size() ? static_cast<std::uint8_t>(title[i]) : 0;
    }
}

void put_boot_option(catalogue_block& cat, int bootoption)
{
    set_boot_and_sectors(cat, bootoption, decode_header(cat).sectorsondisk);
}

void put_locked(catalogue_block& cat, int slot, bool locked)
{
    auto& b = cat[dfs::dir_of(slot)];
    b = static_cast<std::uint8_t>(locked ? b | 0x80u : b & 0x7Fu);
}

void put_name(catalogue_block& cat, int slot, char directory, const std::string& name)
{
    const long at = dfs::name_of(slot);
    for (std::size_t i = 0; i < 7; ++i)
        cat[at + static_cast<long>(i)] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ';
    auto& d = cat[dfs::dir_of(slot)];
    d = static_cast<std::uint8_t>((d & 0x80u) | (static_cast<unsigned>(directory) & 0x7Fu));
}

} // namespace vasket
