// The command front end. The option word comes from the command line or the
// console; the table of commands decides which command it is, and the run is
// that command's. --help is printed from the table.
#include "front_end.h"

#include <string_view>

#include "command_table.h"
#include "host/console.h"
#include "host/output.h"

namespace vasket {

namespace {

// Printed line by line by print_overview, an empty string giving a blank line. The text is fixed
// and not made from commands(), so a change to the command table does not reach it.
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

// Shown by refuse_option under "Bad option". Like the overview above it is fixed text, to be kept
// in step with the command table by hand.
constexpr const char* option_summary[] = {
    "Options: -e[s/d,#,b,r] -a[b,r] -d -c -crc -min -40/80/max",
    "        -y -icrc -s[#]",
    "        -x -xcrc",
    "        -splitds -interss -ddos2dfs -w62dfs",
    "        -V -H",
    "",
};

// --help: before the commands, the headings of their groups, and after them.
constexpr const char* help_start[] = {
    "Usage: vasket OPTION [IMAGE] [ARGUMENT...]",
    "Lists, extracts, adds and converts BBC Micro DFS disc images and archive files",
    "(host files with an .inf info file beside them), and lists, extracts, checks,",
    "indexes and edits ADFS disc images. The option word comes first and letter",
    "case counts; what the command line lacks is asked for at the console.",
    "",
};

// The order of these rows is the order of the groups in --help. A command whose group has no row
// here would not be printed at all.
constexpr struct {
    group where;
    const char* heading; // none for the information commands
} help_groups[] = {
    {group::disc_images, "Disc images:"},
    {group::mmb_files, "MMB files (an SD-card file of 1 to 16 chunks of 511 images):"},
    {group::layouts, "Disc layouts:"},
    {group::archive_files, "Archive files:"},
    {group::information, nullptr},
};

// Some lines hold a percent sign, as in .dsd%, so they have to be printed through "%s" and not as
// a format themselves.
constexpr const char* help_end[] = {
    "IMAGE   a .ssd is one side; a .dsd (or .dsd%, as -min keeps it) holds two,",
    "        interleaved, and IMAGE:0 or IMAGE:2 (IMAGE:1 too) chooses one, as in",
    "        game.dsd:2. Without a side, -c, -crc, -e, -check and -json take both",
    "        sides, -40 and -80 size both, the others take side 0.",
    "        MMBFILE:N is image N of an MMB file, as in beeb.mmb:12 (-min keeps",
    "        it as beeb.mmb.12%); -check and -json take every formatted image of",
    "        an MMB file named alone. No command makes a file named like these.",
    "        An image named .adf, .ads, .adm or .adl (any case) is an ADFS disc of",
    "        the old map (S, M or L; an .adl holds both sides, interleaved): the",
    "        image commands read and change it as ADFS does (-new makes one of",
    "        the size its ending gives, .adf M; -40, -80 and -max refuse it), and",
    "        refuse one that -check finds damaged. -e puts its files in folders",
    "        that mirror its directories, BASE.$/GAMES/ELITE (#: BASE.GAMES/ELITE);",
    "        -a puts a file into the directory its info file's full name gives.",
    "DFSNAME D.NAME, or NAME for $.NAME; for -e, -d, -list, -type and -dump letter",
    "        case counts, and -lock, -unlock and -ren take a name in another letter",
    "        case when no file has the case given. In the lists of -e, -d, -lock,",
    "        -unlock, -list, -type and -dump, a name holding # or * that is not a",
    "        file's whole name is a pattern: # matches one character, * any run,",
    "        letters in either case; #.* is every file. A pattern never deletes a",
    "        locked file.",
    "        On an ADFS disc the names of -e, -list, -type, -dump, -d, -lock,",
    "        -unlock, -ren and -cdir are full names ($.GAMES.ELITE, or GAMES.ELITE",
    "        under $), letters in either case, # and * part by part; for -e,",
    "        -list, -type and -dump a name of a directory takes every file below",
    "        it; -d removes a directory named exactly when it is empty; -ren",
    "        moves a file into another directory.",
    "ARCHIVE a host file with its info file ARCHIVE.inf; names ending in .inf are",
    "        passed over.",
    "",
    "The manual page vasket(1) tells more.",
};

// The column where the explanations of --help begin.
constexpr std::size_t help_column = 28;

// One entry of --help: the synopsis, and the explanation beside it from the
// column on, or on the lines below when the synopsis reaches the column.
void print_help_entry(const command& row)
{
    // With the indent of 2, a synopsis of 25 characters makes 27 and leaves one space before the
    // explanation; one of 26 reaches column 28 and gets a line of its own.
    const std::size_t indent = 2;
    std::string_view text = row.help;
    std::string line = std::string(indent, ' ') + std::string(row.synopsis);
    if (line.size() >= help_column) {
        say("%s\n", line.c_str());
        line.clear();
    }
    // The first pass runs even when the help text is empty, since a short synopsis is still
    // waiting in `line` to be printed.
    for (bool first = true; first || !text.empty(); first = false) {
        const std::size_t end = text.find('\n');
        // Pads whatever is in `line`: the synopsis on the first pass, nothing on later ones, so
        // that each piece of text begins in the same column.
        line.resize(help_column, ' ');
        line += text.substr(0, end);
        say("%s\n", line.c_str());
        line.clear();
        // "one\ntwo" prints "one" and leaves "two"; the next pass finds no line end, takes the
        // whole rest and empties the text, which ends the loop. A line end at the very end of the
        // text adds no blank line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
}

} // namespace

int refuse_option()
{
    say("Bad option\n");
    for (const char* line : option_summary)
        say("%s\n", line);
    return 1;
}

// Takes the same four arguments that vasket_main hands to a command's run, though only the word
// matters here: it tells the two version options apart.
int print_version(int, char*[], int, const std::string& word)
{
    // -V keeps its banner; --version gives the version of the package and the
    // manual page, as scripts expect it.
    if (word == "--version")
        say("vasket %s\n", VASKET_VERSION);
    else
        say(" vasket %s\n\n", "0.95-beta 5-dos");
    return 0;
}

int print_overview(int, char*[], int, const std::string&)
{
    for (const char* line : command_overview)
        say("%s\n", line);
    return 0;
}

int print_help(int, char*[], int, const std::string&)
{
    for (const char* line : help_start)
        say("%s\n", line);
    // Walks the whole command table once per group, so commands keep their table order within a
    // group even if the groups are mixed there. A row with an empty synopsis is left out of the
    // help, and the information group gets its closing blank line although it has no heading.
    for (const auto& g : help_groups) {
        if (g.heading != nullptr)
            say("%s\n", g.heading);
        for (const command& row : commands())
            if (row.where == g.where && !row.synopsis.empty())
                print_help_entry(row);
        say("\n");
    }
    for (const char* line : help_end)
        say("%s\n", line);
    return 0;
}

int vasket_main(int argc, char* argv[])
{
    // The option word, from the command line or the console.
    std::string optstring;
    // How many words after the program name have been used up: 1 when the option came from
    // argv[1], 0 when it was asked for. The command receives it along with the unchanged argc and
    // argv.
    int options = 1;
    if (argc >= 2) {
        optstring = argv[1];
    } else {
        optstring = ask_word("Which option?", 20);
        options = 0;
    }

    // Found outside the try block because the handler needs the row for its usage text. An unknown
    // word ends here, before the pointer is used.
    const command* row = find_command(optstring);
    if (row == nullptr)
        return refuse_option();
    // A command can give up on its arguments from any depth by throwing wrong_arguments, and the
    // user then sees that command's own usage with exit status 1. Any other exception passes
    // through to the caller.
    try {
        return row->run(argc, argv, options, optstring);
    } catch (const wrong_arguments&) {
        // The precision limits the output to the text's own size, so no closing zero byte is
        // needed; printf-style formats take it as an int, hence the cast.
        say("%.*s\n", static_cast<int>(row->usage.size()), row->usage.data());
        return 1;
    }
}

} // namespace vasket
