// EXPAND_IM: -40, -80 and -max give an image 400, 800 or 1023 sectors. The
// image file grows with zero bytes; it is never shortened.
#include "EXPAND_IM.h"

#include <cstdint>
#include <utility>

#include "dfs/catalogue.h"
#include "host/byte_file.h"
#include "host/image_side.h"
#include "host/output.h"

namespace vasket {

void expand_im(const std::string& disk, const std::vector<side_layout>& sides, int expand)
{
    // 1. Open for update without truncating, and find the length of each side.
    byte_file image_file(disk, byte_file::mode::read_write);
    if (!image_file)
        fail("File %s cannot be opened\n\n", disk.c_str());
    // A side of a double-sided image holds 80 tracks; more would no longer
    // interleave as the other side's tracks do.
    for (const side_layout& side : sides)
        if (side.interleaved && expand > side.most_sectors())
            fail("File %s: a side of a double-sided image holds at most %d sectors\n", disk.c_str(),
                 side.most_sectors());

    // 2-3. A size change never shortens a side, and then its count stays too.
    // The lengths are all taken first: a side that grows grows the file by whole
    // track pairs, and so the other side's length with it.
    const long wanted = static_cast<long>(static_cast<std::uint32_t>(expand) * 256u);
    std::vector<std::pair<side_layout, long>> growing;
    for (const side_layout& side : sides) {
        const long length = image_side(image_file, side).size();
        if (length < 0)
            fail("File %s cannot be opened\n\n", disk.c_str());
        if (wanted > length)
            growing.emplace_back(side, length);
    }

    // 4. Zero bytes up to the wanted length.
    for (const auto& [side, length] : growing) {
        image_side image(image_file, side);
        image.write_zeros_at(length, wanted);
        if (!image.flush()) // the count is raised only when the room is really there
            fail("File %s cannot be written\n", disk.c_str());
    }

    // 5. The boot option stays; the other bits of byte 262 become 0. Each
    //    catalogue goes back in one write.
    for (const auto& [side, length] : growing) {
        image_side image(image_file, side);
        catalogue_block cat = read_catalogue(image);
        set_boot_and_sectors(cat, decode_header(cat).bootoption & 3, expand);
        if (!write_catalogue(image, cat))
            fail("File %s cannot be written\n", disk.c_str());
    }

    // 6. A full disc or a file-size limit shows here at the latest.
    if (!image_file.close())
        fail("File %s cannot be written\n", disk.c_str());
}

} // namespace vasket
