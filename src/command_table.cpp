// The rows of the table of commands. A new command is one row here, in the
// group and place where --help is to list it, and its routine in commands/.
#include "command_table.h"

#include "commands/ADFS_EDIT.h"
#include "commands/ARCHIEF.h"
#include "commands/BASIC_TEXT.h"
#include "commands/BBC_CRC.h"
#include "commands/CATALOGUE_EDIT.h"
#include "commands/CHECK.h"
#include "commands/DDOS2DFS.h"
#include "commands/DISKB_DEL.h"
#include "commands/INTERSPLITS.h"
#include "commands/MMB.h"
#include "commands/SPLITS_CAT.h"
#include "commands/VASKET.h"
#include "commands/W62.h"
#include "commands/XBEEB.h"
#include "front_end.h"

namespace vasket {

namespace {

// A routine of (argc, argv, options), with any flags after them, that returns
// to end the run with status 0.
template <auto routine, auto... flags>
int plain(int argc, char* argv[], int options, const std::string&)
{
    // The flags are template arguments, fixed when the row is compiled: plain<set_locked_flags,
    // true> calls set_locked_flags(argc, argv, options, true), and the -unlock row gives the same
    // routine false. Each combination becomes a function of its own with the signature of
    // command::run, so a row needs just a plain function pointer and no field for flags. The
    // option word is dropped here; a routine that must see it needs with_word instead.
    routine(argc, argv, options, flags...);
    // Reached only when the routine comes back, so one that must report failure has to end the run
    // itself before returning. A value the routine returns is discarded, which is why -check and
    // -json go through with_status.
    return 0;
}

// A routine of (argc, argv, options) that returns the exit status.
template <auto routine>
int with_status(int argc, char* argv[], int options, const std::string&)
{
    // The routine's result becomes the status unchanged, so it must return something that converts
    // to int; a void routine does not compile here and belongs in plain.
    return routine(argc, argv, options);
}

// A routine that also reads the option word.
template <auto routine>
int with_word(int argc, char* argv[], int options, const std::string& word)
{
    // The word goes on whole, not just the part after the prefix: for -s# the routine receives
    // "-s#", although the row was found by "-s" alone. It has to pick out the letters itself,
    // since find_command does not check them.
    routine(argc, argv, options, word);
    // As with plain, coming back counts as success whatever letters the word held.
    return 0;
}

using enum group;
using enum takes;
using enum offers;

// Each row fills the fields of command by position, so a new field there must be placed in every
// row here too. A non-empty second value turns a row into a prefix row, which holds for -e, -a and
// -s; giving letters to another row would make it take every longer word that begins the same and
// has no exact row. Order matters twice: a row with an empty synopsis, such as -80, -max or
// -munlock, must stay below the entry it shares, and of two rows with the same exact word the
// upper one is found, so the -c among the disc images must stay above the one for MMB files.
constexpr command table[] = {
    // word, letters, run, group, image, every argument, completion,
    // --help synopsis, --help text, usage line
    {"-c", "", image_command, disc_images, any_image, false, files,
     "-c IMAGE", "list the catalogue", ""},
    {"-crc", "", image_command, disc_images, any_image, false, files,
     "-crc IMAGE", "list the catalogue with the CRC of every file", ""},
    {"-e", "sd#br", image_command, disc_images, any_image, false, files,
     "-e[s|d][#][b][r] IMAGE [DFSNAME...]",
     "extract the files named, or every file and the\n"
     "listing (BASE.cat), to archive files and info files;\n"
     "s: no BASE. prefix, d: into a new directory BASE,\n"
     "#: no DFS directory in the host names, b: no info\n"
     "files, r: delete the image after a full extraction", ""},
    {"-a", "br", image_command, disc_images, any_image, false, files,
     "-a[b][r] IMAGE ARCHIVE...",
     "put archive files on the image (made when missing);\n"
     "b: no info files, r: delete each one once added;\n"
     "a name already on the image is skipped", ""},
    {"-d", "", plain<del_from_im>, disc_images, any_image, false, files,
     "-d IMAGE [DFSNAME...]", "remove files from the catalogue", ""},
    {"-new", "", image_command, disc_images, whole_image, false, files,
     "-new IMAGE", "make an empty image of 800 sectors (ADFS: of\nthe size its ending gives, S, M or L)", ""},
    {"-40", "", image_command, disc_images, side, false, files,
     "-40|-80|-max IMAGE", "set the size to 400, 800 or 1023 sectors", ""},
    {"-80", "", image_command, disc_images, side, false, files, "", "", ""},
    {"-max", "", image_command, disc_images, whole_image, false, files, "", "", ""},
    {"-min", "", image_command, disc_images, any_image, false, files,
     "-min IMAGE", "close the gaps between files (the old image: IMAGE%)", ""},
    {"-title", "", plain<set_title>, disc_images, any_image, false, files,
     "-title IMAGE TEXT", "set the title (at most 12 characters, 19 on ADFS,\nprintable ASCII; '' clears it)",
     "Usage: vasket -title IMAGE TEXT"},
    {"-opt", "", plain<set_boot_option>, disc_images, any_image, false, boot_option_after_image,
     "-opt IMAGE N", "set the boot option (0 none, 1 load, 2 run, 3 exec)",
     "Usage: vasket -opt IMAGE N"},
    {"-lock", "", plain<set_locked_flags, true>, disc_images, any_image, false, files,
     "-lock IMAGE DFSNAME...", "lock files", "Usage: vasket -lock IMAGE DFSNAME..."},
    {"-unlock", "", plain<set_locked_flags, false>, disc_images, any_image, false, files,
     "-unlock IMAGE DFSNAME...", "unlock files", "Usage: vasket -unlock IMAGE DFSNAME..."},
    {"-ren", "", plain<rename_on_image>, disc_images, any_image, false, files,
     "-ren IMAGE OLD NEW", "rename a file (ADFS: or move it to another\ndirectory)", "Usage: vasket -ren IMAGE OLD NEW"},
    {"-cdir", "", plain<make_directories>, disc_images, any_image, false, files,
     "-cdir IMAGE ADFSNAME...", "make directories on an ADFS image ($.GAMES)",
     "Usage: vasket -cdir IMAGE ADFSNAME..."},
    // Without an image, these say "No image list given", as the listing commands
    // of many images do.
    {"-check", "", with_status<check_images>, disc_images, any_image, true, files,
     "-check IMAGE...", "check images for damage", ""},
    {"-json", "", with_status<json_images>, disc_images, any_image, true, files,
     "-json IMAGE...", "index images as JSON", ""},
    {"-list", "", plain<list_programs>, disc_images, any_image, false, files,
     "-list IMAGE DFSNAME...", "print BBC BASIC programs as LIST prints them",
     "Usage: vasket -list IMAGE DFSNAME..."},
    {"-type", "", plain<type_texts>, disc_images, any_image, false, files,
     "-type IMAGE DFSNAME...", "print text files (CR, LF, CR LF, LF CR end a line)",
     "Usage: vasket -type IMAGE DFSNAME..."},
    {"-dump", "", plain<dump_files>, disc_images, any_image, false, files,
     "-dump IMAGE DFSNAME...", "print files in hexadecimal, as hexdump -C does",
     "Usage: vasket -dump IMAGE DFSNAME..."},

    // -c of an MMB file is the -c above, which tells the two apart by the name;
    // this row only lists it here in --help.
    {"-c", "", image_command, mmb_files, any_image, false, files,
     "-c MMBFILE", "list its images", ""},
    {"-mnew", "", plain<mmb_new>, mmb_files, mmb_file, false, files,
     "-mnew MMBFILE", "make a blank MMB file of 511 images", "Usage: -mnew mmbfile"},
    {"-mput", "", plain<mmb_put>, mmb_files, mmb_file, false, files,
     "-mput MMBFILE N IMAGE",
     "put an image into slot N: a .ssd, a side of a .dsd\n"
     "(game.dsd:2) or an image of an MMB file (other.mmb:7)", "Usage: -mput mmbfile N image"},
    {"-mget", "", plain<mmb_get>, mmb_files, mmb_file, false, files,
     "-mget MMBFILE N IMAGE", "write image N to a new image file", "Usage: -mget mmbfile N image"},
    {"-mlock", "", plain<mmb_lock, true>, mmb_files, mmb_file, false, files,
     "-mlock|-munlock MMBFILE N", "make image N read-only or read-write", "Usage: -mlock mmbfile N"},
    {"-munlock", "", plain<mmb_lock, false>, mmb_files, mmb_file, false, files, "", "",
     "Usage: -munlock mmbfile N"},
    {"-mrm", "", plain<mmb_remove>, mmb_files, mmb_file, false, files,
     "-mrm MMBFILE N", "make slot N unformatted", "Usage: -mrm mmbfile N"},
    {"-mdrive", "", plain<mmb_drive>, mmb_files, mmb_file, false, files,
     "-mdrive MMBFILE D N", "drive D gets image N at start-up", "Usage: -mdrive mmbfile D N"},
    {"-mextend", "", plain<mmb_extend>, mmb_files, mmb_file, false, files,
     "-mextend MMBFILE CHUNKS", "make the file hold 1 to 16 chunks of 511 images",
     "Usage: -mextend mmbfile chunks"},
    {"-mrestore", "", plain<mmb_restore>, mmb_files, mmb_file, false, files,
     "-mrestore MMBFILE N", "bring back a removed image whose catalogue is sound",
     "Usage: -mrestore mmbfile N"},
    {"-mrecat", "", plain<mmb_recat>, mmb_files, mmb_file, false, files,
     "-mrecat MMBFILE", "set every table title to its catalogue's title", "Usage: -mrecat mmbfile"},

    {"-interss", "", plain<interss>, layouts, no_image, false, density_then_files,
     "-interss sd|dd SIDE0 SIDE1 OUTPUT",
     "join two single-sided images into one whose tracks\n"
     "interleave (sd: 10 sectors a track, dd: 18)", ""},
    {"-splitds", "", plain<splitds>, layouts, no_image, false, density_then_files,
     "-splitds sd|dd IMAGE", "split an interleaved image into BASE.0 and BASE.1", ""},
    {"-ddos2dfs", "", plain<ddos2dfs>, layouts, no_image, false, files,
     "-ddos2dfs IMAGE", "one DFS image per volume of a DDOS image", ""},
    {"-w62dfs", "", plain<w62dfs>, layouts, no_image, false, files,
     "-w62dfs IMAGE", "split a Watford 62-file image into BASE.w1, BASE.w2", ""},

    {"-icrc", "", plain<icrc>, archive_files, no_image, false, files,
     "-icrc ARCHIVE...", "check the CRCs that the info files record", ""},
    {"-y", "", plain<cleanup>, archive_files, no_image, false, files,
     "-y ARCHIVE...",
     "rename to short host names, check or add the CRCs\n"
     "and write the info files anew", ""},
    // Every word beginning with -s that is not -splitds: split_cat reads its letters.
    {"-s", "#", with_word<split_cat>, archive_files, no_image, false, files,
     "-s[#] TEXT",
     "write info files from a catalogue text\n"
     "(#: named by the short host name)", ""},
    {"-x", "", plain<xbeeb>, archive_files, no_image, false, files,
     "-x ARCHIVE...", "turn archive files into an xbeeb directory (here)", ""},
    {"-xcrc", "", plain<xcrc>, archive_files, no_image, false, no_arguments,
     "-xcrc", "check the CRCs of the xbeeb directory here", ""},
    {"-bas2txt", "", plain<bas2txt>, archive_files, no_image, false, files,
     "-bas2txt ARCHIVE...",
     "write each BASIC program as the text ARCHIVE.bas;\n"
     "bytes LIST cannot show as themselves as \\xHH", ""},
    {"-txt2bas", "", plain<txt2bas>, archive_files, no_image, false, files,
     "-txt2bas TEXT...",
     "tokenise NAME.bas or NAME.txt into the program\n"
     "NAME, with NAME.inf (its DFS name and addresses\n"
     "kept, else $.NAME FFFF1900 FFFF8023)", "Usage: vasket -txt2bas TEXT..."},

    {"-V", "", print_version, information, no_image, false, no_arguments,
     "-V, --version", "show the version", ""},
    {"--version", "", print_version, information, no_image, false, no_arguments, "", "", ""},
    {"-H", "", print_overview, information, no_image, false, no_arguments,
     "-H", "show the command overview", ""},
    {"--help", "", print_help, information, no_image, false, no_arguments,
     "--help", "show this help", ""},
};

} // namespace

// The span looks straight at the static table, so it stays valid for the whole run and nothing is
// copied. It is meant for walking the rows, and it holds -c twice; to choose the row for a word
// use find_command, which knows about prefixes and precedence.
std::span<const command> commands()
{
    // The length comes from the array itself, so adding a row needs no count kept elsewhere.
    return table;
}

// Two passes keep the answer independent of where an exact row stands relative to a prefix row:
// -splitds would still win if it were moved below -s. Traced: "-sd" equals no exact word and falls
// to -s in the second pass, "-splitds" ends in the first, and "-splitdsx" goes to -s. Letter case
// counts, so "-E" finds nothing. The pointer refers into the static table and is not the caller's
// to free.
const command* find_command(const std::string& word)
{
    // The whole word must be equal, so "-crcx" matches neither -crc nor -c. Prefix rows are passed
    // over even for their bare word; "-e" alone is found by the second loop.
    for (const command& row : table)
        if (!row.prefix() && word == row.word)
            return &row;
    // Only the beginning is compared and the row's letters are not consulted, so "-exyz" also
    // yields the -e row and the rest of the word is left to its routine. The prefixes -e, -a and
    // -s differ in their second character, so at most one can fit; a new prefix that begins with
    // another one would make the row order decide.
    for (const command& row : table)
        if (row.prefix() && word.starts_with(row.word))
            return &row;
    // An empty word, a file name such as "game.ssd" or an unknown option ends here, so the caller
    // must test the result before using the row.
    return nullptr;
}

} // namespace vasket
