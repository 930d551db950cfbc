// The command front end. main() takes the option word from the command line or
// the console, tests it in a fixed order, gets the image name for the image
// commands, makes their shared tests and hands over. The catalogue pass that
// serves -c, -crc and -e lives here too.
#include "VASKET.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "ARCHIEF.h"
#include "BBC_CRC.h"
#include "CHECK.h"
#include "DDOS2DFS.h"
#include "DISKB_ADD.h"
#include "DISKB_DEL.h"
#include "EXPAND_IM.h"
#include "INTERSPLITS.h"
#include "MINIMALISEER.h"
#include "NIEUW_DISKB.h"
#include "SPLITS_CAT.h"
#include "W62.h"
#include "XBEEB.h"
#include "archive/host_names.h"
#include "archive/info_file.h"
#include "dfs/catalogue.h"
#include "host/replace_file.h"
#include "host/byte_file.h"
#include "host/console.h"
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

constexpr const char* command_overview[] = {
    "Command overview",
    " -c diskimage : show files in diskimage",
    " -e[s/d,#,b,r] diskimage [{list}]: extract files from diskimage",
    " -a[b,r] diskimage {list} : put files in diskimage",
    " -d diskimage {list} : remove files from diskimage",
    " -40/-80/-max diskimage : change size of diskimage",
    " -min diskimage : minimize diskimage",
    " -crc diskimage : calculate CRC's of files in diskimage",
    " -y {list} : cleanup archive file information",
    " -s[#] file : split a text file in .inf files",
    "",
    " -x {list} : convert archive files to xbeeb format",
    " -icrc {list} : check CRC's of archive files",
    " -xcrc : check CRC's in xbeeb dir (the current dir)",
    " -interss (sd/dd) B0 B1 B2 : single sided to double sided diskimage conversion",
    " -splitds (sd/dd) B : double sided to single sided diskimage conversion",
    " -ddos2dfs ddosbeeld : split single sided DDOS diskimage in DFS diskimages",
    " -w62dfs w62image : split a watford 62 file diskimage in 2 DFS diskimages",
    " -V : show version",
    "",
};

constexpr const char* option_summary[] = {
    "Options: -e[s/d,#,b,r] -a[b,r] -d -c -crc -min -40/80/max",
    "        -y -icrc -s[#]",
    "        -x -xcrc",
    "        -splitds -interss -ddos2dfs -w62dfs",
    "        -V -H",
    "",
};

const char* boot_option_name(int bootoption)
{
    switch (bootoption) {
    case 0: return "none";
    case 1: return "*LOAD !BOOT";
    case 2: return "*RUN !BOOT";
    case 3: return "*EXEC !BOOT";
    default: return "";
    }
}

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
    std::span<char*> list;    // the DFS names after the image name; empty for all files
    bool listing_open = false; // catalogus is being written and must not be replaced
};

// An archive or info file must never be the image or the listing being written;
// the files themselves are compared, so links and other spellings are caught.
bool refused_target(const std::string& target, const extraction& x)
{
    if (same_file(target, x.disk)) {
        say("File %s is the diskimage itself, skipping file\n", target.c_str());
        return true;
    }
    if (x.listing_open && same_file(target, x.catalogus)) {
        say("File %s is the listing file, skipping file\n", target.c_str());
        return true;
    }
    return false;
}

// Writes one entry's archive file and, unless letter b, its info file. `extract`
// receives the host name. False when the entry was not written in full: skipped at
// the name-clash question, refused, or a file that could not be created or written.
bool extract_entry(byte_file& image, const catalogue_entry& e, const std::string& name, const settings& s,
                   extraction& x, std::string& extract)
{
    // 2. The host name: a single file name inside the prefix's folder.
    const std::string safe = host_safe_name(name);
    extract = x.prefix + (s.no_bbc_dir ? reduceer_unix_naam(safe) : safe);
    // A name that is empty, or names the folder itself, or holds a zero byte is no file name.
    bool usable = !extract.empty() && extract.back() != '/' && extract.find('\0') == std::string::npos;

    // 3. The name clash; only the archive file's name is tested.
    clash_answer answer = clash_answer::overwrite;
    std::string nieuwe_naam = extract;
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
            return false;
        }
        if (!rename_file(extract, nieuwe_naam) || (has_info && !rename_file(info_naam, moved_info))) {
            say("File %s cannot be renamed, skipping file\n", extract.c_str());
            return false;
        }
    }

    // 4. The copy, complete before it replaces a file of its name, so that a write
    // that fails loses nothing; an image that ends inside the file ends the run,
    // and the bytes copied so far then stand under the archive file's name.
    const replace_result copied =
        usable ? write_replacing(extract, byte_file::mode::create,
                                 [&](byte_file& archive) {
                                     read_dfs_file(image, e, [&archive](std::span<const std::uint8_t> bytes) {
                                         archive.write(bytes);
                                     });
                                 })
               : replace_result::not_created;
    if (copied != replace_result::done) {
        say(copied == replace_result::not_created ? "Archive file %s cannot be created, skipping file\n"
                                                  : "Archive file %s cannot be written, skipping file\n",
            extract.c_str());
        note_failed_file();
        return false;
    }

    // 5. The info file, with the CRC from a second read of the bytes; the old one
    // is replaced only by a complete one.
    if (s.info) {
        std::uint16_t crc = 0;
        read_dfs_file(image, e, [&crc](std::span<const std::uint8_t> bytes) { crc = bbc_crc(crc, bytes); });
        const std::string line = extraction_form(name, e.loadaddress, e.execaddress, e.locked, crc);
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

// The catalogue pass: the listing of -c and -crc, and the extraction of -e.
void catalogue_pass(byte_file& image, const catalogue_header& header, const settings& s, extraction& x)
{
    const bool extr_list = s.extr && !x.list.empty();

    // The listing destination; the listing file must not be the image, which its
    // creation would empty.
    byte_file catalogus_file;
    std::FILE* listing = stdout;
    if (s.extr && !extr_list) {
        if (same_file(x.catalogus, x.disk))
            fail("File %s is the diskimage itself\n", x.catalogus.c_str());
        catalogus_file = byte_file(x.catalogus, byte_file::mode::text_create);
        if (!catalogus_file)
            fail("File %s cannot be created\n", x.catalogus.c_str());
        listing = catalogus_file.get_stream();
        x.listing_open = true;
    }

    if (!extr_list) {
        say_to(listing, "\nDisk :%s", header.bbcdisk_naam.c_str());
        if (header.bbcdisk_naam.empty())
            say_to(listing, "(no name)");
        say_to(listing, "\n%d sectors on disk\n", header.sectorsondisk);
        say_to(listing, "bootoption: ");
        say_to(listing, "%s", boot_option_name(header.bootoption));
        say_to(listing, "\n");
        say_to(listing, "File       Load   Exec  Length Access  startsector\n");
    }

    std::int32_t filesizesum = 0;
    int rfiles = header.rfiles;
    int extr_list_no = 0;
    bool all_written = true;
    for (int n = 0; n < header.rfiles; ++n) {
        const catalogue_entry e = read_catalogue_entry(image, n);
        const std::string name = bbcfile_naam(e);
        if (extr_list && std::ranges::none_of(x.list, [&](const char* arg) { return dfs_name_matches(arg, name); }))
            continue;
        if (extr_list)
            ++extr_list_no;
        filesizesum += static_cast<std::int32_t>(e.length);
        if (!extr_list) {
            say_to(listing, "%-9s %6lX %6lX %6lX", name.c_str(), static_cast<unsigned long>(e.loadaddress),
                   static_cast<unsigned long>(e.execaddress), static_cast<unsigned long>(e.length));
            say_to(listing, "%s", e.locked ? " Locked" : "       ");
        }

        bool written = false;
        std::string extract;
        if (s.extr) {
            written = extract_entry(image, e, name, s, x, extract);
            all_written = all_written && written;
        }

        std::uint16_t crc = 0;
        if (s.bcrc)
            read_dfs_file(image, e, [&crc](std::span<const std::uint8_t> bytes) { crc = bbc_crc(crc, bytes); });

        // With a list, an entry that was not written prints nothing further.
        if (extr_list) {
            if (written)
                say(" %s\n", extract.c_str());
        } else {
            say_to(listing, "   %4d", e.startsector);
        }
        if (s.bcrc)
            say_to(listing, "       CRC= %04X\n", unsigned{crc});
        else if (!extr_list || written)
            say_to(listing, "\n");
    }

    if (header.rfiles > 0) {
        if (extr_list) {
            say("number of files: %d\n", extr_list_no);
            rfiles = extr_list_no;
        }
        say_to(listing, "\n%d file%s\n", rfiles, rfiles == 1 ? "" : "s");
    }
    say_to(listing, "Total %ld bytes\n", static_cast<long>(filesizesum));

    bool listing_written = true;
    if (x.listing_open) {
        listing_written = catalogus_file.close();
        x.listing_open = false;
        if (!listing_written) {
            note_failed_file();
            say("File %s cannot be written\n", x.catalogus.c_str());
        }
    }

    // Letter r deletes the image only when every file and the listing were written
    // in full: otherwise the image may hold the only copy of a file.
    image.close();
    if (s.extr && s.remove_disk && !extr_list && header.rfiles > 0) {
        if (all_written && listing_written)
            remove_file(x.disk);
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

void use()
{
    for (const char* line : option_summary)
        say("%s\n", line);
}

std::string base_name(const std::string& name)
{
    return name.substr(0, name.find('.'));
}

int vasket_main(int argc, char* argv[])
{
    // 1. The option word, from the command line or the console.
    std::string optstring;
    int options = 1;
    if (argc >= 2) {
        optstring = argv[1];
    } else {
        optstring = ask_word("Which option?", 20);
        options = 0;
    }

    // 2. The first group, in this order: -splitds before the -s prefix.
    if (optstring == "-V") {
        say(" vasket %s\n\n", "0.95-beta 5-dos");
        return 0;
    }
    if (optstring == "-H") {
        for (const char* line : command_overview)
            say("%s\n", line);
        return 0;
    }
    if (optstring == "-interss") {
        interss(argc, argv, options);
        return 0;
    }
    if (optstring == "-splitds") {
        splitds(argc, argv, options);
        return 0;
    }
    if (optstring == "-ddos2dfs") {
        ddos2dfs(argc, argv, options);
        return 0;
    }
    if (optstring == "-w62dfs") {
        w62dfs(argc, argv, options);
        return 0;
    }
    if (optstring == "-d") {
        del_from_im(argc, argv, options);
        return 0;
    }
    if (has_prefix(optstring, "-s")) {
        split_cat(argc, argv, options, optstring);
        return 0;
    }
    if (optstring == "-x") {
        xbeeb(argc, argv, options);
        return 0;
    }
    if (optstring == "-y") {
        cleanup(argc, argv, options);
        return 0;
    }
    if (optstring == "-icrc") {
        icrc(argc, argv, options);
        return 0;
    }
    if (optstring == "-xcrc") {
        xcrc(argc, argv, options);
        return 0;
    }
    if (optstring == "-check")
        return check_images(argc, argv, options);
    if (optstring == "-json")
        return json_images(argc, argv, options);

    // 3-4. The second group sets the settings of the image commands.
    settings s;
    read_image_command(optstring, s);
    if (s.bad_option) {
        say("Bad option\n");
        use();
        return 1;
    }

    // 5. The image name.
    const std::string disk = argument_or_ask(argc, argv, options, 1, "Name of the bbc disk image?", 50);

    // 6. -new replaces any file of that name.
    if (s.make_new) {
        new_diskim(disk, 800);
        return 0;
    }

    // 7. The base name and the listing file of an extraction.
    std::string basisnaam = base_name(disk);
    const std::string catalogus = basisnaam + ".cat";

    // 8-10. The image must open for reading; -a makes it when there is none.
    byte_file image(disk, byte_file::mode::read);
    if (s.add) {
        if (!image) {
            // A file that exists but cannot be read is never replaced by an empty image.
            if (file_exists(disk))
                fail("File %s cannot be opened\n\n", disk.c_str());
            new_diskim(disk, 800);
            say("New diskimage made\n");
        }
        image.close();
        add_to_image(disk, options, argc, argv, s.remove_file, s.info);
        return 0;
    }
    if (!image)
        fail("File %s cannot be opened\n\n", disk.c_str());

    // 11. Letter d: a new directory under the first free of basisnaam, basisnaam0, ...
    // An empty basisnaam is never free, so the root is never the target.
    if (s.extr && s.extr_dir) {
        rename_sequential(basisnaam);
        make_directory(basisnaam);
    }

    // 12. Size changes make no size test.
    if (s.expand != 0) {
        image.close();
        expand_im(disk, s.expand);
        return 0;
    }

    // 13. The listing, extraction and compaction need the catalogue.
    if (image.size() < dfs::catalogue_bytes)
        fail("nothing on the diskimage\n\n");

    // 14. Compaction.
    if (s.min) {
        image.close();
        min_diskim(disk);
        return 0;
    }

    // 15. The catalogue pass.
    const catalogue_header header = read_catalogue_header(image);
    if (header.files % 8 != 0)
        fail("bad diskimage (fileno byte)\n");
    extraction x;
    x.disk = disk;
    x.prefix = s.extr_dir ? basisnaam + "/" : s.short_name ? "" : basisnaam + ".";
    x.catalogus = catalogus;
    if (s.extr && argc - options > 2)
        x.list = std::span<char*>(argv + options + 2, argv + argc);
    catalogue_pass(image, header, s, x);
    return 0;
}

} // namespace vasket
