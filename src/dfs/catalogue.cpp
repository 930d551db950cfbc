/*
 * Translates between the 512-byte catalogue block and plain values, and edits the block in memory.
 * A slot's data is split in two: name and directory byte in the first 256 bytes, addresses, length
 * and start sector in the second, so inserting or removing a slot has to shift both halves alike.
 * A change runs from read_catalogue through the edit functions to write_catalogue, and reaches the
 * image only in that last step. Slot numbers are not checked here: 0 to 30 are valid, and slot
 * 31's name would lie on the title tail.
 */
#include "dfs/catalogue.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/output.h"

namespace vasket {

namespace {
// Slot n's two halves within a block.
bytes8 half0(const catalogue_block& cat, int n)
{
    return bytes8(cat.data() + dfs::name_of(n), 8);
}
bytes8 half1(const catalogue_block& cat, int n)
{
    return bytes8(cat.data() + dfs::fields_of(n), 8);
}

// Moves `count` bytes of the block from `from` to `to`, as a byte copy highest
// byte first (moving on) or lowest byte first (moving back) would.
void move_bytes(catalogue_block& cat, long from, long to, long count)
{
    // The two ranges lie one slot apart and overlap, so this has to be memmove; memcpy is
    // undefined for overlapping ranges.
    std::memmove(cat.data() + to, cat.data() + from, static_cast<std::size_t>(count));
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

    // Holds the high two bits of four fields: start sector in bits 0-1, load in 2-3, length in
    // 4-5, exec in 6-7. With 0x01 here and 0x90 in byte 7 the start sector is 256 + 144 = 400.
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
    // Each shift brings a field's top two bits to their place in the shared byte. Load address
    // FF1900 gives 0x0C, which decode_entry widens to FF1900 again; 011900 gives 0x04 and also
    // comes back as FF1900. Length bits above 17 and start sector bits above 9 are dropped.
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
        // A zero among the first eight bytes ends the title here, so the last four are not looked
        // at.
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

catalogue_header decode_header(const catalogue_block& cat)
{
    catalogue_header h;
    h.bbcdisk_naam = decode_title(std::span<const std::uint8_t, 8>(cat.data() + dfs::title_head, 8),
                                  std::span<const std::uint8_t, 4>(cat.data() + dfs::title_tail, 4));
    h.files = cat[dfs::count_byte];
    // The count byte is at most 255, and 255 / 8 is 31, so loops up to rfiles stay within the 31
    // slots whatever the image holds.
    h.rfiles = h.files / 8;
    const int boot = cat[dfs::boot_byte];
    h.bootoption = boot >> 4;
    h.sectorsondisk = (boot & 3) * 256 + cat[dfs::sectors_lo];
    return h;
}

catalogue_entry decode_entry(const catalogue_block& cat, int n)
{
    return decode_entry(half0(cat, n), half1(cat, n));
}

void encode_entry(catalogue_block& cat, int n, const catalogue_entry& e)
{
    encode_entry(e, mutable_bytes8(cat.data() + dfs::name_of(n), 8), mutable_bytes8(cat.data() + dfs::fields_of(n), 8));
}

void set_files(catalogue_block& cat, int files)
{
    cat[dfs::count_byte] = static_cast<std::uint8_t>(files);
}

void insert_entry(catalogue_block& cat, const catalogue_entry& e)
{
    // Thirty slots are 240 bytes: moved to name_of(1) = 16 they end at 256, just before the title
    // tail, and moved to fields_of(1) = 272 they end at 512, the end of the block.
    const long span = 8L * dfs::moved_slots;
    move_bytes(cat, dfs::name_of(0), dfs::name_of(1), span);
    move_bytes(cat, dfs::fields_of(0), dfs::fields_of(1), span);
    encode_entry(cat, 0, e);
    // The caller must see that a slot is free: with 31 entries 248 + 8 is 256, which the byte
    // stores as 0.
    set_files(cat, cat[dfs::count_byte] + 8);
}

void remove_entry(catalogue_block& cat, int k)
{
    // Sector 0 ends where the title tail begins, sector 1 after slot 30; the
    // last slot keeps its old bytes.
    move_bytes(cat, dfs::name_of(k + 1), dfs::name_of(k), dfs::title_tail - dfs::name_of(k + 1));
    // For k = 30 both moves have length 0, as name_of(31) is 256 and fields_of(31) is 512; the
    // entry then goes only when the caller lowers the count.
    move_bytes(cat, dfs::fields_of(k + 1), dfs::fields_of(k), dfs::fields_of(dfs::max_entries) - dfs::fields_of(k + 1));
}

void set_start_sector(catalogue_block& cat, int n, int startsector)
{
    const auto start = static_cast<unsigned>(startsector);
    auto& eellddss = cat[dfs::eellddss_of(n)];
    // Patching two bits leaves the stored addresses alone; decoding and re-encoding the entry
    // would turn a high pair of 1 or 2 into 3. Start sector 0x123 puts 1 here and 0x23 in the low
    // byte.
    eellddss = static_cast<std::uint8_t>((eellddss & 0xFCu) | ((start >> 8) & 3u));
    cat[dfs::start_lo_of(n)] = static_cast<std::uint8_t>(start);
}

int first_free_sector(const catalogue_block& cat)
{
    int highest = 2;
    const int rfiles = decode_header(cat).rfiles;
    for (int n = 0; n < rfiles; ++n) {
        const catalogue_entry e = decode_entry(cat, n);
        const int end = e.startsector + static_cast<int>(dfs::sectors_for(e.length));
        // The first file replaces the initial 2 instead of being compared with it, so that 2
        // counts only when there are no files. A file of 257 bytes at sector 2 occupies two
        // sectors and ends at 4.
        highest = n == 0 ? end : std::max(highest, end);
    }
    return highest;
}

void set_sectorsondisk(catalogue_block& cat, int sectorsondisk)
{
    const auto sectors = static_cast<unsigned>(sectorsondisk);
    cat[dfs::boot_byte] = static_cast<std::uint8_t>((cat[dfs::boot_byte] & 0xFCu) | ((sectors >> 8) & 3u));
    cat[dfs::sectors_lo] = static_cast<std::uint8_t>(sectors);
}

void set_boot_and_sectors(catalogue_block& cat, int bootoption, int sectorsondisk)
{
    const auto sectors = static_cast<unsigned>(sectorsondisk);
    cat[dfs::boot_byte] = static_cast<std::uint8_t>(((static_cast<unsigned>(bootoption) & 3u) << 4) | ((sectors >> 8) & 3u));
    cat[dfs::sectors_lo] = static_cast<std::uint8_t>(sectors);
}

catalogue_block new_catalogue(unsigned size)
{
    catalogue_block cat{};
    size &= 0xFFFu;
    // A size of 800 (0x320) gives 0x33 here and 0x20 in the next byte; decode_header returns sizes
    // up to 1023 unchanged.
    cat[dfs::boot_byte] = static_cast<std::uint8_t>(0x30u | (size >> 8));
    cat[dfs::sectors_lo] = static_cast<std::uint8_t>(size);
    return cat;
}

std::vector<std::string> catalogue_names(const catalogue_block& cat)
{
    std::vector<std::string> names;
    for (int n = 0; n < decode_header(cat).rfiles; ++n)
        names.push_back(bbcfile_naam(decode_entry(cat, n)));
    return names;
}

std::string stored_name(const catalogue_block& cat, int n)
{
    const bytes8 stored = half0(cat, n);
    std::string name(1, static_cast<char>(stored[7] & 0x7F));
    name.push_back('.');
    for (int i = 0; i < 7 && stored[i] != 0; ++i)
        name.push_back(static_cast<char>(stored[i]));
    return name;
}

catalogue_block read_catalogue(image_side& image)
{
    catalogue_block cat{};
    image.read_at(0, cat);
    return cat;
}

bool write_catalogue(image_side& image, const catalogue_block& cat)
{
    // What the block refers to is on the file before the block is: then the
    // block goes out alone, in one write, from an empty buffer.
    if (!image.flush())
        return false;
    image.write_at(0, cat);
    return image.flush();
}

catalogue_header read_catalogue_header(image_side& image)
{
    return decode_header(read_catalogue(image));
}

std::string bbcfile_naam(const catalogue_entry& e)
{
    return std::string(1, e.directory) + "." + e.name;
}

std::string dfs_test_name(const std::string& argument)
{
    // Both cuts leave at most seven characters after the dot: LONGNAME becomes $.LONGNAM, and
    // A.LONGNAME becomes A.LONGNAM.
    if (argument.size() >= 2 && argument[1] == '.')
        return argument.substr(0, 9);
    return "$." + argument.substr(0, 7);
}

bool dfs_name_matches(const std::string& argument, const std::string& name)
{
    return dfs_test_name(argument) == name;
}

void read_dfs_file(image_side& image, const catalogue_entry& e,
                   const std::function<void(std::span<const std::uint8_t>)>& consumer)
{
    if (!image.read_run(static_cast<long>(e.startsector) * dfs::sector_size, e.length, consumer))
        fail("unexpected end of the diskimage at file %s\n\n", bbcfile_naam(e).c_str());
}

} // namespace vasket
