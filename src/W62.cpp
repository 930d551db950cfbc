// -w62dfs: a disc side written by the Watford 62-file DFS into two DFS images.
// The image itself, renamed base.w1, keeps the first catalogue; base.w2 starts
// with the second catalogue (sectors 2-3) and holds the rest of the disc at the
// same offsets, so the start sectors of both catalogues stay valid.
#include "W62.h"

#include <limits>

#include "VASKET.h"
#include "dfs/catalogue.h"
#include "host/byte_file.h"
#include "host/output.h"

namespace vasket {

namespace {
constexpr long second_catalogue = dfs::catalogue_bytes;          // sectors 2-3
constexpr long data_start = second_catalogue + dfs::catalogue_bytes; // 1024: file data
} // namespace

void split_w62_image(const std::string& image)
{
    // 2. The output names.
    const std::string basisnaam = base_name(image);
    const std::string disk1 = basisnaam + ".w1";
    const std::string disk2 = basisnaam + ".w2";

    // 3. The image; without both catalogues whole it is not split at all.
    byte_file fpdisk(image, byte_file::mode::read);
    if (!fpdisk)
        fail("Failed to open watford 62 file image\n");
    if (fpdisk.size() < data_start)
        fail("Watford 62 file image %s is shorter than %ld bytes\n", image.c_str(), data_start);

    // 4-7. The second image, only when the second catalogue lists files.
    if (read_count_byte(fpdisk, second_catalogue) != 0) {
        if (same_file(disk2, image))
            fail("File %s is the watford 62 file image itself and is not overwritten\n", disk2.c_str());
        byte_file fpdisk2(disk2, byte_file::mode::create);
        if (!fpdisk2)
            fail("File %s cannot be opened\n\n", disk2.c_str());
        // The second catalogue in the place of a DFS catalogue ...
        fpdisk.seek(second_catalogue);
        copy_bytes(fpdisk, fpdisk2, dfs::catalogue_bytes); // the image holds it whole
        // ... then everything from byte 512 on at its own offset.
        fpdisk.seek(second_catalogue);
        copy_bytes(fpdisk, fpdisk2, std::numeric_limits<long>::max());
        if (!fpdisk2.close())
            fail("File %s cannot be written\n", disk2.c_str());
    }

    // 8. The image itself becomes the first DFS image, replacing a file of that name.
    fpdisk.close();
    if (!rename_file(image, disk1))
        fail("Watford 62 file image %s cannot be renamed to %s\n", image.c_str(), disk1.c_str());
}

int w62dfs(int argc, char* argv[], int)
{
    // 1. The name comes only from the command line.
    if (argc < 3)
        fail("Diskimage name missing\n");
    split_w62_image(argv[2]);
    return 0;
}

} // namespace vasket
