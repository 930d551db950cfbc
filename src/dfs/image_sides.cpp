/*
 * Turns an image name into the layout of its side, or ends the run with a message. Names outside a
 * container go straight to chosen_side; the others are looked up in the MMB file and must be
 * usable.
 */
#include "dfs/image_sides.h"

#include "dfs/mmb.h"
#include "host/output.h"

namespace vasket {

void refuse_adfs_image(const image_name& name)
{
    if (name.k == image_name::kind::adfs)
        fail("File %s is an ADFS image: this command takes DFS images only\n", name.file.c_str());
}

side_layout side_of(const image_name& name, byte_file& file, side_use use)
{
    if (use == side_use::change)
        refuse_adfs_image(name);
    if (!inside_container(name))
        return chosen_side(name);
    // No image number was given; tested before the lookup, which needs one.
    if (name.selector < 0)
        fail("File %s is an MMB file: name one of its images, as in %s:0\n", name.file.c_str(), name.file.c_str());
    const mmb_image image = find_mmb_image(file, name.selector);
    if (image.state != mmb_image::why::usable)
        fail("%s", mmb_refusal(name.file, name.number, image).c_str());
    // Both kinds of change are stopped by a locked image; reading is not.
    if (use != side_use::read && image.entry.locked())
        fail("%s", mmb_read_only_refusal(name.file, name.selector).c_str());
    return image.layout;
}

} // namespace vasket
