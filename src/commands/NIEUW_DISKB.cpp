// NIEUW_DISKB: -new, and the image that -a makes when there is none: an empty
// catalogue that declares a sector count, with boot option 3.
#include "NIEUW_DISKB.h"

#include <cerrno>
#include <cstdint>

#include "dfs/catalogue.h"
#include "host/byte_file.h"
#include "host/image_lock.h"
#include "host/image_side.h"
#include "host/output.h"
#include "host/replace_file.h"

namespace vasket {

bool new_diskim(const std::string& disk, unsigned size, bool double_sided, bool only_if_free)
{
    // 1-2. Any file of that name is replaced without asking, but only by the
    //      complete new image: until then it stays as it was. The old image is
    //      held locked until the new one stands, so that no run writes into it
    //      meanwhile, and a run that waited for it finds the new one.
    const byte_file old = open_image(disk, byte_file::mode::read, image_access::change);
    whole_file image(disk);
    if (!image)
        fail("File %s cannot be opened\n\n", disk.c_str());

    // 3-4. Both catalogue sectors: no title, no entries, boot option 3 and the
    //      sector count's low 12 bits.
    //      A double-sided image is one whole track pair, with such a catalogue at
    //      the start of each side.
    if (!double_sided) {
        image.file().write(new_catalogue(size));
    } else {
        for (const int side : {0, 1}) {
            image_side view(image.file(), double_sided_layout(side));
            view.write_at(0, new_catalogue(size));
            view.write_zeros_at(dfs::catalogue_bytes, double_sided_layout(side).track_bytes);
        }
    }

    // 5. A full disc shows here at the latest.
    return commit_new_image(image, disk, only_if_free);
}

bool commit_new_image(whole_file& image, const std::string& disk, bool only_if_free)
{
    if (only_if_free) {
        const bool made = image.commit_to_free_name();
        if (!made && errno != EEXIST)
            fail("File %s cannot be written\n", disk.c_str());
        return made;
    }
    if (!image.commit())
        fail("File %s cannot be written\n", disk.c_str());
    return true;
}

} // namespace vasket
