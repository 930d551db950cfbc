/*
 * Turns the table of an MMB file into values and back: pure functions work on bytes, and thin ones
 * read or write them at the offsets the mmb helpers compute. Byte 8 and the file size give a
 * shape, the shape bounds the image numbers, and image number and entry together give an
 * mmb_image, which carries either a layout or the reason that mmb_refusal puts into words. The
 * functions that write take the image number as given, so it has to be checked against the shape
 * first. Nothing is kept between calls; an mmb_table is a snapshot that later writes leave as it
 * was.
 */
#include "dfs/mmb.h"

#include <algorithm>

#include "dfs/check.h"
#include "host/output.h"

namespace vasket {

// 0xA3 gives 3 + 1 = 4 and 0xAF gives 16, so the result stays within 1 to 16 whatever the byte
// holds.
int mmb_chunks(std::uint8_t chunks_byte)
{
    // 0xA1 to 0xAF: an extended file; any other value, 0xA0 included, one chunk.
    return chunks_byte > 0xA0 && chunks_byte <= 0xAF ? chunks_byte - 0xA0 + 1 : 1;
}

mmb_shape mmb_shape_of(std::uint8_t chunks_byte, long file_size)
{
    mmb_shape s;
    s.chunks = mmb_chunks(chunks_byte);
    // A chunk counts once its table is there, even if its images are not. With byte 8 at 0xA2 (3
    // chunks), a file of 104660992 + 8192 = 104669184 bytes holds two tables, so 1022 images; one
    // byte less leaves 511.
    int held = 0;
    while (held < s.chunks && file_size >= mmb::chunk_start(held) + mmb::table_bytes)
        ++held;
    s.images = held * mmb::images_per_chunk;
    return s;
}

std::string mmb_status_name(std::uint8_t status)
{
    switch (status) {
    case mmb::read_only: return "read-only";
    case mmb::read_write: return "read-write";
    case mmb::unformatted: return "unformatted";
    default: return formatted("invalid, status %02X", unsigned{status});
    }
}

std::array<std::uint8_t, mmb::title_width> mmb_title_bytes(const std::string& title)
{
    std::array<std::uint8_t, mmb::title_width> bytes{};
    // The array starts zeroed, so "ELITE" is followed by seven zero bytes; a title of 12 bytes or
    // more fills it with no zero at the end.
    std::copy_n(title.begin(), std::min(title.size(), bytes.size()), bytes.begin());
    return bytes;
}

mmb_entry decode_mmb_entry(std::span<const std::uint8_t, mmb::entry_bytes> bytes)
{
    mmb_entry e;
    // Bytes after the first zero, and bytes 12 to 14, are not kept, so decoding an entry and
    // encoding it again can change them.
    for (std::size_t i = 0; i < mmb::title_width && bytes[i] != 0; ++i)
        e.title.push_back(static_cast<char>(bytes[i]));
    e.status = bytes[mmb::status_in_entry];
    return e;
}

std::array<std::uint8_t, mmb::entry_bytes> encode_mmb_entry(const mmb_entry& e)
{
    std::array<std::uint8_t, mmb::entry_bytes> bytes{};
    for (std::size_t i = 0; i < mmb::title_width && i < e.title.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(e.title[i]);
    bytes[mmb::status_in_entry] = e.status;
    return bytes;
}

mmb_image mmb_image_of(const mmb_shape& shape, int n, const mmb_entry& entry)
{
    mmb_image image;
    image.entry = entry;
    image.shape = shape;
    // The state is still past_last here, its default. The shape is stored before this return
    // because mmb_refusal names the last image from it.
    if (n < 0 || n >= shape.images)
        return image;
    // An unformatted image gets its layout too, so the state and not the layout tells whether it
    // can be used. Image 512 is the second of chunk 1: 104660992 + 8192 + 204800 = 104873984.
    image.layout.start = mmb::image_at(n);
    image.layout.limit = mmb::image_bytes;
    image.state = entry.formatted() ? mmb_image::why::usable : mmb_image::why::not_formatted;
    return image;
}

std::array<int, mmb::drives> decode_mmb_drives(std::span<const std::uint8_t, 8> bytes)
{
    std::array<int, mmb::drives> images{};
    // Image 600 in drive 1 is 88 in byte 1 and 2 in byte 5: 88 + 256 * 2. The result can be up to
    // 65535; mmb_table_problems compares it with the last image.
    for (int d = 0; d < mmb::drives; ++d)
        images[d] = bytes[mmb::drive_lo(d)] + 256 * bytes[mmb::drive_hi(d)];
    return images;
}

std::array<std::uint8_t, 8> encode_mmb_drives(const std::array<int, mmb::drives>& images)
{
    std::array<std::uint8_t, 8> bytes{};
    for (int d = 0; d < mmb::drives; ++d) {
        bytes[mmb::drive_lo(d)] = static_cast<std::uint8_t>(images[d] & 0xFF);
        bytes[mmb::drive_hi(d)] = static_cast<std::uint8_t>((images[d] >> 8) & 0xFF);
    }
    return bytes;
}

std::vector<std::uint8_t> blank_mmb_table(int chunk)
{
    std::vector<std::uint8_t> table(static_cast<std::size_t>(mmb::table_bytes));
    // Byte 8 stays zero in chunk 0 as well, which mmb_chunks reads as one chunk; a file of several
    // chunks needs that byte set separately.
    if (chunk == 0) {
        const auto drives = encode_mmb_drives({0, 1, 2, 3});
        std::copy(drives.begin(), drives.end(), table.begin());
    }
    // A zero status means read-only, which counts as formatted, so the zeroed entries have to be
    // marked one by one.
    for (int i = 0; i < mmb::images_per_chunk; ++i)
        table[static_cast<std::size_t>(mmb::entry_of(i) + mmb::status_in_entry)] = mmb::unformatted;
    return table;
}

std::span<const std::uint8_t, mmb::entry_bytes> mmb_table::entry_bytes(int n) const
{
    // The tables lie here without the images between them, so mmb::entry_at does not apply: image
    // 512 is at 8192 + 32 = 8224.
    const auto at = static_cast<std::size_t>(mmb::table_bytes * (n / mmb::images_per_chunk) +
                                             mmb::entry_of(n % mmb::images_per_chunk));
    return std::span<const std::uint8_t>(bytes).subspan(at).first<mmb::entry_bytes>();
}

std::string mmb_table::stored_title(int n) const
{
    const auto e = entry_bytes(n);
    std::size_t end = mmb::title_width;
    while (end > 0 && e[end - 1] == 0)
        --end;
    return std::string(e.begin(), e.begin() + static_cast<long>(end));
}

std::string mmb_cut_short(const mmb_shape& shape)
{
    const int held = shape.images / mmb::images_per_chunk;
    if (held >= shape.chunks)
        return "";
    return formatted("the header announces %d chunks (%d images), the file holds the table%s of %d (%d images)",
                     shape.chunks, shape.chunks * mmb::images_per_chunk, held == 1 ? "" : "s", held, shape.images);
}

std::vector<std::string> mmb_table_problems(const mmb_table& table)
{
    std::vector<std::string> problems;
    if (const std::string cut = mmb_cut_short(table.shape); !cut.empty())
        problems.push_back(cut);
    const int last = table.shape.images - 1;
    for (int d = 0; d < mmb::drives; ++d)
        if (table.drives[d] > last)
            problems.push_back(
                formatted("drive %d names image %d, past the last image %d", d, table.drives[d], last));
    for (int n = 0; n <= last; ++n) {
        const std::uint8_t status = table.entry_bytes(n)[mmb::status_in_entry];
        if (status != mmb::read_only && status != mmb::read_write && status != mmb::unformatted &&
            status != mmb::invalid)
            problems.push_back(
                formatted("image %d has status %02X, which is none of 00, 0F, F0 and FF", n, unsigned{status}));
    }
    return problems;
}

std::string mmb_title_problem(const mmb_table& table, int n, const std::string& catalogue_title)
{
    const auto want = mmb_title_bytes(catalogue_title);
    const auto e = table.entry_bytes(n);
    // Raw bytes are compared, so a byte behind the first zero counts as a difference; the message
    // uses stored_title, which keeps such a byte visible.
    if (std::equal(want.begin(), want.end(), e.begin()))
        return "";
    return formatted("table title \"%s\" differs from the catalogue title \"%s\"",
                     shown_name(table.stored_title(n)).c_str(), shown_name(catalogue_title).c_str());
}

mmb_shape read_mmb_shape(byte_file& file)
{
    // A byte 8 that the file does not hold leaves one chunk, and the file then
    // holds no table anyway.
    return mmb_shape_of(file.get_at(mmb::chunks_byte).value_or(0), file.size());
}

mmb_table read_mmb_table(byte_file& file)
{
    mmb_table table;
    table.shape = read_mmb_shape(file);
    const int chunks = table.shape.images / mmb::images_per_chunk;
    // Sized by the tables the file holds whole, not by the number announced, so each read below
    // lies inside the file.
    table.bytes.resize(static_cast<std::size_t>(chunks * mmb::table_bytes));
    for (int c = 0; c < chunks; ++c)
        file.read_at(mmb::chunk_start(c),
                     std::span(table.bytes).subspan(static_cast<std::size_t>(c * mmb::table_bytes),
                                                    static_cast<std::size_t>(mmb::table_bytes)));
    // Without a whole table the vector is empty and has no first 8 bytes to take; the drives then
    // stay 0.
    if (chunks > 0)
        table.drives = decode_mmb_drives(std::span<const std::uint8_t>(table.bytes).first<8>());
    return table;
}

mmb_entry read_mmb_entry(byte_file& file, int n)
{
    std::array<std::uint8_t, mmb::entry_bytes> bytes{};
    file.read_at(mmb::entry_at(n), bytes);
    return decode_mmb_entry(bytes);
}

void write_mmb_entry(byte_file& file, int n, const mmb_entry& e)
{
    file.write_at(mmb::entry_at(n), encode_mmb_entry(e));
}

void write_mmb_status(byte_file& file, int n, std::uint8_t status)
{
    file.put_at(mmb::entry_at(n) + mmb::status_in_entry, status);
}

void write_mmb_titles(byte_file& file, int chunk, std::span<const std::uint8_t> table, int first, int last)
{
    // Images 2 to 4 give 48 to 80 + 12 = 92. That range includes the status bytes of images 2 and
    // 3, so `table` must hold their current values, or the write puts old ones back.
    const long from = mmb::entry_of(first);
    const long to = mmb::entry_of(last) + static_cast<long>(mmb::title_width);
    file.write_at(mmb::chunk_start(chunk) + from,
                  table.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
}

std::array<int, mmb::drives> read_mmb_drives(byte_file& file)
{
    std::array<std::uint8_t, 8> bytes{};
    file.read_at(mmb::drive_lo(0), bytes);
    return decode_mmb_drives(bytes);
}

void write_mmb_drives(byte_file& file, const std::array<int, mmb::drives>& images)
{
    // Ends before byte 8, so the number of chunks is untouched.
    file.write_at(mmb::drive_lo(0), encode_mmb_drives(images));
}

mmb_image find_mmb_image(byte_file& file, int n)
{
    const mmb_shape shape = read_mmb_shape(file);
    // Checked before the entry is read, since a number outside the shape would give an offset that
    // belongs to no entry.
    if (n < 0 || n >= shape.images)
        return mmb_image_of(shape, n, {});
    return mmb_image_of(shape, n, read_mmb_entry(file, n));
}

std::string mmb_refusal(const std::string& file, const std::string& number, const mmb_image& image)
{
    switch (image.state) {
    case mmb_image::why::usable: return "";
    case mmb_image::why::not_formatted:
        return formatted("Image %s:%s is %s\n", file.c_str(), number.c_str(),
                         mmb_status_name(image.entry.status).c_str());
    case mmb_image::why::past_last: break;
    }
    // Comes first because the message below would otherwise give -1 as the last image.
    if (image.shape.images == 0)
        return formatted("File %s is no MMB file: it ends inside its table\n", file.c_str());
    return formatted("File %s has no image %s: its last image is %d\n", file.c_str(), number.c_str(),
                     image.shape.images - 1);
}

std::string mmb_refusal(const std::string& file, int n, const mmb_image& image)
{
    return mmb_refusal(file, std::to_string(n), image);
}

std::string mmb_read_only_refusal(const std::string& file, int n)
{
    return formatted("Image %s:%d is read-only\n", file.c_str(), n);
}

void keep_mmb_title(byte_file& file, int n, const std::string& title)
{
    std::array<std::uint8_t, mmb::entry_bytes> entry{};
    file.read_at(mmb::entry_at(n), entry);
    const auto bytes = mmb_title_bytes(title);
    if (!std::equal(bytes.begin(), bytes.end(), entry.begin()))
        file.write_at(mmb::entry_at(n), bytes);
}

int parse_mmb_number(const std::string& text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    long n = 0;
    // Capping after each digit keeps n * 10 + 9 within 999999999, which fits a 32-bit long,
    // however many digits follow. The cap lies far above 8175, the last image of 16 chunks.
    for (const char c : text)
        n = std::min(n * 10 + (c - '0'), 99999999L);
    return static_cast<int>(n);
}

} // namespace vasket
