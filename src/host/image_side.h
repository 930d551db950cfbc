// Where an image's sectors lie in its host file: a single-sided image, one side
// of an interleaved double-sided image, one image inside a container. Everything
// above this layer speaks in offsets relative to the side, as if the side were a
// single-sided image file of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/byte_file.h"

namespace vasket {

// A side's place in its host file.
struct side_layout {
    long start = 0;            // byte of the side's sector 0
    bool interleaved = false;  // track t of side s at start + (2t + s) x track_bytes
    long track_bytes = 2560;   // 10 sectors of 256; used only when interleaved
    int side = 0;              // 0 or 1; used only when interleaved
    long limit = -1;           // the most bytes the side can hold; -1: no limit
    // Interleaved only: the side offset at which the disc goes on to the other
    // side's tracks (a disc numbered across both sides, side 0 first); -1 none.
    long other_side_at = -1;

    // The one place that turns a side offset into a file offset.
    long file_offset(long side_offset) const;
    // Bytes of the side that a host file of `file_size` bytes holds, from its start on.
    long side_bytes(long file_size) const;
    // The host file's size once the side is `side_size` bytes long: an interleaved
    // file grows by whole track pairs.
    long file_bytes_for(long side_size) const;
    // The most sectors the side can hold, whatever its catalogue declares: 80
    // tracks on a side of an interleaved file (all that a drive reads and that
    // -splitds carries), the room `limit` gives, else the 1023 of the
    // catalogue's 10-bit count.
    int most_sectors() const;
};

// The byte_file calls, at side offsets. A side never reads or writes a byte that
// belongs to another side or image of the file.
class image_side {
public:
    image_side(byte_file& file, side_layout layout) : file_(file), layout_(layout) {}

    // How many bytes were read: fewer only where the side ends in the file.
    std::size_t read_at(long offset, std::span<std::uint8_t> into);
    // Hands `length` bytes from `offset` on to `consumer`, in order and in pieces;
    // false at the first byte the side does not hold, after the bytes before it.
    bool read_run(long offset, long length, const std::function<void(std::span<const std::uint8_t>)>& consumer);
    // A write past the side's limit is refused (ok() is then false). A write past
    // the end of the file fills the gap with zero bytes, other sides' tracks included,
    // and an interleaved file then ends after a whole track pair.
    void write_at(long offset, std::span<const std::uint8_t> bytes);
    // Zero bytes from `offset` up to `end`.
    void write_zeros_at(long offset, long end);
    // Copies up to `count` bytes of `from`, from where it stands, to `offset` on;
    // returns how many there were, fewer only where `from` ends.
    long copy_from(byte_file& from, long offset, long count);
    long size();              // bytes of this side the file holds; -1 when unknown
    bool ok() const { return ok_ && file_.ok(); }
    bool flush() { return file_.flush() && ok_; }

    byte_file& file() { return file_; }
    const side_layout& layout() const { return layout_; }

private:
    std::size_t read_tracks_at_once(long offset, std::span<std::uint8_t> into);

    byte_file& file_;
    side_layout layout_;
    bool ok_ = true;
    long file_end_ = -1; // the host file's size as this side's writes left it; -1 unknown
};

// Copies up to `count` bytes from `from` at `from_offset` to `to` at `to_offset`;
// returns how many there were, fewer only where `from` ends.
long copy_side_bytes(image_side& from, long from_offset, image_side& to, long to_offset, long count);

// Puts `bytes`, a side's bytes from its sector 0, into `file`, the bytes of
// its whole host file, where write_at would write them, growing `file` as
// write_at grows the host file: a side changed whole in memory and then
// written in one piece.
void place_side_bytes(const side_layout& layout, std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& file);

// The layouts of the kinds of image file.
side_layout single_sided_layout();
side_layout double_sided_layout(int side);
// A disc whose sectors are numbered across both sides of an interleaved file:
// `tracks` tracks of `sectors_per_track` sectors on side 0, then as many on side 1;
// the side holds no byte of the file behind them.
side_layout both_sides_layout(int tracks, int sectors_per_track);

// An image name as a user gives it: a host file and, after a colon, which side or
// image of it. A name that is an existing file is always that file.
struct image_name {
    enum class kind { single_sided, double_sided, container, adfs };
    std::string file;         // the host file
    kind k = kind::single_sided;
    int selector = -1;        // the side (0 or 1) or image number; -1 when none was given
    std::string number;       // the selector's digits as messages show them: no leading zeros
    std::string missing;      // refused because this file, named before a selector, does not exist

    bool double_sided() const { return k == kind::double_sided; }
    // The name as the user would write it for one side or image: "game.dsd:2".
    std::string shown(int side_or_image) const;
};

// True for a name ending in ".dsd", or in ".dsd" and any run of "%" (the
// backups -min keeps of such an image), in any letter case.
bool is_double_sided_name(const std::string& name);
// True for a name ending in ".mmb", in any letter case.
bool is_container_name(const std::string& name);
// True for a name ending in ".adf", ".ads", ".adm" or ".adl", in any letter case:
// an ADFS disc.
bool is_adfs_name(const std::string& name);

// Splits `name` into file and selector: the digits after the last colon, any
// number of them, leading zeros included. Drive numbers 0 and 2 (and 1) choose
// the sides of a double-sided image. A refused name gives the one-line message
// in `refusal` and a result with an empty file name: a selector on a
// single-sided image, a side that does not exist, another word after the colon
// of an existing double-sided image or MMB file, and a selector after a file
// that does not exist unless its kind takes one ("cannot be opened"; for a
// command that `makes` a missing image, the refusal of the selector).
image_name parse_image_name(const std::string& name, std::string& refusal, bool makes = false);

// What a new file of this name would hide: "a side of games.dsd", "an image of
// beeb.mmb" for names the rules above read as a side or an image (since an
// existing file is always that file); empty for any other name.
std::string image_name_shadowed(const std::string& name);
// Ends the run with a one-line message when a new file named `name` would do that.
void refuse_shadowing_name(const std::string& name);
// For a command that goes on with its next file: says so in one line ("...,
// skipping file"), counts the file as not done and returns true.
bool skipped_as_shadowing(const std::string& name);

// The side a command that works on one side takes: the side named, or side 0;
// the whole disc of an ADFS image (an .adl one numbered across both sides, 16
// sectors a track).
side_layout chosen_side(const image_name& name);

} // namespace vasket
