#include "adfs/directory.h"

#include "adfs/free_space_map.h"

namespace vasket {

namespace {
std::uint32_t four_bytes_at(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

bool hugo_at(std::span<const std::uint8_t> b, std::size_t at)
{
    return b[at] == 'H' && b[at + 1] == 'u' && b[at + 2] == 'g' && b[at + 3] == 'o';
}
} // namespace

std::string access_letters(unsigned access)
{
    std::string letters;
    if (access & directory_bit)
        letters += 'D';
    if (access & execute_only_bit)
        letters += 'E';
    if (access & locked_bit)
        letters += 'L';
    if (access & write_bit)
        letters += 'W';
    if (access & read_bit)
        letters += 'R';
    return letters;
}

std::string field_name(std::span<const std::uint8_t> field)
{
    std::string name;
    for (const std::uint8_t b : field) {
        const auto c = static_cast<std::uint8_t>(b & 0x7F);
        if (c == 0x0D || c == 0x00)
            break;
        name.push_back(static_cast<char>(c));
    }
    return name;
}

directory_entry decode_directory_entry(std::span<const std::uint8_t, adfs::directory_bytes> dir, int n)
{
    const auto at = adfs::entry_at(n);
    const auto e = std::span<const std::uint8_t>(dir).subspan(at, 26);
    directory_entry entry;
    entry.name = field_name(e.first(adfs::name_bytes));
    for (unsigned bit = 0; bit < 7; ++bit)
        if (e[bit] & 0x80)
            entry.access |= 1u << bit;
    entry.loadaddress = four_bytes_at(e, adfs::entry_load);
    entry.execaddress = four_bytes_at(e, adfs::entry_exec);
    entry.length = four_bytes_at(e, adfs::entry_length);
    entry.startsector = adfs::three_bytes_at(e, adfs::entry_start);
    entry.sequence = e[adfs::entry_sequence];
    return entry;
}

directory_block_reading decode_directory(std::span<const std::uint8_t, adfs::directory_bytes> dir)
{
    directory_block_reading d;
    d.marks = hugo_at(dir, adfs::head_marks) && hugo_at(dir, adfs::tail_marks);
    d.head_sequence = dir[adfs::head_sequence];
    d.tail_sequence = dir[adfs::tail_sequence];
    d.name = field_name(std::span<const std::uint8_t>(dir).subspan(adfs::own_name, adfs::name_bytes));
    d.title = field_name(std::span<const std::uint8_t>(dir).subspan(adfs::title_at, adfs::title_bytes));
    d.parent = adfs::three_bytes_at(dir, adfs::parent_at);
    for (int n = 0; n < adfs::max_entries && dir[adfs::entry_at(n)] != 0; ++n)
        d.entries.push_back(decode_directory_entry(dir, n));
    return d;
}

} // namespace vasket
