// -w62dfs: a disc side written by the Watford 62-file DFS into two DFS images.
// The image itself, renamed base.w1, keeps the first catalogue; base.w2 starts
// with the second catalogue (sectors 2-3) and holds the rest of the disc at the
// same offsets, so the start sectors of both catalogues stay valid. No other
// file is replaced by base.w1, and base.w2 appears only when it is complete.
#include "W62.h"

#include <limits>

#include "VASKET.h"
#include "dfs/catalogue.h"
#include "host/byte_file.h"
#include "host/image_lock.h"
#include "host/image_side.h"
#include "host/output.h"
#include "host/replace_file.h"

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

    // 3. The image; without both catalogues whole it is not split at all. The
    //    image is renamed base.w1 at the end, which must not replace another file.
    byte_file fpdisk = open_image(image, byte_file::mode::read, image_access::change);
    if (!fpdisk)
        fail("Failed to open watford 62 file image\n");
    if (file_exists(disk1) && !same_file(disk1, image))
        fail("File %s already exists and is not overwritten\n", disk1.c_str());
    if (fpdisk.size() < data_start)
        fail("Watford 62 file image %s is shorter than %ld bytes\n", image.c_str(), data_start);

    // 4-7. The second image, only when the second catalogue lists files; it
    //      replaces a file of its name once it is complete.
    side_layout second_side;
    second_side.start = second_catalogue;
    image_side second_view(fpdisk, second_side);
    const catalogue_block second = read_catalogue(second_view);
    if (decode_header(second).files != 0) {
        if (same_file(disk2, image))
            fail("File %s is the watford 62 file image itself and is not overwritten\n", disk2.c_str());
        whole_file fpdisk2(disk2);
        if (!fpdisk2)
            fail("File %s cannot be opened\n\n", disk2.c_str());
        // The second catalogue in the place of a DFS catalogue ...
        fpdisk2.file().write(second);
        // ... then everything from byte 512 on at its own offset.
        fpdisk.seek(second_catalogue);
        copy_bytes(fpdisk, fpdisk2.file(), std::numeric_limits<long>::max());
        if (!fpdisk2.commit())
            fail("File %s cannot be written\n", disk2.c_str());
    }

    // 8. The image itself becomes the first DFS image; a file put under that
    //    name meanwhile is not replaced either. The image stays locked until it
    //    has its new name, so that a run waiting for it finds it gone.
    const bool renamed = same_file(disk1, image) ? rename_file(image, disk1) : rename_to_free_name(image, disk1);
    if (!renamed)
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
