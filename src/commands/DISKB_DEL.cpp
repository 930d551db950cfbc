// DISKB_DEL: "-d diskimage {list}" removes the listed files from the catalogue.
// Only the catalogue changes; the sectors of a removed file are left as they are.
#include "DISKB_DEL.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ADFS_EDIT.h"
#include "dfs/catalogue.h"
#include "dfs/image_sides.h"
#include "dfs/dfs_names.h"
#include "host/byte_file.h"
#include "host/image_lock.h"
#include "host/image_side.h"
#include "host/output.h"

namespace vasket {

void del_from_im(int argc, char* argv[], int options)
{
    // 1. The image follows the option word, the list follows the image.
    if (argc - options < 2)
        fail("args\n");
    std::string refusal;
    const image_name image_name_given = parse_image_name(argv[options + 1], refusal);
    if (image_name_given.file.empty())
        fail("%s", refusal.c_str());
    const std::string disk = image_name_given.file;
    const std::span<char*> list(argv + options + 2, argv + argc);
    if (image_name_given.k == image_name::kind::adfs) {
        adfs_delete(image_name_given, std::vector<std::string>(list.begin(), list.end()));
        return;
    }

    // 2-3. The image and its tests; a damaged count byte is refused before anything is written.
    byte_file image_file = open_image(disk, byte_file::mode::read_write, image_access::change);
    if (!image_file)
        fail("File %s cannot be opened\n\n", disk.c_str());
    image_side image(image_file, side_of(image_name_given, image_file, side_use::change));
    if (image.size() < dfs::catalogue_bytes)
        fail("Nothing on the diskimage\n\n");
    catalogue_block cat = read_catalogue(image);
    const int files = decode_header(cat).files;
    if (files % 8 != 0)
        fail("bad diskimage (fileno byte)\n");

    // 4-5.
    int live = files / 8;
    say("number of files: %d\n", live);
    if (live == 0)
        return;

    // The list's patterns are decided against the catalogue as it stands now.
    const name_selection selection(std::vector<std::string>(list.begin(), list.end()), catalogue_names(cat));

    // 6-7. Each removal, with the count byte lowered, is one write of the whole
    // catalogue, so the image never lists a file twice or loses one it keeps;
    // the slot that closes the gap is examined again. A file named exactly is
    // removed, locked or not; a pattern passes over a locked one.
    int removed = 0;
    bool kept_locked = false;
    for (int slot = 0; slot < live;) {
        const catalogue_entry e = decode_entry(cat, slot);
        const std::string name = bbcfile_naam(e);
        const int exact = selection.exact_argument(name);
        const bool by_pattern = exact < 0 && selection.pattern_argument(name) >= 0;
        if (by_pattern && e.locked) {
            say("File %s is locked, not removed\n", name.c_str());
            kept_locked = true;
        }
        if (exact < 0 && (!by_pattern || e.locked)) {
            ++slot;
            continue;
        }
        remove_entry(cat, slot);
        set_files(cat, files - 8 * (removed + 1));
        if (!write_catalogue(image, cat))
            fail("File %s cannot be written\n", disk.c_str());
        say("File %s removed\n", exact >= 0 ? dfs_test_name(list[exact]).c_str() : name.c_str());
        --live;
        ++removed;
    }
    if (!image_file.close())
        fail("File %s cannot be written\n", disk.c_str());

    // 8.
    say("  %d file%s removed\n", removed, removed == 1 ? "" : "s");
    if (kept_locked)
        end_run(1);
}

} // namespace vasket
