// The image commands (-c, -crc, -e, -a, -new, -40, -80, -max, -min): the settings
// their option word gives, the image name, the tests they share, and the
// catalogue pass that serves -c, -crc and -e.
#include "VASKET.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "ADFS_EDIT.h"
#include "BBC_CRC.h"
#include "DISKB_ADD.h"
#include "EXPAND_IM.h"
#include "MINIMALISEER.h"
#include "MMB.h"
#include "NIEUW_DISKB.h"
#include "archive/host_names.h"
#include "archive/info_file.h"
#include "dfs/catalogue.h"
#include "dfs/image_sides.h"
#include "dfs/dfs_names.h"
#include "front_end.h"
#include "fs/filing_system.h"
#include "host/replace_file.h"
#include "host/byte_file.h"
#include "host/console.h"
#include "host/image_lock.h"
#include "host/image_side.h"
#include "host/output.h"

namespace vasket {

namespace {

// The settings derived from the option word.
struct settings {
    bool bad_option = true;
    bool extr = false;
    bool info = false;
    bool extr_dir = false;
    bool short_name = false;
    bool no_bbc_dir = false;
    bool remove_disk = false;
    bool bcrc = false;
    int expand = 0;
    bool min = false;
    bool add = false;
    bool remove_file = false;
    bool make_new = false;
};

bool has_prefix(const std::string& word, const char* prefix)
{
    return word.rfind(prefix, 0) == 0;
}

// The letters of -e, from the third character on. s and d together are refused
// as soon as the second of them is read.
void read_extraction_letters(const std::string& optstring, settings& s)
{
    for (std::size_t i = 2; i < optstring.size(); ++i) {
        switch (optstring[i]) {
        case '#': s.no_bbc_dir = true; break;
        case 'b': s.info = false; break;
        case 'd': s.extr_dir = true; break;
        case 'r': s.remove_disk = true; break;
        case 's': s.short_name = true; break;
        default: s.bad_option = true; break;
        }
        if (s.extr_dir && s.short_name) {
            say_to(stderr, "sd = bad option\n");
            end_run(1);
        }
    }
}

void read_adding_letters(const std::string& optstring, settings& s)
{
    for (std::size_t i = 2; i < optstring.size(); ++i) {
        switch (optstring[i]) {
        case 'b': s.info = false; break;
        case 'r': s.remove_file = true; break;
        default: s.bad_option = true; break;
        }
    }
}

// The second group only sets settings; one word can match only one test.
void read_image_command(const std::string& optstring, settings& s)
{
    if (optstring == "-c")
        s.bad_option = false; // the listing is what the pass does without other settings
    if (has_prefix(optstring, "-e")) {
        s.extr = true;
        s.info = true;
        s.bad_option = false;
        read_extraction_letters(optstring, s);
    }
    if (optstring == "-crc") {
        s.bcrc = true;
        s.bad_option = false;
    }
    if (optstring == "-40") {
        s.expand = 400;
        s.bad_option = false;
    }
    if (optstring == "-80") {
        s.expand = 800;
        s.bad_option = false;
    }
    if (optstring == "-max") {
        s.expand = 1023;
        s.bad_option = false;
    }
    if (optstring == "-min") {
        s.min = true;
        s.bad_option = false;
    }
    if (has_prefix(optstring, "-a")) {
        s.add = true;
        s.info = true;
        s.bad_option = false;
        read_adding_letters(optstring, s);
    }
    if (optstring == "-new") {
        s.make_new = true;
        s.bad_option = false;
    }
}

// What an extraction needs beside the settings.
struct extraction {
    std::string disk;         // the image, never written over
    std::string prefix;       // basisnaam + ".", directory + "/", or empty
    std::string catalogus;    // the listing file of an extraction without a list
    std::span<char*> list;    // the names after the image name; empty for all files
    bool listing_open = false; // catalogus is being written and must not be replaced
    std::set<std::string> folders; // the folders made for host names so far
};

// An archive or info file must never be the image or the listing being written;
// the files themselves are compared, so links and other spellings are caught.
// A file refused was asked for and not written: the run ends with status 1.
bool refused_target(const std::string& target, const extraction& x)
{
    if (same_file(target, x.disk)) {
        say("File %s is the diskimage itself, skipping file\n", target.c_str());
        note_failed_file();
        return true;
    }
    if (x.listing_open && (target == x.catalogus || same_file(target, x.catalogus))) {
        say("File %s is the listing file, skipping file\n", target.c_str());
        note_failed_file();
        return true;
    }
    return false;
}

// Hands the entry's bytes to `consumer`; at the first byte missing from the
// image (the bytes before it delivered), ends the run with the unexpected-end message.
void read_entry(filing_system& disc, const disc_entry& e,
                const std::function<void(std::span<const std::uint8_t>)>& consumer)
{
    if (!disc.read_file(e, consumer))
        fail("unexpected end of the diskimage at file %s\n\n", disc.full_name(e).c_str());
}

// The folders a host name below the prefix lies in, each made once; one that
// cannot be made leaves the archive file to fail in its turn.
void make_folders(const std::string& host, extraction& x)
{
    for (std::size_t slash = host.find('/'); slash != std::string::npos; slash = host.find('/', slash + 1)) {
        const std::string folder = x.prefix + host.substr(0, slash);
        if (x.folders.insert(folder).second && kind_of(folder) != file_kind::directory)
            make_directory(folder);
    }
}

// Writes one entry's archive file and, unless letter b, its info file. `extract`
// receives the host name. False when the entry was not written in full: skipped at
// the name-clash question, refused, or a file that could not be created or written.
bool extract_entry(filing_system& disc, const disc_entry& e, const settings& s, extraction& x, std::string& extract)
{
    // 2. The host name: a file inside the prefix's folder, in the folders of its
    //    directories where the filing system has them.
    const std::optional<std::string> host = disc.host_name(e, s.no_bbc_dir);
    extract = x.prefix + host.value_or("");
    // A name that is empty, or names the folder itself, or holds a zero byte is no file name.
    bool usable = host && !extract.empty() && extract.back() != '/' && extract.find('\0') == std::string::npos;
    if (usable)
        make_folders(*host, x);
    // Runs writing into the same folder take turns with each pair, from the test
    // of the name to the info file.
    const folder_lock pair_lock(extract);

    // 3. The name clash; only the archive file's name is tested. A name found free
    //    is made as a new file, so that a file another run put there meanwhile is
    //    never written over: the name is then asked about as any taken name.
    const std::string given = extract;
    for (;;) {
        extract = given;
        clash_answer answer = clash_answer::overwrite;
        std::string nieuwe_naam = extract;
        bool free_name = usable && !file_exists(extract);
        if (usable && can_open_for_reading(extract))
            answer = overschrijf_vraag(extract, nieuwe_naam);
        if (answer == clash_answer::skip)
            return false;
        if (answer == clash_answer::rename_new) {
            extract = nieuwe_naam; // the typed name is used as typed
            usable = true;
        }
        const std::string info_naam = info_file_name(extract);
        if (refused_target(extract, x))
            return false;
        if ((s.info || answer == clash_answer::rename_existing) && refused_target(info_naam, x))
            return false;

        // Answer 3 moves the existing pair aside; it never writes over a file, and a
        // failed move leaves the entry unwritten rather than the old file lost.
        if (answer == clash_answer::rename_existing) {
            const std::string moved_info = info_file_name(nieuwe_naam);
            const bool has_info = file_exists(info_naam);
            const std::string* taken = file_exists(nieuwe_naam)            ? &nieuwe_naam
                                       : has_info && file_exists(moved_info) ? &moved_info
                                                                             : nullptr;
            if (taken != nullptr) {
                say("File %s already exists, skipping file\n", taken->c_str());
                note_failed_file();
                return false;
            }
            // The names found free are taken only while free.
            const bool moved = rename_to_free_name(extract, nieuwe_naam);
            if (!moved || (has_info && !rename_to_free_name(info_naam, moved_info))) {
                if (errno == EEXIST)
                    say("File %s already exists, skipping file\n", (moved ? moved_info : nieuwe_naam).c_str());
                else
                    say("File %s cannot be renamed, skipping file\n", extract.c_str());
                note_failed_file();
                return false;
            }
            free_name = true; // until another run takes it
        }

        // 4. The copy, complete before it replaces a file of its name, so that a write
        // that fails loses nothing; an image that ends inside the file ends the run,
        // and the bytes copied so far then stand under the archive file's name.
        const auto copy = [&](byte_file& archive) {
            read_entry(disc, e, [&archive](std::span<const std::uint8_t> bytes) { archive.write(bytes); });
        };
        const replace_result copied = !usable   ? replace_result::not_created
                                      : free_name ? write_new(extract, byte_file::mode::create, copy)
                                                  : write_replacing(extract, byte_file::mode::create, copy);
        if (copied == replace_result::taken)
            continue;
        if (copied != replace_result::done) {
            say(copied == replace_result::not_created ? "Archive file %s cannot be created, skipping file\n"
                                                      : "Archive file %s cannot be written, skipping file\n",
                extract.c_str());
            note_failed_file();
            return false;
        }
        break;
    }
    const std::string info_naam = info_file_name(extract);

    // 5. The info file, with the CRC from a second read of the bytes; the old one
    // is replaced only by a complete one.
    if (s.info) {
        std::uint16_t crc = 0;
        read_entry(disc, e, [&crc](std::span<const std::uint8_t> bytes) { crc = bbc_crc(crc, bytes); });
        const std::string line = extraction_form(disc.full_name(e), e.loadaddress, e.execaddress, e.locked, crc);
        const replace_result info = write_replacing(info_naam, byte_file::mode::text_create, [&line](byte_file& out) {
            say_to(out.get_stream(), "%s", line.c_str());
        });
        if (info != replace_result::done) {
            say(info == replace_result::not_created ? "Info file %s cannot be created\n"
                                                    : "Info file %s cannot be written\n",
                info_naam.c_str());
            note_failed_file();
            return false;
        }
    }
    return true;
}

// The catalogue pass over one disc, directory by directory: the listing of -c
// and -crc, and the extraction of -e. True when every entry asked for was
// written in full and every directory could be read.
bool catalogue_pass(filing_system& disc, const settings& s, extraction& x, std::FILE* listing)
{
    const bool extr_list = s.extr && !x.list.empty();

    // The list's names and patterns are decided against the whole disc first.
    const auto selects = disc.selection(std::vector<std::string>(x.list.begin(), x.list.end()));

    // The CRCs of -crc, all in one pass over the disc; a file the image cuts short has none.
    std::vector<std::optional<std::uint16_t>> crcs;
    if (s.bcrc)
        crcs = disc.file_crcs();

    long filesizesum = 0;
    int rfiles = 0; // the files of the disc

    int extr_list_no = 0;
    bool all_written = true;
    for (const disc_directory& d : disc.tree()) {
        if (!extr_list)
            disc.list_head(listing, d);
        // A directory that could not be read is named in the listing; its files are not extracted.
        if (!d.unread.empty()) {
            note_failed_file();
            all_written = false;
        }
        for (const disc_entry& e : d.entries) {
            if (!e.directory)
                ++rfiles;
            // A directory is a line of the listing, never an archive file.
            if (extr_list && (e.directory || !selects(e)))
                continue;
            if (extr_list)
                ++extr_list_no;
            if (!e.directory)
                filesizesum += static_cast<long>(e.length);
            if (!extr_list)
                disc.list_columns(listing, e);

            bool written = false;
            std::string extract;
            if (s.extr && !e.directory) {
                written = extract_entry(disc, e, s, x, extract);
                all_written = all_written && written;
            }

            std::uint16_t crc = 0;
            if (s.bcrc && !e.directory) {
                const std::optional<std::uint16_t> found = crcs[static_cast<std::size_t>(rfiles - 1)];
                if (!found)
                    fail("unexpected end of the diskimage at file %s\n\n", disc.full_name(e).c_str());
                crc = *found;
            }

            // With a list, an entry that was not written prints nothing further.
            if (extr_list) {
                if (written)
                    say(" %s\n", extract.c_str());
            } else {
                say_to(listing, "   %4d", static_cast<int>(e.startsector));
            }
            if (s.bcrc && !e.directory)
                say_to(listing, "       CRC= %04X\n", unsigned{crc});
            else if (!extr_list || written)
                say_to(listing, "\n");
        }
    }

    if (extr_list && rfiles > 0) {
        say("number of files: %d\n", extr_list_no);
        rfiles = extr_list_no;
    }
    disc.list_foot(listing, rfiles, filesizesum);
    return all_written;
}

// The catalogue pass over each side asked for: one side of a single-sided image,
// both sides of a double-sided one unless a side was named. Side 1 of a pass over
// both sides puts its files under a prefix of their own ("2." after the usual
// one), so that the two sides' host names never meet.
void list_image(byte_file& image, const image_name& name, const settings& s, extraction& x)
{
    const bool extr_list = s.extr && !x.list.empty();
    const bool both_sides = name.double_sided() && name.selector < 0;
    const bool listing_to_file = s.extr && !extr_list;
    std::vector<side_layout> sides;
    if (both_sides)
        sides = {double_sided_layout(0), double_sided_layout(1)};
    else
        sides = {side_of(name, image, side_use::read)};

    // The listing destination; the listing file must not be the image. It is
    // written under a temporary name and takes its own name when complete, so
    // that a listing that stood there is never lost to a run that dies; a run
    // that ends on a damaged image keeps the lines written so far.
    std::optional<whole_file> catalogus_file;
    std::FILE* listing = stdout;
    const auto open_listing = [&] {
        if (!s.extr || extr_list || x.listing_open)
            return;
        if (same_file(x.catalogus, x.disk))
            fail("File %s is the diskimage itself\n", x.catalogus.c_str());
        catalogus_file.emplace(x.catalogus);
        if (!*catalogus_file)
            fail("File %s cannot be created\n", x.catalogus.c_str());
        listing = catalogus_file->file().get_stream();
        x.listing_open = true;
    };

    const std::string prefix = x.prefix;
    bool all_written = true;
    int entries = 0;
    try {
        for (const side_layout& layout : sides) {
            const int side = layout.interleaved ? layout.side : 0;
            image_side view(image, layout);
            // The tests of the catalogue, side by side: the listing file is made only
            // once the first side has passed them. The line that names the side comes
            // first, so that a side that fails its tests is named too.
            const char* side_text = side == 0 ? "Side 0 (drive 0)\n" : "\nSide 1 (drive 2)\n";
            const auto side_line = [&] { say_to(listing, "%s", side_text); };
            const bool named_first = both_sides && (!listing_to_file || x.listing_open);
            if (named_first)
                side_line();
            // A failure of a side whose line goes into the listing file names the
            // side on the screen as well, before its message; one of the listing
            // file itself names no side.
            const auto name_side_in_failures = [&](bool on) {
                if (both_sides && listing_to_file)
                    set_failure_context(on ? side_text : "");
            };
            name_side_in_failures(true);
            const std::unique_ptr<filing_system> disc = open_filing_system(name, view);
            if (const std::string refusal = disc->refusal(x.disk); !refusal.empty())
                fail("%s", refusal.c_str());
            name_side_in_failures(false);
            open_listing();
            name_side_in_failures(true);
            if (both_sides && !named_first)
                side_line();
            x.prefix = side == 1 && both_sides ? prefix + "2." : prefix;
            all_written = catalogue_pass(*disc, s, x, listing) && all_written;
            entries += disc->file_count();
            name_side_in_failures(false);
        }
    } catch (const end_of_run&) {
        if (x.listing_open)
            catalogus_file->commit();
        throw;
    }

    bool listing_written = true;
    if (x.listing_open) {
        listing_written = catalogus_file->commit();
        x.listing_open = false;
        if (!listing_written) {
            note_failed_file();
            say("File %s cannot be written\n", x.catalogus.c_str());
        }
    }

    // Letter r deletes the image only when every file of it and the listing were
    // written in full: otherwise the image may hold the only copy of a file. One
    // side of a double-sided image leaves the other on it. The image stays open,
    // and locked, until it is gone, so that a run waiting for it finds no image.
    if (s.extr && s.remove_disk && !extr_list && entries > 0) {
        if (!both_sides && name.double_sided())
            say("Diskimage %s kept, its other side is still on it\n", x.disk.c_str());
        else if (inside_container(name))
            say("MMB file %s kept, it holds other images\n", x.disk.c_str());
        else if (all_written && listing_written) {
            if (!remove_file(x.disk)) {
                note_failed_file();
                say("Diskimage %s cannot be removed\n", x.disk.c_str());
            }
        }
        else
            say("Diskimage %s kept, not every file was extracted\n", x.disk.c_str());
    }
}

} // namespace

// The host-unsafe characters and their replacements, pair by pair.
constexpr char filenamechar_bad[] = {'\\', '/', ':', '*', '?', '"', '<', '>', '|', '.'};
constexpr char filenamechar_replace[] = {'_', '_', '_', '_', '_', '_', '_', '_', '_', '_'};
constexpr int filenamechar_no = 10;
static_assert(sizeof filenamechar_bad == filenamechar_no && sizeof filenamechar_replace == filenamechar_no);

std::string host_safe_name(const std::string& bbcfile_naam)
{
    std::string safe = bbcfile_naam;
    for (char& c : safe)
        for (int i = 0; i < filenamechar_no; ++i)
            if (c == filenamechar_bad[i])
                c = filenamechar_replace[i];
    return safe;
}

std::string reduceer_unix_naam(const std::string& bbcnaam)
{
    // The separator in second place is always dropped; a name too short to have
    // one keeps what it has.
    const std::string after = bbcnaam.size() > 2 ? bbcnaam.substr(2) : "";
    if (bbcnaam.empty() || bbcnaam[0] == '$')
        return after;
    return bbcnaam[0] + after;
}

std::string base_name(const std::string& name)
{
    // The folder part stays whole; the last component is cut at its first "."
    // after its first character, so the leading "." of ".hidden" is kept.
    const std::size_t slash = name.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return name.substr(0, name.find('.', start + 1));
}

int image_command(int argc, char* argv[], int options, const std::string& optstring)
{
    // 3-4. The second group sets the settings of the image commands.
    settings s;
    read_image_command(optstring, s);
    if (s.bad_option)
        return refuse_option();

    // 5. The image name, and which side of it.
    const std::string given = argument_or_ask(argc, argv, options, 1, "Name of the bbc disk image?", 50);
    std::string refusal;
    const image_name name = parse_image_name(given, refusal, s.add || s.make_new);
    if (name.file.empty())
        fail("%s", refusal.c_str());
    const std::string disk = name.file;

    // An MMB file named without an image number: -c lists its table of images.
    if (optstring == "-c" && name.k == image_name::kind::container && name.selector < 0) {
        mmb_catalogue(disk);
        return 0;
    }

    // 6. -new replaces any file of that name; an MMB file is made by -mnew, and
    //    no DFS image is made under an ADFS name.
    if (s.make_new && name.k == image_name::kind::adfs) {
        adfs_new(disk);
        return 0;
    }
    if (s.make_new) {
        refuse_adfs_image(name);
        if (name.double_sided() && name.selector >= 0)
            fail("File %s: -new makes the whole image, both sides; no side can be named\n", disk.c_str());
        if (inside_container(name))
            fail("File %s is an MMB file: -mnew makes a blank one, -mput puts an image into it\n", disk.c_str());
        new_diskim(disk, 800, name.double_sided());
        return 0;
    }

    // 7. The base name and the listing file of an extraction. An image of an MMB
    //    file adds its number, so that images of one file keep their names apart.
    std::string basisnaam = base_name(disk);
    if (inside_container(name) && name.selector >= 0)
        basisnaam += "." + std::to_string(name.selector);
    const std::string catalogus = basisnaam + ".cat";

    // 8-10. The image must open for reading; -a makes it when there is none (but
    //       never an MMB file, whose images -mput puts in). A command that changes
    //       the image, replaces it or deletes it holds it locked from here to its
    //       end, readers share the lock; the command's own opening of the image
    //       by name then finds the same file.
    const bool changes = s.add || s.expand != 0 || s.min || (s.extr && s.remove_disk);
    const image_access access = changes ? image_access::change : image_access::read;
    byte_file image = open_image(disk, byte_file::mode::read, access);
    // An ADFS disc is changed by its own commands, under the same lock; it is
    // listed, extracted and checked through its filing system as every image is.
    if (name.k == image_name::kind::adfs && (s.add || s.min || s.expand != 0)) {
        change_adfs_image(name, image,
                          s.add   ? adfs_change_command::add
                          : s.min ? adfs_change_command::compact
                                  : adfs_change_command::resize,
                          argc, argv, options, s.remove_file, s.info);
        return 0;
    }
    if (s.add) {
        refuse_adfs_image(name);
        if (!image) {
            // A file that exists but cannot be read is never replaced by an empty
            // image; a link that points nowhere is no image, and gets one. An image
            // that another run made meanwhile is taken as it is.
            const file_kind kind = kind_of(disk);
            if (inside_container(name))
                fail("File %s cannot be opened\n\n", disk.c_str());
            if (kind == file_kind::none || kind == file_kind::dangling_link) {
                if (new_diskim(disk, 800, name.double_sided(), kind != file_kind::dangling_link))
                    say("New diskimage made\n");
            }
            image = open_image(disk, byte_file::mode::read, access);
            if (!image)
                fail("File %s cannot be opened\n\n", disk.c_str());
        }
        const side_layout side = side_of(name, image, side_use::change);
        add_to_image(disk, side, options, argc, argv, s.remove_file, s.info);
        return 0;
    }
    if (!image)
        fail("File %s cannot be opened\n\n", disk.c_str());
    // An image of an MMB file that cannot be used is refused before anything is made for it.
    const side_layout side = side_of(name, image, s.expand != 0 || s.min ? side_use::change : side_use::read);

    // 11. Letter d: a new directory under the first free of basisnaam, basisnaam0, ...
    // An image without a full stop is its own basisnaam and so is never the target.
    // A folder that another run made between the search and the making is its
    // own: the search goes on from there. A folder is never made under a name
    // that stands for a side or an MMB image.
    if (s.extr && s.extr_dir) {
        const std::string wanted = basisnaam;
        rename_sequential(basisnaam);
        refuse_shadowing_name(basisnaam);
        for (int tries = 0; !make_directory(basisnaam) && file_exists(basisnaam) && tries < 100; ++tries) {
            basisnaam = wanted;
            rename_sequential(basisnaam);
            refuse_shadowing_name(basisnaam);
        }
    }

    // 12. Size changes make no size test. An image of an MMB file fills its slot.
    if (s.expand != 0) {
        if (inside_container(name))
            fail("Image %s keeps its size: an MMB image holds 800 sectors\n", name.shown(name.selector).c_str());
        // Named without a side, a double-sided image is sized on both: a disc has
        // the same tracks on each side.
        const bool both_sides = name.double_sided() && name.selector < 0;
        expand_im(disk, both_sides ? std::vector{double_sided_layout(0), double_sided_layout(1)} : std::vector{side},
                  s.expand);
        return 0;
    }

    // 13. Compaction needs the catalogue.
    if (s.min) {
        if (image_side(image, side).size() < dfs::catalogue_bytes)
            fail("nothing on the diskimage\n\n");
        if (inside_container(name))
            min_in_container(disk, side, name.selector);
        else
            min_diskim(disk, side);
        return 0;
    }

    // 14-15. The catalogue pass, side by side.
    extraction x;
    x.disk = disk;
    x.prefix = s.extr_dir ? basisnaam + "/" : s.short_name ? "" : basisnaam + ".";
    x.catalogus = catalogus;
    if (s.extr && argc - options > 2)
        x.list = std::span<char*>(argv + options + 2, argv + argc);
    list_image(image, name, s, x);
    return 0;
}

} // namespace vasket
