// DISKB_ADD: "-a[b,r] diskimage {list}" copies archive files onto an image, each
// one after the highest-lying file, with the name, addresses and locked flag of
// its info file (letter b: the name from the argument, addresses 0). Letter r
// deletes each archive file and its info file once the file is on the image.
#include "DISKB_ADD.h"

#include <algorithm>
#include <cstdint>

#include "archive/info_file.h"
#include "dfs/catalogue.h"
#include "dfs/catalogue_edits.h"
#include "host/byte_file.h"
#include "host/image_side.h"
#include "host/output.h"

namespace vasket {

void add_to_image(const std::string& disk, side_layout side, int options, int argc, char* argv[], bool remove_file,
                  bool use_infofiles)
{
    // 1-2. Option word, image and at least one archive file; then the image,
    //      for update.
    if (argc - options < 3)
        fail("No archive file list given\n");
    byte_file image_file(disk, byte_file::mode::read_write);
    if (!image_file)
        fail("File %s cannot be opened\n\n", disk.c_str());
    image_side image(image_file, side);

    // 3. The catalogue, and in it the count byte, kept in step with every file
    //    added. A damaged count would defeat the 31-file test, so it is refused
    //    before anything is written.
    catalogue_block cat = read_catalogue(image);
    int files = decode_header(cat).files;
    if (files % 8 != 0)
        fail("bad diskimage (fileno byte)\n");

    for (int i = options + 2; i < argc; ++i) {
        const std::string argument = argv[i];

        // 4. Files added before stay on the image, complete with their entries.
        if (files == 8 * dfs::max_entries)
            fail("There are already 31 files on the diskimage\n\n");

        // 5. Info files in the list are passed over.
        if (is_info_file_argument(argument))
            continue;

        // 6-8. The info file first, then the archive file.
        const std::string infonaam = info_file_name(argument);
        byte_file info;
        if (use_infofiles) {
            info = open_info_file(infonaam);
            if (!info)
                continue;
        }
        byte_file archive(argument, byte_file::mode::read);
        const long length = archive ? archive.size() : -1;
        if (length < 0) {
            say("Archive file %s cannot be opened\n", argument.c_str());
            continue;
        }
        // Copying the image into itself, and with r deleting it, would lose the image.
        if (same_file(argument, disk)) {
            say("Archive file %s is the diskimage itself, skipping file\n", argument.c_str());
            note_failed_file();
            continue;
        }

        // 9. Name, addresses and locked flag. An unreadable address stays 0.
        catalogue_entry e;
        std::string name;
        if (use_infofiles) {
            const info_line line = read_info_file(argument, info, 98);
            info.close();
            name = line.bbcfile_naam;
            e.loadaddress = line.loadaddress;
            e.execaddress = line.execaddress;
            e.locked = info_locked(line.rest_string);
        } else {
            name = argument.substr(0, 12);
        }
        // A bare name goes into directory "$" with its first 7 characters.
        name = dfs_test_name(name);
        e.directory = name[0];
        e.name = name.substr(2);

        // A name already on the image, in any letter case, would hide one of the
        // two files from the BBC: nothing is written for this one.
        if (const int taken = slot_named_without_case(cat, name); taken >= 0) {
            say("Archive file %s: name %s is taken by %s on the diskimage, skipping file\n", argument.c_str(),
                name.c_str(), catalogue_names(cat)[taken].c_str());
            note_failed_file();
            continue;
        }

        // 10-13. After the highest end of any file, which is the end of the file in
        //        slot 0 while the catalogue keeps its order: a file that lies higher
        //        is never written over. A file that ends on the last sector fits.
        e.startsector = first_free_sector(cat);
        // A side of a double-sided image, or an image of an MMB file, holds no
        // more than its room, whatever its catalogue declares.
        const int sectorsondisk = std::min(decode_header(cat).sectorsondisk, side.most_sectors());
        const long sectors = dfs::sectors_for(length);
        if (e.startsector + sectors > sectorsondisk) {
            archive.close();
            say("Not enough space on the diskimage\n");
            note_failed_file();
            break;
        }
        // A damaged catalogue whose files all end in sector 0 or 1 would put the file over it.
        if (sectors > 0 && e.startsector < 2)
            fail("File %s: the file in slot 0 ends inside the catalogue\n", disk.c_str());
        e.length = static_cast<std::uint32_t>(length);

        // 14-15. The file's sectors, the last one filled up with zeros; the bytes
        //        between the image's end and the file are zeros too.
        say("adding file %s\n", argument.c_str());
        const long first = static_cast<long>(e.startsector) * dfs::sector_size;
        if (sectors > 0) {
            const long end = image.size();
            if (end >= 0 && end < first)
                image.write_zeros_at(end, first);
        }
        const long copied = image.copy_from(archive, first, length);
        image.write_zeros_at(first + copied, first + sectors * dfs::sector_size);
        archive.close();
        // A file that gave fewer bytes than its size said (a read error, or it shrank)
        // gets no entry, and letter r never deletes it.
        if (copied < length)
            fail("Archive file %s cannot be read\n", argument.c_str());
        // The entry is made only for bytes that reached the image.
        if (!image.flush())
            fail("File %s cannot be written\n", disk.c_str());

        // 17. The entry in slot 0: the whole catalogue in one write, so that the
        //     image lists the file with all its fields or not at all, and each
        //     file is complete on the image before the next argument is looked at.
        insert_entry(cat, e);
        if (!write_catalogue(image, cat))
            fail("File %s cannot be written\n", disk.c_str());
        files += 8;

        // 16. Only a file that is safely on the image is deleted, and never the
        //     image itself under the name of an info file. An archive file that
        //     the host would not delete keeps its info file beside it.
        if (remove_file) {
            if (!vasket::remove_file(argument)) {
                note_failed_file();
                say("Archive file %s cannot be removed\n", argument.c_str());
            } else if (!same_file(infonaam, disk) && !vasket::remove_file(infonaam) && file_exists(infonaam)) {
                note_failed_file();
                say("Info file %s cannot be removed\n", infonaam.c_str());
            }
        }
    }

    // 18. A file that did not fit, or was skipped, was asked for and not added:
    //     the run then ends with status 1 (note_failed_file).
    say("\n");
    if (!image_file.close())
        fail("File %s cannot be written\n", disk.c_str());
}

} // namespace vasket
