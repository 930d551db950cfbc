// EXPAND_IM: -40, -80 and -max give an image 400, 800 or 1023 sectors. The
// image file grows with zero bytes; it is never shortened.
#include "EXPAND_IM.h"

#include <cstdint>

#include "dfs/catalogue.h"
#include "host/byte_file.h"
#include "host/image_side.h"
#include "host/output.h"

namespace vasket {

void expand_im(const std::string& disk, side_layout side, int expand)
{
    // 1. Open for update without truncating, and find the length.
    byte_file image_file(disk, byte_file::mode::read_write);
    if (!image_file)
        fail("File %s cannot be opened\n\n", disk.c_str());
    image_side image(image_file, side);
    // A side of a double-sided image holds 80 tracks; more would no longer
    // interleave as the other side's tracks do.
    if (side.interleaved && expand > side.most_sectors())
        fail("File %s: a side of a double-sided image holds at most %d sectors\n", disk.c_str(),
             side.most_sectors());

    const long length = image.size();
    if (length < 0)
        fail("File %s cannot be opened\n\n", disk.c_str());

    // 2-3. A size change never shortens an image, and then the count stays too.
    const long wanted = static_cast<long>(static_cast<std::uint32_t>(expand) * 256u);
    if (wanted <= length)
        return;

    // 4. Zero bytes up to the wanted length.
    image.write_zeros_at(length, wanted);
    if (!image.flush()) // the count is raised only when the room is really there
        fail("File %s cannot be written\n", disk.c_str());

    // 5. The boot option stays; the other bits of byte 262 become 0. The
    //    catalogue goes back in one write.
    catalogue_block cat = read_catalogue(image);
    set_boot_and_sectors(cat, decode_header(cat).bootoption & 3, expand);
    if (!write_catalogue(image, cat))
        fail("File %s cannot be written\n", disk.c_str());

    // 6. A full disc or a file-size limit shows here at the latest.
    if (!image_file.close())
        fail("File %s cannot be written\n", disk.c_str());
}

} // namespace vasket
