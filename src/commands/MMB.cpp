// MMB: the MMB file as a whole. -c lists its table; -mnew, -mput, -mget, -mlock,
// -munlock, -mrm and -mdrive make a blank file, move images in and out of its
// slots, lock, unlock and remove them, and set the start-up image of a drive.
// Each change is made in place and touches only its slot and its table entry;
// an image is copied in pieces, so memory stays flat however large the file.
#include "MMB.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "CHECK.h"
#include "dfs/catalogue.h"
#include "dfs/check.h"
#include "dfs/image_sides.h"
#include "dfs/mmb.h"
#include "host/byte_file.h"
#include "host/image_lock.h"
#include "host/console.h"
#include "host/image_side.h"
#include "host/output.h"
#include "host/replace_file.h"

namespace vasket {

namespace {

// The MMB file of a slot command, asked for when the command line has none.
// Only a name ending in ".mmb" is taken, so that a slip in the order of the
// arguments never writes a table entry into a disc image.
std::string mmb_file_name(int argc, char* argv[], int options)
{
    const std::string name = argument_or_ask(argc, argv, options, 1, "Name of the MMB file?", 50);
    if (!is_container_name(name))
        fail("File %s is no MMB file: its name does not end in .mmb\n", name.c_str());
    return name;
}

// Argument k after the option word; without it, the usage line ends the run.
std::string argument(int argc, char* argv[], int options, int k)
{
    if (argc - options <= k)
        end_with_usage();
    return argv[options + k];
}

// More than `k` arguments after the option word: the usage line ends the run,
// before anything is done, since the rest would not be.
void no_more_than(int argc, int options, int k)
{
    if (argc - options > k + 1)
        end_with_usage();
}

// An image number as typed, and as messages show it: without leading zeros,
// and whole however long, since a number too large for any file is clamped.
struct image_number {
    int n = 0;
    std::string shown;
};

image_number read_image_number(const std::string& text)
{
    const int n = parse_mmb_number(text);
    if (n < 0)
        fail("Image number %s is not a number\n", text.c_str());
    const std::size_t digit = std::min(text.find_first_not_of('0'), text.size() - 1);
    return {n, text.substr(digit)};
}

// The MMB file and the image number of a command that takes those two alone.
std::pair<std::string, image_number> file_and_number(int argc, char* argv[], int options)
{
    require_arguments(argc, options, 2);
    std::string name = mmb_file_name(argc, argv, options);
    const image_number number = read_image_number(argument(argc, argv, options, 2));
    no_more_than(argc, options, 2);
    return {std::move(name), number};
}

// The MMB file, locked for the whole command: shared to read, exclusive to change.
byte_file open_mmb(const std::string& name, byte_file::mode m)
{
    byte_file file =
        open_image(name, m, m == byte_file::mode::read ? image_access::read : image_access::change);
    if (!file)
        fail("File %s cannot be opened\n\n", name.c_str());
    return file;
}

// Image n of the open file; a number past the last image, and an unformatted
// image unless `or_unformatted`, end the run with their message.
mmb_image checked_image(byte_file& file, const std::string& name, const image_number& number,
                        bool or_unformatted = false)
{
    const mmb_image image = find_mmb_image(file, number.n);
    if (image.state == mmb_image::why::past_last ||
        (image.state == mmb_image::why::not_formatted && !or_unformatted))
        fail("%s", mmb_refusal(name, number.shown, image).c_str());
    return image;
}

void refuse_read_only(const mmb_image& image, const std::string& name, int n)
{
    if (image.entry.locked())
        fail("%s", mmb_read_only_refusal(name, n).c_str());
}

void close_written(byte_file& file, const std::string& name)
{
    if (!file.close())
        fail("File %s cannot be written\n", name.c_str());
}

void report_replace(replace_result result, const std::string& name)
{
    // Another run made the file since the name was found free.
    if (result == replace_result::taken)
        fail("File %s already exists\n", name.c_str());
    if (result == replace_result::not_created)
        fail("File %s cannot be created\n", name.c_str());
    if (result == replace_result::not_written)
        fail("File %s cannot be written\n", name.c_str());
}

} // namespace

void mmb_catalogue(const std::string& mmbfile)
{
    byte_file file = open_mmb(mmbfile, byte_file::mode::read);
    const mmb_table table = read_mmb_table(file);
    const mmb_shape& shape = table.shape;
    if (shape.images == 0)
        fail("%s", mmb_refusal(mmbfile, 0, mmb_image_of(shape, 0, {})).c_str());

    say("MMB file %s, %d images\n", mmbfile.c_str(), shape.images);
    if (const std::string cut = mmb_cut_short(shape); !cut.empty())
        say("Cut short: %s\n", cut.c_str());
    say("Image Title         Access\n");
    // Every image but the unformatted ones: an invalid status is shown as such.
    int formatted_images = 0;
    for (int n = 0; n < shape.images; ++n) {
        const mmb_entry e = table.entry(n);
        if (e.status == mmb::unformatted)
            continue;
        formatted_images += e.formatted() ? 1 : 0;
        say("%4d  %-12s  %s\n", n, e.title.c_str(), mmb_status_name(e.status).c_str());
    }

    const std::array<int, mmb::drives>& drive = table.drives;
    say("\nAt start-up: drive 0 image %d, drive 1 image %d, drive 2 image %d, drive 3 image %d\n", drive[0],
        drive[1], drive[2], drive[3]);
    say("%d formatted image%s\n", formatted_images, formatted_images == 1 ? "" : "s");
}

void mmb_new(int argc, char* argv[], int options)
{
    const std::string name = mmb_file_name(argc, argv, options);
    no_more_than(argc, options, 1);
    // A file of that name may hold 511 discs: it is never replaced.
    if (name_taken(name))
        fail("File %s already exists\n", name.c_str());

    // The table: drives 0-3 get images 0-3, every image unformatted. The images'
    // zero bytes follow as a gap the host fills with zeros, so the file takes
    // room on the disc only as images are put in.
    const std::vector<std::uint8_t> table = blank_mmb_table(0);
    report_replace(write_new(name, byte_file::mode::create,
                             [&table](byte_file& out) {
                                 out.write(table);
                                 out.put_at(mmb::chunk_bytes - 1, 0);
                             }),
                   name);
}

void mmb_put(int argc, char* argv[], int options)
{
    require_arguments(argc, options, 3);
    const std::string name = mmb_file_name(argc, argv, options);
    const image_number number = read_image_number(argument(argc, argv, options, 2));
    const int n = number.n;
    const std::string source = argument(argc, argv, options, 3);
    no_more_than(argc, options, 3);

    // 1. The slot: any image but a read-only one.
    byte_file mmb = open_mmb(name, byte_file::mode::read_write);
    const mmb_image slot = checked_image(mmb, name, number, true);
    refuse_read_only(slot, name, n);

    // 2. The image: any name the image commands take but a whole .dsd or MMB
    // file. An image of this MMB file is read through the same opening of it.
    std::string refusal;
    const image_name from_name = parse_image_name(source, refusal);
    if (from_name.file.empty())
        fail("%s", refusal.c_str());
    if (from_name.double_sided() && from_name.selector < 0)
        fail("File %s is a double-sided image: a slot holds one side\n", source.c_str());
    // A slot holds a DFS image; an ADFS disc is no such image.
    refuse_adfs_image(from_name);
    const bool same = same_file(from_name.file, name);
    if (same && (!inside_container(from_name) || from_name.selector < 0))
        fail("File %s is the MMB file itself\n", source.c_str());
    byte_file other;
    if (!same) {
        other = byte_file(from_name.file, byte_file::mode::read);
        if (!other)
            fail("File %s cannot be opened\n\n", from_name.file.c_str());
    }
    byte_file& holder = same ? mmb : other;
    const side_layout layout = side_of(from_name, holder, side_use::read);
    if (same && layout.start == slot.layout.start)
        fail("Image %s is slot %d itself\n", source.c_str(), n);

    // 3. Its bytes: no more than a slot holds (a side of a .dsd gives its 80
    // tracks, as -splitds does), a catalogue, and no more sectors than a slot
    // holds (the BBC would write past it into the next image).
    image_side from(holder, layout);
    long size = from.size();
    if (layout.interleaved)
        size = std::min(size, mmb::image_bytes);
    if (size > mmb::image_bytes)
        fail("File %s is larger than an MMB image (%ld bytes)\n", source.c_str(), mmb::image_bytes);
    if (size < dfs::catalogue_bytes)
        fail("File %s has no catalogue: it is shorter than %ld bytes\n", source.c_str(), dfs::catalogue_bytes);
    const catalogue_header header = read_catalogue_header(from);
    if (header.sectorsondisk > slot.layout.most_sectors())
        fail("File %s has %d sectors: an MMB image holds %d\n", source.c_str(), header.sectorsondisk,
             slot.layout.most_sectors());

    // 4. A formatted image is marked unformatted first: a run that stops while
    // the bytes are copied then leaves no image made of two.
    if (slot.entry.formatted()) {
        write_mmb_status(mmb, n, mmb::unformatted);
        if (!mmb.flush())
            fail("File %s cannot be written\n", name.c_str());
    }

    // 5. The bytes, padded with zero bytes to the whole slot.
    image_side into(mmb, slot.layout);
    const long copied = copy_side_bytes(from, 0, into, 0, size);
    into.write_zeros_at(copied, mmb::image_bytes);
    if (!into.flush())
        fail("File %s cannot be written\n", name.c_str());
    if (copied != size)
        fail("File %s cannot be read\n", from_name.file.c_str());

    // 6. The entry last, in one write: the image's title, read-write.
    write_mmb_entry(mmb, n, {header.bbcdisk_naam, mmb::read_write});
    close_written(mmb, name);
    say(" %s > %s:%d\n", source.c_str(), name.c_str(), n);
}

void mmb_get(int argc, char* argv[], int options)
{
    require_arguments(argc, options, 3);
    const std::string name = mmb_file_name(argc, argv, options);
    const image_number number = read_image_number(argument(argc, argv, options, 2));
    const int n = number.n;
    const std::string out = argument(argc, argv, options, 3);
    no_more_than(argc, options, 3);

    byte_file mmb = open_mmb(name, byte_file::mode::read);
    const mmb_image image = checked_image(mmb, name, number);

    // The image file is new: a file of that name is never replaced, and the name
    // must not make it a double-sided image, an MMB file or an ADFS image for the
    // other commands.
    if (is_double_sided_name(out) || is_container_name(out) || is_adfs_name(out))
        fail("File %s would not be read as a single-sided image\n", out.c_str());
    refuse_shadowing_name(out);
    if (name_taken(out))
        fail("File %s already exists\n", out.c_str());

    // What the MMB file holds of the image; a file cut short gives a short image.
    image_side from(mmb, image.layout);
    const long held = from.size();
    long copied = 0;
    report_replace(write_new(out, byte_file::mode::create,
                             [&](byte_file& to) {
                                 image_side into(to, single_sided_layout());
                                 copied = copy_side_bytes(from, 0, into, 0, held);
                             }),
                   out);
    if (copied != held) {
        remove_file(out);
        fail("File %s cannot be read\n", name.c_str());
    }
    say(" %s:%d > %s\n", name.c_str(), n, out.c_str());
}

void mmb_lock(int argc, char* argv[], int options, bool lock)
{
    const auto [name, number] = file_and_number(argc, argv, options);
    const int n = number.n;

    byte_file mmb = open_mmb(name, byte_file::mode::read_write);
    const mmb_image image = checked_image(mmb, name, number);
    const std::uint8_t status = lock ? mmb::read_only : mmb::read_write;
    if (image.entry.status != status)
        write_mmb_status(mmb, n, status);
    close_written(mmb, name);
}

void mmb_remove(int argc, char* argv[], int options)
{
    const auto [name, number] = file_and_number(argc, argv, options);
    const int n = number.n;

    byte_file mmb = open_mmb(name, byte_file::mode::read_write);
    const mmb_image image = checked_image(mmb, name, number);
    refuse_read_only(image, name, n);
    // The entry becomes that of a blank file, in one write; the image's bytes stay
    // as they are until an image is put in its place.
    write_mmb_entry(mmb, n, {"", mmb::unformatted});
    close_written(mmb, name);
}

void mmb_drive(int argc, char* argv[], int options)
{
    require_arguments(argc, options, 3);
    const std::string name = mmb_file_name(argc, argv, options);
    const std::string drive_text = argument(argc, argv, options, 2);
    const image_number number = read_image_number(argument(argc, argv, options, 3));
    no_more_than(argc, options, 3);
    const int n = number.n;
    if (drive_text.size() != 1 || drive_text[0] < '0' || drive_text[0] >= '0' + mmb::drives)
        fail("Drive %s is not 0, 1, 2 or 3\n", drive_text.c_str());
    const int d = drive_text[0] - '0';

    byte_file mmb = open_mmb(name, byte_file::mode::read_write);
    checked_image(mmb, name, number);
    // Both bytes of the number in one write of the eight drive bytes.
    std::array<int, mmb::drives> drives = read_mmb_drives(mmb);
    if (drives[d] != n) {
        drives[d] = n;
        write_mmb_drives(mmb, drives);
    }
    close_written(mmb, name);
}

void mmb_extend(int argc, char* argv[], int options)
{
    require_arguments(argc, options, 2);
    const std::string name = mmb_file_name(argc, argv, options);
    const std::string count = argument(argc, argv, options, 2);
    no_more_than(argc, options, 2);
    const int chunks = parse_mmb_number(count);
    if (chunks < 1 || chunks > mmb::max_chunks)
        fail("Chunk count %s: an MMB file holds 1 to 16 chunks\n", count.c_str());

    byte_file mmb = open_mmb(name, byte_file::mode::read_write);
    const std::uint8_t byte8 = mmb.get_at(mmb::chunks_byte).value_or(0);
    const mmb_shape shape = read_mmb_shape(mmb);
    if (shape.images == 0)
        fail("%s", mmb_refusal(name, 0, mmb_image_of(shape, 0, {})).c_str());
    const int held = shape.images / mmb::images_per_chunk;
    if (chunks < held)
        fail("File %s holds %d chunks: it cannot shrink to %d\n", name.c_str(), held, chunks);

    // A new table goes only where the file holds nothing, zero bytes or the
    // bytes of a blank table (a run that stopped half way left them); so no
    // table that byte 8 does not announce is ever written over. The tables of
    // a chunk it announces and the file cuts short are written anew.
    for (int c = std::max(held, shape.chunks); c < chunks; ++c) {
        const std::vector<std::uint8_t> blank = blank_mmb_table(c);
        std::vector<std::uint8_t> there(blank.size());
        there.resize(mmb.read_at(mmb::chunk_start(c), there));
        for (std::size_t i = 0; i < there.size(); ++i)
            if (there[i] != 0 && there[i] != blank[i])
                fail("File %s holds bytes where the table of chunk %d goes: they are not written over\n",
                     name.c_str(), c);
    }

    // The new tables, each in one write; then the room of their images, a gap
    // the host fills with zeros (a hole where it can); then byte 8, in one
    // write: until it is written the file has the chunks it had.
    for (int c = held; c < chunks; ++c) {
        mmb.write_at(mmb::chunk_start(c), blank_mmb_table(c));
        if (!mmb.flush())
            fail("File %s cannot be written\n", name.c_str());
    }
    if (chunks > held && mmb.size() < mmb::chunk_start(chunks)) {
        mmb.put_at(mmb::chunk_start(chunks) - 1, 0);
        if (!mmb.flush())
            fail("File %s cannot be written\n", name.c_str());
    }
    if (mmb_chunks(byte8) != chunks)
        mmb.put_at(mmb::chunks_byte, chunks == 1 ? 0 : static_cast<std::uint8_t>(0xA0 + chunks - 1));
    close_written(mmb, name);
}

void mmb_restore(int argc, char* argv[], int options)
{
    const auto [name, number] = file_and_number(argc, argv, options);
    const int n = number.n;

    byte_file mmb = open_mmb(name, byte_file::mode::read_write);
    const mmb_image image = checked_image(mmb, name, number, true);
    if (image.entry.formatted())
        fail("Image %s:%s is %s: only an image that is not formatted can be restored\n", name.c_str(),
             number.shown.c_str(), mmb_status_name(image.entry.status).c_str());

    // The slot's bytes must hold a catalogue that -check finds sound.
    image_side side(mmb, image.layout);
    const side_catalogue found = read_side_catalogue(side);
    if (!found.problems.empty())
        fail("Image %s:%s holds no sound catalogue: %s\n", name.c_str(), number.shown.c_str(),
             found.problems.front().c_str());

    // The entry in one write: the catalogue's title, read-write.
    const catalogue_reading reading = read_catalogue_bytes(found.catalogue());
    write_mmb_entry(mmb, n, {reading.header.bbcdisk_naam, mmb::read_write});
    close_written(mmb, name);
}

void mmb_recat(int argc, char* argv[], int options)
{
    const std::string name = mmb_file_name(argc, argv, options);
    no_more_than(argc, options, 1);

    byte_file mmb = open_mmb(name, byte_file::mode::read_write);
    const mmb_table table = read_mmb_table(mmb);
    if (table.shape.images == 0)
        fail("%s", mmb_refusal(name, 0, mmb_image_of(table.shape, 0, {})).c_str());

    // Chunk by chunk: each formatted image's catalogue title into a copy of
    // the chunk's table, then the titles that changed in one write, from the
    // first of them to the last (the bytes between as the table holds them),
    // and only then their lines.
    for (int c = 0; c * mmb::images_per_chunk < table.shape.images; ++c) {
        const auto held = std::span(table.bytes).subspan(static_cast<std::size_t>(c * mmb::table_bytes),
                                                         static_cast<std::size_t>(mmb::table_bytes));
        std::vector<std::uint8_t> changed(held.begin(), held.end());
        int first = -1;
        int last = -1;
        std::string lines;
        for (int i = 0; i < mmb::images_per_chunk; ++i) {
            const int n = c * mmb::images_per_chunk + i;
            const mmb_image image = mmb_image_of(table.shape, n, table.entry(n));
            if (image.state != mmb_image::why::usable)
                continue;
            image_side side(mmb, image.layout);
            catalogue_block cat{};
            if (side.read_at(0, cat) < cat.size()) {
                lines += formatted("Image %s:%d holds no catalogue: its table title stays\n", name.c_str(), n);
                note_failed_file();
                continue;
            }
            const std::string title = decode_header(cat).bbcdisk_naam;
            if (mmb_title_problem(table, n, title).empty())
                continue;
            const auto bytes = mmb_title_bytes(title);
            std::copy(bytes.begin(), bytes.end(), changed.begin() + mmb::entry_of(i));
            first = first < 0 ? i : first;
            last = i;
            lines += formatted("Image %s:%d: table title \"%s\" becomes \"%s\"\n", name.c_str(), n,
                               shown_name(table.stored_title(n)).c_str(), shown_name(title).c_str());
        }
        if (first >= 0) {
            write_mmb_titles(mmb, c, changed, first, last);
            if (!mmb.flush())
                fail("File %s cannot be written\n", name.c_str());
        }
        say("%s", lines.c_str());
    }
    close_written(mmb, name);
}

} // namespace vasket
