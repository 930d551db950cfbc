// The table of commands: one row per option word, with the routine that runs
// it, where --help lists it, its usage line and what its arguments are. The
// front end dispatches from it, --help is printed from it, and the bash
// completion and the documents are checked against it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vasket {

// The headings of --help, in their order.
enum class group { disc_images, mmb_files, layouts, archive_files, information };

// What the image name of a command may be.
enum class takes {
    no_image,          // no image: archive files, texts, the layouts' own names
    whole_image,       // a whole image file, no side
    side,              // an image or one side of a .dsd (game.dsd:2)
    side_or_mmb_image, // that, or an image of an MMB file (beeb.mmb:12), or an MMB file alone
    any_image,         // that, or an ADFS disc (games.adl): the commands that read or change one
    mmb_file,          // an MMB file (beeb.mmb), for the slot commands
};

// What the completion offers after the option word.
enum class offers {
    no_arguments,            // -V, -xcrc: no arguments
    files,                   // file names (with sides and MMB images where the row takes them)
    density_then_files,      // sd or dd, then file names
    boot_option_after_image, // the image, then 0 to 3
};

struct command {
    std::string_view word;    // the option word; for a prefix row the first two characters
    std::string_view letters; // a prefix row's letters ("sd#br"): any word beginning with `word`
                              // is this command's; empty for a row whose word must be exact
    // Runs the command; `word` is the option word as given. The exit status.
    int (*run)(int argc, char* argv[], int options, const std::string& word);
    group where;
    takes image;
    bool every_argument;      // every argument after the option word is an image name
    offers after;
    std::string_view synopsis; // --help's left column; empty: the row shares the entry above
    std::string_view help;     // --help's explanation, lines parted by '\n'
    std::string_view usage;    // the line printed when the arguments do not fit (the routine
                               // calls end_with_usage()); empty for the commands that name
                               // what is missing in messages of their own
    bool prefix() const { return !letters.empty(); }
};

// Every row, in the order of --help.
std::span<const command> commands();

// The row that decides `word`: the exact words first, then the prefix rows
// (so -splitds is not -s); nullptr for a word that matches none.
const command* find_command(const std::string& word);

} // namespace vasket
