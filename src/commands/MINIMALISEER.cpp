// MINIMALISEER: "-min diskimage" lays the files end to end from sector 2 in the
// reverse order of their slots, so the image ends after its last file. The old
// image stays beside the new one as the backup, its name followed by "%".
#include "MINIMALISEER.h"

#include <algorithm>
#include <cstdint>
#include <vector>
#include <limits>

#include "dfs/catalogue.h"
#include "host/byte_file.h"
#include "host/image_side.h"
#include "host/output.h"
#include "host/replace_file.h"

namespace vasket {

namespace {
// 1. The catalogue with the files laid end to end from sector 2, in the reverse
//    order of their slots: only the start sectors change. A damaged catalogue is
//    refused before anything is written: the count byte, and start sectors that
//    would not fit their 10 bits (or the image's room) once the files lie end
//    to end. Returns the number of files and the sector after the last one.
struct compaction {
    catalogue_block old{};
    catalogue_block cat{};
    int n = 0;
    long end_sector = 2;
};

compaction plan_compaction(image_side& image, const std::string& disk)
{
    const long most_sectors = image.layout().most_sectors();
    compaction c;
    c.old = read_catalogue(image);
    const int files = decode_header(c.old).files;
    if (files % 8 != 0)
        fail("bad diskimage (fileno byte)\n");
    c.n = files / 8;
    c.cat = c.old;
    for (int k = c.n - 1; k >= 0; --k) {
        if (c.end_sector > most_sectors)
            fail("File %s: its files laid end to end do not fit in %ld sectors\n", disk.c_str(), most_sectors);
        set_start_sector(c.cat, k, static_cast<int>(c.end_sector));
        c.end_sector += dfs::sectors_for(decode_entry(c.old, k).length);
    }
    // A side of a double-sided image, or an image in its slot, ends where its room
    // does: no file may run past it.
    if ((image.layout().interleaved || image.layout().limit >= 0) && c.end_sector > most_sectors)
        fail("File %s: its files laid end to end do not fit in %ld sectors\n", disk.c_str(), most_sectors);
    return c;
}
} // namespace

void keep_old_image(const std::string& disk, const std::string& backupnaam)
{
    // A backup name that is the image itself (a link to it) could hold nothing else.
    if (same_file(disk, backupnaam))
        fail("File %s is the diskimage itself and cannot be its backup\n", backupnaam.c_str());
    switch (keep_as_backup(disk, backupnaam)) {
    case backup_result::done: break;
    case backup_result::not_replaced: fail("File %s cannot be removed\n", backupnaam.c_str());
    case backup_result::not_made: fail("File %s cannot be renamed to %s\n", disk.c_str(), backupnaam.c_str());
    }
}

void min_diskim(const std::string& disk, side_layout side)
{
    const std::string backupnaam = disk + "%";

    // 1. Nothing to do for an empty catalogue.
    byte_file image_file(disk, byte_file::mode::read);
    if (!image_file)
        fail("File %s cannot be opened\n\n", disk.c_str());
    image_side image(image_file, side);
    const compaction plan = plan_compaction(image, disk);
    if (plan.n == 0)
        return;
    const catalogue_block& old = plan.old;
    const catalogue_block& cat = plan.cat;
    const int n = plan.n;

    // 2. The old image becomes the backup.
    keep_old_image(disk, backupnaam);

    // The new image appears under the image's name only when it is complete.
    whole_file fresh(disk, false);
    if (!fresh)
        fail("File %s cannot be opened\n\n", disk.c_str());
    // A side of a file that holds another side starts as the whole old file:
    // the other side stays as it was, and the file keeps its length.
    const long side_end = image.size();
    if (side.interleaved) {
        image_file.seek(0);
        copy_bytes(image_file, fresh.file(), std::numeric_limits<long>::max());
    }
    image_side out(fresh.file(), side);

    // 3. The catalogue, with the new start sectors.
    out.write_at(0, cat);

    // 4-5. From the last slot back to slot 0, end to end.
    long at = dfs::catalogue_bytes;
    for (int k = n - 1; k >= 0; --k) {
        const catalogue_entry e = decode_entry(old, k);
        say("startsector %3d > %3d\n", e.startsector, decode_entry(cat, k).startsector);

        // Whole sectors; bytes of the last one past the old image's end become zeros.
        const long sectors = dfs::sectors_for(e.length);
        const long copied = copy_side_bytes(image, static_cast<long>(e.startsector) * dfs::sector_size, out, at,
                                            sectors * dfs::sector_size);
        if (!out.ok())
            fail("File %s cannot be written\n", disk.c_str());
        if (copied < static_cast<long>(e.length))
            fail("unexpected end of the diskimage at file %s\n\n", stored_name(old, k).c_str());
        out.write_zeros_at(at + copied, at + sectors * dfs::sector_size);
        at += sectors * dfs::sector_size;
    }
    // The sectors freed at the end of such a side become zero bytes.
    if (side.interleaved)
        out.write_zeros_at(at, side_end);
    if (!out.ok())
        fail("File %s cannot be written\n", disk.c_str());

    // 6. The backup stays.
    if (!fresh.commit())
        fail("File %s cannot be written\n", disk.c_str());
}

void min_in_container(const std::string& disk, side_layout side, int n)
{
    // 1. As for an image file of its own; the files must fit the image's slot.
    byte_file image_file(disk, byte_file::mode::read_write);
    if (!image_file)
        fail("File %s cannot be opened\n\n", disk.c_str());
    image_side image(image_file, side);
    const compaction plan = plan_compaction(image, disk);
    if (plan.n == 0)
        return;
    const std::string backupnaam = disk + "." + std::to_string(n) + "%";

    // 2. The old image's bytes, whole, as an image file of its own beside the
    //    container: the container itself holds other images and is not copied.
    const long side_end = std::max(image.size(), 0L);
    std::vector<std::uint8_t> before(static_cast<std::size_t>(side_end));
    image.read_at(0, before);
    if (same_file(backupnaam, disk))
        fail("File %s is the diskimage itself and cannot be its backup\n", backupnaam.c_str());
    // It stands under its name whole before the image is touched.
    whole_file backup(backupnaam);
    if (!backup)
        fail("File %s cannot be opened\n\n", backupnaam.c_str());
    backup.file().write(before);
    if (!backup.commit())
        fail("File %s cannot be written\n", backupnaam.c_str());

    // 3-5. The new image in memory, from the last slot back to slot 0, then
    //      written over the old one in one write; freed sectors become zero bytes.
    std::vector<std::uint8_t> after(
        static_cast<std::size_t>(std::max(side_end, plan.end_sector * dfs::sector_size)), 0);
    std::copy(plan.cat.begin(), plan.cat.end(), after.begin());
    for (int k = plan.n - 1; k >= 0; --k) {
        const catalogue_entry e = decode_entry(plan.old, k);
        const long to = static_cast<long>(decode_entry(plan.cat, k).startsector) * dfs::sector_size;
        say("startsector %3d > %3d\n", e.startsector, decode_entry(plan.cat, k).startsector);
        const long from = static_cast<long>(e.startsector) * dfs::sector_size;
        const long sectors = dfs::sectors_for(e.length);
        const long held = std::clamp(side_end - from, 0L, sectors * dfs::sector_size);
        if (held < static_cast<long>(e.length))
            fail("unexpected end of the diskimage at file %s\n\n", stored_name(plan.old, k).c_str());
        std::copy_n(before.begin() + from, held, after.begin() + to);
    }
    image.write_at(0, after);
    if (!image.flush() || !image_file.close())
        fail("File %s cannot be written\n", disk.c_str());
}

} // namespace vasket
