// The command front end. main() takes the option word from the command line or
// the console, tests it in a fixed order, gets the image name for the image
// commands, makes their shared tests and hands over. The catalogue pass that
// serves -c, -crc and -e lives here too.
#include "VASKET.h"

#include <cstdint>
#include <string>

#include "ARCHIEF.h"
#include "BBC_CRC.h"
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
    bool listing = false;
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
    if (optstring == "-c") {
        s.listing = true;
        s.bad_option = false;
    }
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

// The catalogue pass: the listing of -c and -crc, and the extraction of -e.
void catalogue_pass(byte_file& image, const catalogue_header& header, const settings& s, bool extr_list)
{
    std::FILE* listing = stdout;
    if (s.extr)
        fail("-e is not available yet\n");
    (void)extr_list;

    say_to(listing, "\nDisk :%s", header.bbcdisk_naam.c_str());
    if (header.bbcdisk_naam.empty())
        say_to(listing, "(no name)");
    say_to(listing, "\n%d sectors on disk\n", header.sectorsondisk);
    say_to(listing, "bootoption: ");
    say_to(listing, "%s", boot_option_name(header.bootoption));
    say_to(listing, "\n");
    say_to(listing, "File       Load   Exec  Length Access  startsector\n");

    std::int32_t filesizesum = 0;
    const int rfiles = header.rfiles;
    for (int n = 0; n < rfiles; ++n) {
        const catalogue_entry e = read_catalogue_entry(image, n);
        const std::string name = bbcfile_naam(e);
        filesizesum += static_cast<std::int32_t>(e.length);
        say_to(listing, "%-9s %6lX %6lX %6lX", name.c_str(), static_cast<unsigned long>(e.loadaddress),
               static_cast<unsigned long>(e.execaddress), static_cast<unsigned long>(e.length));
        say_to(listing, "%s", e.locked ? " Locked" : "       ");

        std::uint16_t crc = 0;
        if (s.bcrc)
            read_dfs_file(image, e, [&crc](std::uint8_t b) { crc = bbc_crc_step(crc, b); });

        say_to(listing, "   %4d", e.startsector);
        if (s.bcrc)
            say_to(listing, "       CRC= %04X\n", unsigned{crc});
        else
            say_to(listing, "\n");
    }

    if (rfiles > 0)
        say_to(listing, "\n%d file%s\n", rfiles, rfiles == 1 ? "" : "s");
    image.close();
    say_to(listing, "Total %ld bytes\n", static_cast<long>(filesizesum));
}

} // namespace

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

    // 3-4. The second group sets the settings of the image commands.
    settings s;
    read_image_command(optstring, s);
    if (s.bad_option) {
        say("Bad option\n");
        use();
        return 1;
    }

    // 5. The image name.
    const std::string disk =
        argc - options < 2 ? ask_word("Name of the bbc disk image?", 50) : std::string(argv[options + 1]);

    // 6. -new replaces any file of that name.
    if (s.make_new) {
        new_diskim(disk, 800);
        return 0;
    }

    // 7. The base name and the listing file of an extraction.
    const std::string basisnaam = base_name(disk);
    const std::string catalogus = basisnaam + ".cat";
    (void)catalogus;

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
    const bool extr_list = s.extr && argc - options > 2;
    catalogue_pass(image, header, s, extr_list);
    return 0;
}

} // namespace vasket
