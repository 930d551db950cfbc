#include "dfs/catalogue_edits.h"

#include <algorithm>

#include "dfs/dfs_names.h"

namespace vasket {

namespace {
// Offset 15+8n: bits 0-6 the directory character, bit 7 the locked flag.
constexpr long directory_byte_of(int slot)
{
    return dfs::name_of(slot) + 7;
}

bytes8 eight_at(catalogue_view cat, long offset)
{
    return bytes8(cat.subspan(static_cast<std::size_t>(offset)).first<8>());
}
} // namespace

int live_entries(catalogue_view cat)
{
    return std::min(cat[dfs::count_byte] / 8, dfs::max_entries);
}

std::vector<std::string> catalogue_names(catalogue_view cat)
{
    std::vector<std::string> names;
    for (int n = 0; n < live_entries(cat); ++n)
        names.push_back(bbcfile_naam(decode_entry(eight_at(cat, dfs::name_of(n)), eight_at(cat, dfs::fields_of(n)))));
    return names;
}

bool slot_locked(catalogue_view cat, int slot)
{
    return (cat[directory_byte_of(slot)] & 0x80) != 0;
}

int slot_named_without_case(catalogue_view cat, const std::string& bbcfile_naam, int except)
{
    const std::vector<std::string> names = catalogue_names(cat);
    for (int n = 0; n < static_cast<int>(names.size()); ++n)
        if (n != except && dfs_names_equal(names[n], bbcfile_naam))
            return n;
    return -1;
}

void put_title(catalogue_block& cat, const std::string& title)
{
    for (std::size_t i = 0; i < 12; ++i) {
        const long at = i < 8 ? dfs::title_head + static_cast<long>(i) : dfs::title_tail + static_cast<long>(i - 8);
        cat[at] = i < title.size() ? static_cast<std::uint8_t>(title[i]) : 0;
    }
}

void put_boot_option(catalogue_block& cat, int bootoption)
{
    auto& b = cat[dfs::boot_byte];
    b = static_cast<std::uint8_t>((b & ~0x30u) | ((static_cast<unsigned>(bootoption) & 3u) << 4));
}

void put_locked(catalogue_block& cat, int slot, bool locked)
{
    auto& b = cat[directory_byte_of(slot)];
    b = static_cast<std::uint8_t>(locked ? b | 0x80u : b & 0x7Fu);
}

void put_name(catalogue_block& cat, int slot, char directory, const std::string& name)
{
    const long at = dfs::name_of(slot);
    for (std::size_t i = 0; i < 7; ++i)
        cat[at + static_cast<long>(i)] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ';
    auto& d = cat[directory_byte_of(slot)];
    d = static_cast<std::uint8_t>((d & 0x80u) | (static_cast<unsigned>(directory) & 0x7Fu));
}

} // namespace vasket
