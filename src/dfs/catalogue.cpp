#include "dfs/catalogue.h"

#include <algorithm>
#include <array>
#include <vector>

#include "host/output.h"

namespace vasket {

namespace {
std::uint8_t byte_at(byte_file& image, long offset)
{
    return image.get_at(offset).value_or(0);
}

// N bytes from `offset` on; those past the end of the file read as 0.
template <std::size_t N>
std::array<std::uint8_t, N> bytes_at(byte_file& image, long offset)
{
    std::array<std::uint8_t, N> b{};
    image.read_at(offset, b);
    return b;
}

// Moves `count` bytes from `from` to `to`. All are read before any is written:
// the bytes that result are those of a copy highest byte first (moving on) or
// lowest byte first (moving back), but the stream changes direction twice
// instead of at every byte, each change costing a seek and a flush.
void move_bytes(byte_file& image, long from, long to, long count)
{
    std::vector<std::uint8_t> block(static_cast<std::size_t>(count));
    image.read_at(from, block);
    image.write_at(to, block);
}
} // namespace

catalogue_entry decode_entry(bytes8 sector0, bytes8 sector1)
{
    catalogue_entry e;
    e.locked = (sector0[7] & 0x80) != 0;
    e.directory = static_cast<char>(sector0[7] & 0x7F);

    // Trailing blanks of the seven bytes are cut first (a zero byte is no blank and
    // stops the cut); then a zero byte ends the name.
    int end = 7;
    while (end > 0 && sector0[end - 1] == ' ')
        --end;
    std::string name;
    for (int i = 0; i < end && sector0[i] != 0; ++i)
        name.push_back(static_cast<char>(sector0[i]));
    e.name = name;

    const unsigned eellddss = sector1[6];
    e.startsector = static_cast<int>((eellddss & 3u) * 256u + sector1[7]);
    e.loadaddress = widen_address(sector1[0] + 256u * sector1[1], (eellddss >> 2) & 3u);
    e.execaddress = widen_address(sector1[2] + 256u * sector1[3], (eellddss >> 6) & 3u);
    e.length = sector1[4] + 256u * sector1[5] + 65536u * ((eellddss >> 4) & 3u);
    return e;
}

void encode_entry(const catalogue_entry& e, mutable_bytes8 sector0, mutable_bytes8 sector1)
{
    for (std::size_t i = 0; i < 7; ++i)
        sector0[i] = i < e.name.size() ? static_cast<std::uint8_t>(e.name[i]) : ' ';
    // Bits 0-6 the directory character, bit 7 the locked flag. A character with
    // bit 7 set (only an info file can give one) loses that bit, so that the
    // stored flag is always the file's own.
    sector0[7] = static_cast<std::uint8_t>((e.directory & 0x7F) | (e.locked ? 0x80 : 0));

    const auto start = static_cast<std::uint32_t>(e.startsector);
    const std::uint32_t eellddss = ((start >> 8) & 0x03) | ((e.loadaddress >> 14) & 0x0C) |
                                   ((e.execaddress >> 10) & 0xC0) | ((e.length >> 12) & 0x30);
    sector1[0] = static_cast<std::uint8_t>(e.loadaddress);
    sector1[1] = static_cast<std::uint8_t>(e.loadaddress >> 8);
    sector1[2] = static_cast<std::uint8_t>(e.execaddress);
    sector1[3] = static_cast<std::uint8_t>(e.execaddress >> 8);
    sector1[4] = static_cast<std::uint8_t>(e.length);
    sector1[5] = static_cast<std::uint8_t>(e.length >> 8);
    sector1[6] = static_cast<std::uint8_t>(eellddss);
    sector1[7] = static_cast<std::uint8_t>(start);
}

std::string decode_title(std::span<const std::uint8_t, 8> head, std::span<const std::uint8_t, 4> tail)
{
    std::string title;
    for (const std::uint8_t c : head) {
        if (c == 0)
            return title;
        title.push_back(static_cast<char>(c));
    }
    for (const std::uint8_t c : tail) {
        if (c == 0)
            return title;
        title.push_back(static_cast<char>(c));
    }
    return title;
}

catalogue_header read_catalogue_header(byte_file& image, long base)
{
    const auto head = bytes_at<8>(image, dfs::title_head(base));
    const auto tail = bytes_at<4>(image, dfs::title_tail(base));

    catalogue_header h;
    h.bbcdisk_naam = decode_title(head, tail);
    h.files = byte_at(image, dfs::count_byte(base));
    h.rfiles = h.files / 8;
    const int boot = byte_at(image, dfs::boot_byte(base));
    h.bootoption = boot >> 4;
    h.sectorsondisk = (boot & 3) * 256 + byte_at(image, dfs::sectors_lo(base));
    return h;
}

catalogue_entry read_catalogue_entry(byte_file& image, int n, long base)
{
    const auto sector0 = bytes_at<8>(image, dfs::name_of(n, base));
    const auto sector1 = bytes_at<8>(image, dfs::fields_of(n, base));
    return decode_entry(sector0, sector1);
}

void write_catalogue_entry(byte_file& image, int n, const catalogue_entry& e, long base)
{
    std::array<std::uint8_t, 8> sector0{};
    std::array<std::uint8_t, 8> sector1{};
    encode_entry(e, sector0, sector1);
    image.write_at(dfs::name_of(n, base), sector0);
    image.write_at(dfs::fields_of(n, base), sector1);
}

int read_count_byte(byte_file& image, long base)
{
    return byte_at(image, dfs::count_byte(base));
}

void write_count_byte(byte_file& image, int files, long base)
{
    image.put_at(dfs::count_byte(base), static_cast<std::uint8_t>(files));
}

int first_free_sector(byte_file& image, int rfiles, long base)
{
    if (rfiles == 0)
        return 2;
    const catalogue_entry top = read_catalogue_entry(image, 0, base);
    return top.startsector + static_cast<int>(dfs::sectors_for(top.length));
}

void insert_catalogue_entry(byte_file& image, const catalogue_entry& e, long base)
{
    const long span = 8L * dfs::moved_slots;
    move_bytes(image, dfs::name_of(0, base), dfs::name_of(1, base), span);
    move_bytes(image, dfs::fields_of(0, base), dfs::fields_of(1, base), span);
    write_catalogue_entry(image, 0, e, base);
    write_count_byte(image, read_count_byte(image, base) + 8, base);
}

void remove_catalogue_entry(byte_file& image, int k, long base)
{
    // The last slot keeps its old bytes.
    const long end0 = dfs::title_tail(base);   // sector 0 ends where the title tail begins
    move_bytes(image, dfs::name_of(k + 1, base), dfs::name_of(k, base), end0 - dfs::name_of(k + 1, base));
    const long end1 = dfs::fields_of(dfs::max_entries, base);   // sector 1 ends after slot 30
    move_bytes(image, dfs::fields_of(k + 1, base), dfs::fields_of(k, base), end1 - dfs::fields_of(k + 1, base));
}

std::uint8_t read_eellddss(byte_file& image, int n, long base)
{
    return byte_at(image, dfs::eellddss_of(n, base));
}

void write_start_sector(byte_file& image, int n, int startsector, std::uint8_t eellddss, long base)
{
    const auto start = static_cast<unsigned>(startsector);
    image.put_at(dfs::eellddss_of(n, base), static_cast<std::uint8_t>((eellddss & 0xFCu) | ((start >> 8) & 3u)));
    image.put_at(dfs::start_lo_of(n, base), static_cast<std::uint8_t>(start));
}

std::string stored_name(byte_file& image, int n, long base)
{
    const auto stored = bytes_at<8>(image, dfs::name_of(n, base));
    std::string name(1, static_cast<char>(stored[7] & 0x7F));
    name.push_back('.');
    for (int i = 0; i < 7 && stored[i] != 0; ++i)
        name.push_back(static_cast<char>(stored[i]));
    return name;
}

std::string bbcfile_naam(const catalogue_entry& e)
{
    return std::string(1, e.directory) + "." + e.name;
}

std::string dfs_test_name(const std::string& argument)
{
    if (argument.size() >= 2 && argument[1] == '.')
        return argument.substr(0, 9);
    return "$." + argument.substr(0, 7);
}

bool dfs_name_matches(const std::string& argument, const std::string& name)
{
    return dfs_test_name(argument) == name;
}

void read_dfs_file(byte_file& image, const catalogue_entry& e,
                   const std::function<void(std::span<const std::uint8_t>)>& consumer)
{
    std::array<std::uint8_t, 16384> buffer;
    long offset = static_cast<long>(e.startsector) * dfs::sector_size;
    for (std::uint32_t left = e.length; left > 0;) {
        const std::size_t want = std::min<std::size_t>(left, buffer.size());
        const std::size_t got = image.read_at(offset, std::span(buffer).first(want));
        if (got > 0)
            consumer(std::span<const std::uint8_t>(buffer).first(got));
        if (got < want)
            fail("unexpected end of the diskimage at file %s\n\n", bbcfile_naam(e).c_str());
        offset += static_cast<long>(got);
        left -= static_cast<std::uint32_t>(got);
    }
}

catalogue_header read_catalogue_header(image_side& image)
{
    std::array<std::uint8_t, dfs::catalogue_bytes> block{};
    image.read_at(0, block);
    catalogue_header h;
    h.bbcdisk_naam = decode_title(std::span(block).subspan<dfs::title_head(), 8>(),
                                  std::span(block).subspan<dfs::title_tail(), 4>());
    h.files = block[dfs::count_byte()];
    h.rfiles = h.files / 8;
    h.bootoption = block[dfs::boot_byte()] >> 4;
    h.sectorsondisk = (block[dfs::boot_byte()] & 3) * 256 + block[dfs::sectors_lo()];
    return h;
}

catalogue_entry read_catalogue_entry(image_side& image, int n)
{
    std::array<std::uint8_t, 8> sector0{};
    std::array<std::uint8_t, 8> sector1{};
    image.read_at(dfs::name_of(n), sector0);
    image.read_at(dfs::fields_of(n), sector1);
    return decode_entry(sector0, sector1);
}

void read_dfs_file(image_side& image, const catalogue_entry& e,
                   const std::function<void(std::span<const std::uint8_t>)>& consumer)
{
    std::array<std::uint8_t, 16384> buffer;
    long offset = static_cast<long>(e.startsector) * dfs::sector_size;
    for (std::uint32_t left = e.length; left > 0;) {
        const std::size_t want = std::min<std::size_t>(left, buffer.size());
        const std::size_t got = image.read_at(offset, std::span(buffer).first(want));
        if (got > 0)
            consumer(std::span<const std::uint8_t>(buffer).first(got));
        if (got < want)
            fail("unexpected end of the diskimage at file %s\n\n", bbcfile_naam(e).c_str());
        offset += static_cast<long>(got);
        left -= static_cast<std::uint32_t>(got);
    }
}

} // namespace vasket
