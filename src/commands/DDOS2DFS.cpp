// -ddos2dfs: an image of one side of a DDOS disc into one DFS image per volume.
// Each volume's catalogue comes first, followed by the volume's sectors, so every
// start sector moves up by 2, and so does the sector count the image declares.
// Each image appears under its name only when it is complete.
#include "DDOS2DFS.h"

#include <algorithm>
#include <array>

#include "host/byte_file.h"
#include "host/image_lock.h"
#include "host/image_side.h"
#include "host/console.h"
#include "host/output.h"
#include "host/replace_file.h"

namespace vasket {

namespace {
// The DDOS side, double density, single-sided:
//   offset          width  content
//   512n            512    the DFS catalogue of volume n (n = 0-7, letters A-H)
//   4096            256    track 0 sector 16: the volume table
//   4104 + 2n       1      starttrack of volume n; 0: the volume does not exist
//   starttrack x 4608      the volume's sector 0 (18 sectors of 256 per track)
constexpr int volumes = 8;
constexpr long track_bytes = 18 * dfs::sector_size;
constexpr long volume_table = 16 * dfs::sector_size;
constexpr long starttrack_of(int n) { return volume_table + 8 + 2 * n; }
constexpr long catalogue_of(int n) { return n * dfs::catalogue_bytes; }

constexpr int max_startsector = 1023;  // 10 bits
constexpr int max_sectorsondisk = 1023; // 10 bits
constexpr int shift = 2;              // the catalogue sectors put in front of the volume

// The image ended inside volume `letter`: the run ends, and the files being
// written are closed as it unwinds.
[[noreturn]] void unexpected_end(char letter)
{
    fail("Unexpected end of DDOS diskimage at ddos drive %c ", letter);
}

// Writes volume n as a DFS image, or says why it has none.
void write_volume(byte_file& fpdisk, const std::string& basisnaam, int ddos_no)
{
    // a. Absent volumes are skipped without a word; past the end of the image counts as 0.
    const int starttrack = fpdisk.get_at(starttrack_of(ddos_no)).value_or(0);
    if (starttrack == 0)
        return;

    // b-c. The name; an empty volume gets no image.
    const char letter = static_cast<char>('A' + ddos_no);
    const std::string dfs_image = basisnaam + letter + ".bbc";
    const long base = catalogue_of(ddos_no);
    side_layout volume;
    volume.start = base;
    image_side volume_catalogue(fpdisk, volume);
    catalogue_block catalogue = read_catalogue(volume_catalogue);
    const catalogue_header header = decode_header(catalogue);
    if (header.files == 0) {
        say(" Catalogus %c is leeg\n", letter);
        return;
    }

    if (fpdisk.size() < base + dfs::catalogue_bytes)
        unexpected_end(letter);

    // The catalogue as it will stand in the new image: the start sectors raised,
    // and the sector count by the two catalogue sectors in front, within its 10
    // bits; the other bits of byte 262 stay as the volume has them.
    // A used slot that the shift would carry past 10 bits would get a wrong address
    // and wrong high bits, so such a volume is left out whole.
    const int rfiles = std::min(header.rfiles, dfs::max_entries);
    if (highest_start_sector(catalogue, rfiles) > max_startsector - shift) {
        say(" Catalogus %c not converted: a start sector above %d cannot be moved up by %d\n", letter,
            max_startsector - shift, shift);
        return;
    }
    move_start_sectors_up(catalogue);
    set_sectorsondisk(catalogue, std::min(header.sectorsondisk + shift, max_sectorsondisk));

    // d. The image replaces a file of its name once it is complete.
    say("%s\n", dfs_image.c_str());
    whole_file fpdfs(dfs_image);
    if (!fpdfs)
        fail("File %s cannot be opened\n\n", dfs_image.c_str());

    // e-g. The catalogue.
    fpdfs.file().write(catalogue);

    // h. The volume's sectors from its first track on. An image that ends inside
    //    them leaves no DFS image of the volume.
    const long length = static_cast<long>(header.sectorsondisk) * dfs::sector_size;
    fpdisk.seek(static_cast<long>(starttrack) * track_bytes);
    if (copy_bytes(fpdisk, fpdfs.file(), length) < length && fpdfs.file().ok())
        unexpected_end(letter);

    // i.
    if (!fpdfs.commit())
        fail("File %s cannot be written\n", dfs_image.c_str());
}
} // namespace

std::string ddos_basisnaam(const std::string& disk)
{
    if (disk.size() >= 3 && disk.ends_with(".dd"))
        return disk.substr(0, disk.size() - 3);
    return disk;
}

void move_start_sectors_up(std::span<std::uint8_t, dfs::catalogue_bytes> catalogue)
{
    for (int k = 0; k < dfs::max_entries; ++k) {
        auto& high = catalogue[dfs::eellddss_of(k)];
        auto& low = catalogue[dfs::start_lo_of(k)];
        const unsigned moved = ((high << 8 | low) + shift) & 0xFFFFu;
        high = static_cast<std::uint8_t>(moved >> 8);
        low = static_cast<std::uint8_t>(moved);
    }
}

int highest_start_sector(std::span<const std::uint8_t, dfs::catalogue_bytes> catalogue, int rfiles)
{
    int highest = 0;
    for (int k = 0; k < rfiles; ++k)
        highest = std::max(highest, (catalogue[dfs::eellddss_of(k)] & 3) * 256 + catalogue[dfs::start_lo_of(k)]);
    return highest;
}

void split_ddos_image(const std::string& disk)
{
    // 1-2. The names and the image.
    const std::string basisnaam = ddos_basisnaam(disk);
    byte_file fpdisk = open_image(disk, byte_file::mode::read, image_access::read);
    if (!fpdisk)
        fail("File %s cannot be opened\n\n", disk.c_str());

    // No image written here may be the DDOS image itself (a link of that name).
    for (int n = 0; n < volumes; ++n) {
        const std::string dfs_image = basisnaam + static_cast<char>('A' + n) + ".bbc";
        if (same_file(dfs_image, disk))
            fail("File %s is the DDOS image itself and is not overwritten\n", dfs_image.c_str());
    }

    // 3. The volumes A to H, in order.
    for (int n = 0; n < volumes; ++n)
        write_volume(fpdisk, basisnaam, n);

    // 4.
    say("\n");
}

void ddos2dfs(int argc, char* argv[], int options)
{
    const std::string disk = argument_or_ask(argc, argv, options, 1, "Name of the DD bbc diskimage?", 50);
    split_ddos_image(disk);
}

} // namespace vasket
