// The layout of an MMB file, the container of the SD-card and Gotek-style
// interfaces: a table of 8192 bytes and up to 511 single-sided 80-track images
// after it, in one chunk or, in an extended file, several. Nothing outside this
// module computes an offset of the table or of an image in the file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/byte_file.h"
#include "host/image_side.h"

namespace vasket {

namespace mmb {
inline constexpr long table_bytes = 8192;
inline constexpr long image_bytes = 204800;           // 800 sectors of 256
inline constexpr int images_per_chunk = 511;
inline constexpr long chunk_bytes = table_bytes + images_per_chunk * image_bytes;
inline constexpr int max_chunks = 16;
inline constexpr int drives = 4;
inline constexpr long entry_bytes = 16;
inline constexpr std::size_t title_width = 12;

// The table of chunk 0; a later chunk's table has the same entries, and its
// first 16 bytes are unused.
//                                                           offset  width  content
constexpr long drive_lo(int d) { return d; }              // 0       4      drive d's image number, bits 0-7
constexpr long drive_hi(int d) { return 4 + d; }          // 4       4      bits 8-15
inline constexpr long chunks_byte = 8;                    // 8       1      0xA0 + k: k + 1 chunks (k 1-15)
constexpr long entry_of(int i) { return 16 * (i + 1); }   // 16+16i  16     image i of the chunk:
                                                          //                0-11 title (zero padded),
                                                          //                12-14 zero, 15 status
inline constexpr long status_in_entry = 15;

// Where chunk c begins in the file.
constexpr long chunk_start(int c) { return c * chunk_bytes; }
// Where image n's table entry and its sector 0 lie in the file; image numbers
// run on across chunks.
constexpr long entry_at(int n) { return chunk_start(n / images_per_chunk) + entry_of(n % images_per_chunk); }
constexpr long image_at(int n) { return chunk_start(n / images_per_chunk) + table_bytes + (n % images_per_chunk) * image_bytes; }

// The status byte of an entry. Any value other than these four counts as invalid.
inline constexpr std::uint8_t read_only = 0x00;
inline constexpr std::uint8_t read_write = 0x0F;
inline constexpr std::uint8_t unformatted = 0xF0;
inline constexpr std::uint8_t invalid = 0xFF;
} // namespace mmb

// The name of a status byte, as the listing and the refusals give it:
// "read-only", "read-write", "unformatted", or "invalid, status 3C" for any
// other value (0xFF, the value the format gives an invalid image, included).
std::string mmb_status_name(std::uint8_t status);

// The 12 title bytes a table entry holds for `title`: its first 12 bytes, zero
// padded.
std::array<std::uint8_t, mmb::title_width> mmb_title_bytes(const std::string& title);

// One table entry, decoded.
struct mmb_entry {
    std::string title;        // up to 12 characters, ending at the first zero byte
    std::uint8_t status = mmb::unformatted;

    bool formatted() const { return status == mmb::read_only || status == mmb::read_write; }
    bool locked() const { return status == mmb::read_only; }
};

// How many images a file holds: 511 for each chunk whose table the file holds
// whole, up to the number of chunks its byte 8 gives. A file that ends inside
// the first table holds none.
struct mmb_shape {
    int chunks = 1;           // as byte 8 gives them
    int images = 0;           // image numbers 0 to images - 1 exist
};

// Image n as a command sees it: where it lies, or why it cannot be used.
struct mmb_image {
    enum class why { usable, past_last, not_formatted };
    why state = why::past_last;
    side_layout layout;       // start and limit of its 204800 bytes
    mmb_entry entry;
    mmb_shape shape;          // of the file it was found in
};

// Pure halves, testable without a file.
int mmb_chunks(std::uint8_t chunks_byte);
mmb_shape mmb_shape_of(std::uint8_t chunks_byte, long file_size);
mmb_entry decode_mmb_entry(std::span<const std::uint8_t, mmb::entry_bytes> bytes);
std::array<std::uint8_t, mmb::entry_bytes> encode_mmb_entry(const mmb_entry& e);
mmb_image mmb_image_of(const mmb_shape& shape, int n, const mmb_entry& entry);
std::array<int, mmb::drives> decode_mmb_drives(std::span<const std::uint8_t, 8> bytes);
std::array<std::uint8_t, 8> encode_mmb_drives(const std::array<int, mmb::drives>& images);

// The 8192-byte table of chunk `chunk` of a new or grown file: every image
// unformatted; chunk 0's drives name images 0 to 3.
std::vector<std::uint8_t> blank_mmb_table(int chunk);

// The tables of a file, as far as it holds them whole: each chunk's 8192 bytes
// after each other, read in one piece per chunk.
struct mmb_table {
    mmb_shape shape;
    std::array<int, mmb::drives> drives{};
    std::vector<std::uint8_t> bytes;

    // The 16 bytes of image n's entry (n below shape.images).
    std::span<const std::uint8_t, mmb::entry_bytes> entry_bytes(int n) const;
    mmb_entry entry(int n) const { return decode_mmb_entry(entry_bytes(n)); }
    // The entry's 12 title bytes without the zero bytes after the last other
    // one, so that a byte after a zero still shows.
    std::string stored_title(int n) const;
};

// "the header announces 3 chunks (1533 images), the file holds the tables of 2
// (1022 images)" for a file that holds fewer whole tables than its byte 8
// announces; empty otherwise.
std::string mmb_cut_short(const mmb_shape& shape);

// The damage of a table itself, one line each (no line end), in this order: a
// header announcing more chunks than the file holds the tables of, each drive
// that names an image past the last one, each status byte that is none of
// 0x00, 0x0F, 0xF0 and 0xFF. A drive naming an unformatted image is normal.
std::vector<std::string> mmb_table_problems(const mmb_table& table);

// The line of a table title that differs from the catalogue title of its image
// (both shown with every byte outside printable ASCII as \xNN); empty when the
// table holds exactly the bytes mmb_title_bytes gives for the catalogue title.
std::string mmb_title_problem(const mmb_table& table, int n, const std::string& catalogue_title);

// File-facing: read or write at the table's offsets, each change in one write.
mmb_shape read_mmb_shape(byte_file& file);
mmb_table read_mmb_table(byte_file& file);
mmb_entry read_mmb_entry(byte_file& file, int n);
void write_mmb_entry(byte_file& file, int n, const mmb_entry& e);        // all 16 bytes
void write_mmb_status(byte_file& file, int n, std::uint8_t status);      // byte 15 only
// The titles of images `first` to `last` of chunk `chunk` (numbered inside the
// chunk) as `table`, that chunk's 8192 bytes, holds them: one write from the
// first title's byte 0 to the last title's byte 11, the bytes between as
// `table` holds them.
void write_mmb_titles(byte_file& file, int chunk, std::span<const std::uint8_t> table, int first, int last);
std::array<int, mmb::drives> read_mmb_drives(byte_file& file);
void write_mmb_drives(byte_file& file, const std::array<int, mmb::drives>& images); // bytes 0-7

// Image n of an open MMB file: its layout when it exists and is formatted.
mmb_image find_mmb_image(byte_file& file, int n);

// The one-line message of an image that cannot be used ("Image beeb.mmb:7 is
// unformatted\n"); empty for a usable one. `file` is the MMB file's name, and
// `number` the image number as the user wrote it.
std::string mmb_refusal(const std::string& file, const std::string& number, const mmb_image& image);
std::string mmb_refusal(const std::string& file, int n, const mmb_image& image);
// The message of a change refused because the image is read-only.
std::string mmb_read_only_refusal(const std::string& file, int n);

// Keeps image n's table title in step with `title` (its first 12 bytes, zero
// padded): bytes 0-11 of the entry in one write, only when they differ.
void keep_mmb_title(byte_file& file, int n, const std::string& title);

// The image number a user typed: decimal digits only; -1 for anything else, and
// a number too large for any MMB file counts as past every last image.
int parse_mmb_number(const std::string& text);

} // namespace vasket
