/*
 * Translates offsets within one side of a disc image into places in its host file, and works out
 * from an image's name which layout applies. parse_image_name splits the name, chosen_side turns
 * the result into a side_layout, and an image_side built on such a layout does the reading and
 * writing. Places in the file come from file_offset, so side_bytes and file_bytes_for, which
 * convert between the two lengths, have to agree with it. A refused write is remembered in the
 * image_side, so a caller can make several writes and ask ok() afterwards.
 */
#include "host/image_side.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "host/output.h"

namespace vasket {

// With tracks of 2560 bytes and start 0, offset 3000 of side 1 is byte 440 of track 1, so it lies
// at (2 x 1 + 1) x 2560 + 440 = 8120.
long side_layout::file_offset(long side_offset) const
{
    if (!interleaved)
        return start + side_offset;
    int s = side;
    // The second half of a disc numbered across both sides begins again at track 0 of the opposite
    // side: with 80 tracks of 4096 bytes, offset 327680 becomes offset 0 of side 1, which is byte
    // 4096 of the file.
    if (other_side_at >= 0 && side_offset >= other_side_at) {
        s = 1 - side;
        side_offset -= other_side_at;
    }
    const long track = side_offset / track_bytes;
    return start + (2 * track + s) * track_bytes + side_offset % track_bytes;
}

long side_layout::side_bytes(long file_size) const
{
    if (interleaved && other_side_at >= 0) {
        // Side 0's tracks first; the other side counts only behind a whole first side.
        side_layout one = *this;
        one.other_side_at = -1;
        const long first = std::min(one.side_bytes(file_size), other_side_at);
        one.side = 1 - side;
        const long held = first < other_side_at ? first : first + std::min(one.side_bytes(file_size), other_side_at);
        return limit >= 0 ? std::min(held, limit) : held;
    }
    long held = 0;
    if (!interleaved) {
        held = std::max(0L, file_size - start);
    } else {
        // Whole track slots of the file alternate between the sides; the slot
        // that is cut short counts only for the side it belongs to.
        const long bytes = std::max(0L, file_size - start);
        const long slots = bytes / track_bytes;
        const long rest = bytes % track_bytes;
        // A file of 7780 bytes with 2560-byte tracks has three whole slots and 100 bytes over:
        // side 0 holds slots 0 and 2, 5120 bytes, and side 1 holds slot 1 and the 100 bytes, 2660.
        const long whole = side == 0 ? (slots + 1) / 2 : slots / 2;
        held = whole * track_bytes + (slots % 2 == side ? rest : 0);
    }
    return limit >= 0 ? std::min(held, limit) : held;
}

long side_layout::file_bytes_for(long side_size) const
{
    if (!interleaved || side_size == 0)
        return file_offset(side_size);
    if (other_side_at >= 0 && side_size > other_side_at)
        return start + 2 * (other_side_at / track_bytes) * track_bytes;
    const long tracks = (side_size + track_bytes - 1) / track_bytes;
    return start + 2 * tracks * track_bytes;
}

int side_layout::most_sectors() const
{
    constexpr long sector = 256;
    // Tested before the limit, so an interleaved layout counts 80 tracks a side whatever its
    // limit: 800 sectors with 2560-byte tracks, or 2560 sectors across both sides with 4096-byte
    // tracks.
    if (interleaved)
        return static_cast<int>((other_side_at >= 0 ? 2 : 1) * 80 * track_bytes / sector);
    if (limit >= 0)
        return static_cast<int>(limit / sector);
    return 1023;
}

std::size_t image_side::read_at(long offset, std::span<std::uint8_t> into)
{
    if (offset < 0)
        return 0;
    // The request is cut to what is left before the limit. An offset at or past the limit leaves
    // an empty span, so the read gives 0 bytes and not those of a neighbouring image.
    if (layout_.limit >= 0)
        into = into.first(static_cast<std::size_t>(std::clamp(layout_.limit - offset, 0L, static_cast<long>(into.size()))));
    if (!layout_.interleaved)
        return file_.read_at(layout_.file_offset(offset), into);
    // Many tracks at once: one read of the stretch of the file they lie in,
    // the other side's tracks included, then track by track from there.
    if (static_cast<long>(into.size()) >= 4 * layout_.track_bytes)
        return read_tracks_at_once(offset, into);
    // Track by track: a side's bytes are contiguous only within a track.
    std::size_t got = 0;
    while (got < into.size()) {
        const long at = offset + static_cast<long>(got);
        const auto piece = static_cast<std::size_t>(
            std::min<long>(layout_.track_bytes - at % layout_.track_bytes, static_cast<long>(into.size() - got)));
        const std::size_t n = file_.read_at(layout_.file_offset(at), into.subspan(got, piece));
        got += n;
        if (n < piece)
            break;
    }
    return got;
}

bool image_side::read_run(long offset, long length,
                          const std::function<void(std::span<const std::uint8_t>)>& consumer)
{
    // A full buffer is at least four tracks of 2560 or 4096 bytes, so read_at fetches it through
    // the window of read_tracks_at_once and not track by track.
    std::array<std::uint8_t, 16384> buffer;
    for (long left = length; left > 0;) {
        const auto want = static_cast<std::size_t>(std::min<long>(left, buffer.size()));
        const std::size_t got = read_at(offset, std::span(buffer).first(want));
        // The span points into the local buffer, which the next turn overwrites, so the consumer
        // must use or copy the bytes before it returns.
        if (got > 0)
            consumer(std::span<const std::uint8_t>(buffer).first(got));
        if (got < want)
            return false;
        offset += static_cast<long>(got);
        left -= static_cast<long>(got);
    }
    return true;
}

std::size_t image_side::read_tracks_at_once(long offset, std::span<std::uint8_t> into)
{
    // A window of the file, read forward from the first track it is needed for,
    // serves every later track that lies inside it.
    constexpr std::size_t window_size = 32 * 1024;
    static const std::unique_ptr<std::uint8_t[]> window_bytes = std::make_unique_for_overwrite<std::uint8_t[]>(window_size);
    const std::span<std::uint8_t> window(window_bytes.get(), window_size);
    // The buffer is kept between calls but its content is not relied on: each call starts without
    // a window, so bytes written to the file since the last call are read afresh.
    long window_at = -1;
    long window_held = 0;
    const long end = offset + static_cast<long>(into.size());
    std::size_t got = 0;
    for (long at = offset; at < end;) {
        const long piece = std::min(layout_.track_bytes - at % layout_.track_bytes, end - at);
        const long file_at = layout_.file_offset(at);
        // Tracks of 2560 bytes start 5120 bytes apart, so a window that begins with a track holds
        // six of them and the seventh needs a new one. The file offset also jumps back where a
        // disc numbered across both sides changes side. A piece has to fit in the window.
        if (window_at < 0 || file_at < window_at || file_at + piece > window_at + static_cast<long>(window.size())) {
            window_at = file_at;
            window_held = static_cast<long>(file_.read_at(file_at, window));
        }
        const long from = file_at - window_at;
        // Near the end of the file the window holds less than its size; a track that starts behind
        // the held bytes gives 0 here, not a negative count.
        const long there = std::clamp(window_held - from, 0L, piece);
        std::copy_n(window.begin() + from, there, into.begin() + static_cast<long>(got));
        got += static_cast<std::size_t>(there);
        if (there < piece)
            break;
        at += piece;
    }
    return got;
}

void image_side::write_at(long offset, std::span<const std::uint8_t> bytes)
{
    // The whole write is refused, not cut to fit, and ok_ stays false from then on, which ends the
    // loops that test ok().
    if (offset < 0 || (layout_.limit >= 0 && offset + static_cast<long>(bytes.size()) > layout_.limit)) {
        ok_ = false;
        return;
    }
    // The code below works from the last byte written, end - 1, which an empty write does not
    // have.
    if (bytes.empty())
        return;
    if (!layout_.interleaved) {
        file_.write_at(layout_.file_offset(offset), bytes);
        return;
    }
    // The file's size is asked for once; this side's writes then keep it.
    if (file_end_ < 0)
        file_end_ = file_.size();
    std::size_t done = 0;
    while (done < bytes.size() && file_.ok()) {
        const long at = offset + static_cast<long>(done);
        const auto piece = static_cast<std::size_t>(
            std::min<long>(layout_.track_bytes - at % layout_.track_bytes, static_cast<long>(bytes.size() - done)));
        file_.write_at(layout_.file_offset(at), bytes.subspan(done, piece));
        done += piece;
    }
    // A file that grew ends after a whole track pair, so that it still interleaves.
    const long end = offset + static_cast<long>(bytes.size());
    // Taken from the last byte, because file_offset(end) may already lie in the next track pair:
    // for 2560 bytes on side 0 it gives 5120, while the data ends at 2560. The file must become
    // 5120 bytes long, so 2560 zeros follow.
    const long after_last = layout_.file_offset(end - 1) + 1;
    // Padding goes only behind the old end of the file, so it cannot overwrite tracks the other
    // side already has. While the size is unknown, -1, nothing is padded.
    if (file_end_ >= 0 && after_last > file_end_) {
        const long whole = layout_.file_bytes_for(end);
        if (whole > after_last) {
            file_.seek(after_last);
            write_zeros(file_, whole - after_last);
        }
        file_end_ = std::max(whole, after_last);
    }
}

void image_side::write_zeros_at(long offset, long end)
{
    static constexpr std::array<std::uint8_t, 4096> zeros{};
    for (long at = offset; at < end && ok();) {
        const auto n = static_cast<std::size_t>(std::min<long>(end - at, zeros.size()));
        write_at(at, std::span(zeros).first(n));
        at += static_cast<long>(n);
    }
}

long image_side::copy_from(byte_file& from, long offset, long count)
{
    std::array<std::uint8_t, 65536> buffer;
    long copied = 0;
    while (copied < count && ok()) {
        const auto want = static_cast<std::size_t>(std::min<long>(count - copied, buffer.size()));
        const std::size_t got = from.read(std::span(buffer).first(want));
        write_at(offset + copied, std::span<const std::uint8_t>(buffer).first(got));
        // The count is of bytes read and includes a chunk whose write failed, so a caller has to
        // ask ok() as well.
        copied += static_cast<long>(got);
        if (got < want)
            break;
    }
    return copied;
}

void place_side_bytes(const side_layout& layout, std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& file)
{
    if (bytes.empty())
        return;
    const long size = static_cast<long>(bytes.size());
    // For 3000 bytes of side 0 in 2560-byte tracks the file needs two track pairs, 10240 bytes. A
    // longer file keeps its size; a shorter one grows by zeros, which also stand in the other
    // side's new tracks.
    const long end = std::max(layout.interleaved ? layout.file_bytes_for(size) : layout.file_offset(size),
                              layout.file_offset(size - 1) + 1);
    if (static_cast<long>(file.size()) < end)
        file.resize(static_cast<std::size_t>(end), 0);
    const long piece_most = layout.interleaved ? layout.track_bytes : size;
    for (long at = 0; at < size;) {
        const long piece = std::min(piece_most - at % piece_most, size - at);
        std::copy_n(bytes.begin() + at, piece, file.begin() + layout.file_offset(at));
        at += piece;
    }
}

long copy_side_bytes(image_side& from, long from_offset, image_side& to, long to_offset, long count)
{
    std::array<std::uint8_t, 65536> buffer;
    long copied = 0;
    while (copied < count && to.ok()) {
        const auto want = static_cast<std::size_t>(std::min<long>(count - copied, buffer.size()));
        const std::size_t got = from.read_at(from_offset + copied, std::span(buffer).first(want));
        to.write_at(to_offset + copied, std::span<const std::uint8_t>(buffer).first(got));
        copied += static_cast<long>(got);
        if (got < want)
            break;
    }
    return copied;
}

long image_side::size()
{
    const long bytes = file_.size();
    // An unknown size is passed on as it is, since side_bytes would turn -1 into an empty side.
    return bytes < 0 ? -1 : layout_.side_bytes(bytes);
}

side_layout single_sided_layout()
{
    return {};
}

side_layout double_sided_layout(int side)
{
    side_layout l;
    l.interleaved = true;
    l.side = side;
    return l;
}

namespace {
bool ends_with_no_case(const std::string& name, const char* tail)
{
    const std::string t = tail;
    if (name.size() < t.size())
        return false;
    return std::equal(t.begin(), t.end(), name.end() - static_cast<long>(t.size()), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}
} // namespace

side_layout both_sides_layout(int tracks, int sectors_per_track)
{
    side_layout l;
    l.interleaved = true;
    // 80 tracks of 16 sectors give tracks of 4096 bytes, the change of side at offset 327680 and a
    // limit of 655360.
    l.track_bytes = 256L * sectors_per_track;
    l.other_side_at = tracks * l.track_bytes;
    // Bytes of the file behind both sides' last tracks are no sectors of the disc.
    l.limit = 2 * l.other_side_at;
    return l;
}

side_layout chosen_side(const image_name& name)
{
    if (name.k == image_name::kind::double_sided)
        return double_sided_layout(name.selector < 0 ? 0 : name.selector);
    if (name.k == image_name::kind::adfs && ends_with_no_case(name.file, ".adl"))
        return both_sides_layout(80, 16);
    return single_sided_layout();
}

bool is_double_sided_name(const std::string& name)
{
    // A name such as game.dsd%% is tested as game.dsd. A name of nothing but percent signs has no
    // character to keep and is not double-sided.
    const std::size_t last = name.find_last_not_of('%');
    return last != std::string::npos && ends_with_no_case(name.substr(0, last + 1), ".dsd");
}

bool is_container_name(const std::string& name)
{
    return ends_with_no_case(name, ".mmb");
}

bool is_adfs_name(const std::string& name)
{
    return ends_with_no_case(name, ".adf") || ends_with_no_case(name, ".ads") || ends_with_no_case(name, ".adm") ||
           ends_with_no_case(name, ".adl");
}

std::string image_name::shown(int side_or_image) const
{
    if (k == kind::single_sided || k == kind::adfs)
        return file;
    if (k == kind::double_sided)
        return file + ":" + (side_or_image == 0 ? "0" : "2");
    // The digits kept from the name come first, because value_of caps a long number: 123456789 is
    // stored as selector 99999999 but still shown as 123456789.
    return file + ":" + (side_or_image == selector && !number.empty() ? number : std::to_string(side_or_image));
}

namespace {
image_name::kind kind_of_name(const std::string& file)
{
    return is_double_sided_name(file) ? image_name::kind::double_sided
           : is_container_name(file)  ? image_name::kind::container
           : is_adfs_name(file)       ? image_name::kind::adfs
                                      : image_name::kind::single_sided;
}

bool all_digits(const std::string& word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The digits without leading zeros ("0" for zeros only).
std::string without_leading_zeros(const std::string& digits)
{
    // For "000" the search finds nothing, so the last position, 2, is taken and "0" remains. The
    // digits must not be empty, or size() - 1 would wrap round; parse_image_name makes sure of
    // that with all_digits.
    return digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1));
}

// The value of the digits; a number too large for any image counts as 99999999.
int value_of(const std::string& digits)
{
    // Eight digits fit an int, so stoi cannot go out of range. Leading zeros have to be gone
    // already, or 000000001 would count as too large.
    return digits.size() > 8 ? 99999999 : std::stoi(digits);
}
} // namespace

image_name parse_image_name(const std::string& name, std::string& refusal, bool makes)
{
    image_name n;
    n.file = name;
    n.k = kind_of_name(name);
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos || colon == 0 || file_exists(name))
        return n;
    const std::string file = name.substr(0, colon);
    const std::string word = name.substr(colon + 1);
    const image_name::kind k = kind_of_name(file);
    const bool exists = file_exists(file);

    // A word that is no number is a selector only after an existing file that takes
    // one; anywhere else the whole name is the file's.
    if (!all_digits(word)) {
        if (k == image_name::kind::single_sided || k == image_name::kind::adfs || !exists)
            return n;
        refusal = k == image_name::kind::double_sided
                      ? formatted("Selector \"%s\" of %s is not a side: drive 0 is side 0, drive 2 (or 1) side 1\n",
                                  word.c_str(), file.c_str())
                      : formatted("Selector \"%s\" of %s is not an image number\n", word.c_str(), file.c_str());
        // The empty file name is how a caller recognises a refusal, since `refusal` is left
        // untouched when a name is accepted.
        n.file.clear();
        return n;
    }

    n.file = file;
    n.k = k;
    n.number = without_leading_zeros(word);
    const int number = value_of(n.number);
    switch (n.k) {
    case image_name::kind::single_sided:
    case image_name::kind::adfs:
        if (exists || makes) {
            refusal = formatted("File %s is not a double-sided image: no side can be chosen\n", file.c_str());
        } else {
            refusal = formatted("File %s cannot be opened\n\n", file.c_str());
            n.missing = file;
        }
        n.file.clear();
        break;
    case image_name::kind::double_sided:
        if (number > 2) {
            refusal = formatted("File %s has no side %s: drive 0 is side 0, drive 2 (or 1) side 1\n",
                                file.c_str(), n.number.c_str());
            n.file.clear();
        } else {
            n.selector = number == 0 ? 0 : 1;
        }
        break;
    case image_name::kind::container:
        n.selector = number;
        break;
    }
    return n;
}

std::string image_name_shadowed(const std::string& name)
{
    const std::size_t colon = name.rfind(':');
    // Judged from the name alone, without looking for the file or at the selector's range:
    // game.dsd:7 is also reported, while game.ssd:1 is not.
    if (colon == std::string::npos || colon == 0 || !all_digits(name.substr(colon + 1)))
        return "";
    const std::string file = name.substr(0, colon);
    switch (kind_of_name(file)) {
    case image_name::kind::double_sided: return "a side of " + file;
    case image_name::kind::container: return "an image of " + file;
    case image_name::kind::single_sided:
    case image_name::kind::adfs: break;
    }
    return "";
}

void refuse_shadowing_name(const std::string& name)
{
    if (const std::string hidden = image_name_shadowed(name); !hidden.empty())
        fail("Name %s would stand for %s: no file is made under it\n", name.c_str(), hidden.c_str());
}

bool skipped_as_shadowing(const std::string& name)
{
    const std::string hidden = image_name_shadowed(name);
    if (hidden.empty())
        return false;
    say("Name %s would stand for %s, skipping file\n", name.c_str(), hidden.c_str());
    note_failed_file();
    return true;
}

} // namespace vasket
