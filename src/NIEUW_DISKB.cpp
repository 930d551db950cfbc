// NIEUW_DISKB: -new, and the image that -a makes when there is none: an empty
// catalogue that declares a sector count, with boot option 3.
#include "NIEUW_DISKB.h"

#include <cstdint>

#include "dfs/catalogue.h"
#include "host/byte_file.h"
#include "host/output.h"

namespace vasket {

void new_diskim(const std::string& disk, unsigned size)
{
    // 1. The sector count keeps its low 12 bits.
    size &= 0xFFFu;

    // 2. Any file of that name is replaced without asking.
    byte_file image(disk, byte_file::mode::create);
    if (!image)
        fail("File %s cannot be opened\n\n", disk.c_str());

    // 3. Both catalogue sectors: no title, no entries.
    write_zeros(image, dfs::catalogue_bytes);

    // 4. Boot option 3 and the sector count.
    image.put_at(dfs::boot_byte(), static_cast<std::uint8_t>(0x30u | (size >> 8)));
    image.put_at(dfs::sectors_lo(), static_cast<std::uint8_t>(size & 0xFFu));

    // 5. A full disc shows here at the latest.
    if (!image.close())
        fail("File %s cannot be written\n", disk.c_str());
}

} // namespace vasket
