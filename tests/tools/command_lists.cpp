// Prints what the table of commands says, for the scripts that hold the
// documents and the bash completion to it.
//   command_lists words       one line per option word, fields parted by tabs: the
//                             word, its letters (- for an exact word), its group
//                             (information for -V, -H and the like), what its image
//                             name may be, 1 when every argument is one, what the
//                             completion offers, and its usage line
//   command_lists completion  the block of completion/vasket.bash made from the table
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "command_table.h"

namespace {

using vasket::command;

std::string text(std::string_view s)
{
    return std::string(s);
}

const char* takes_name(vasket::takes t)
{
    switch (t) {
    case vasket::takes::no_image: return "none";
    case vasket::takes::whole_image: return "image";
    case vasket::takes::side: return "side";
    case vasket::takes::side_or_mmb_image: return "side_or_mmb_image";
    case vasket::takes::any_image: return "any_image";
    case vasket::takes::mmb_file: return "mmb_file";
    }
    return "";
}

const char* offers_name(vasket::offers o)
{
    switch (o) {
    case vasket::offers::no_arguments: return "nothing";
    case vasket::offers::files: return "files";
    case vasket::offers::density_then_files: return "density";
    case vasket::offers::boot_option_after_image: return "boot_option";
    }
    return "";
}

// The rows once each, by word: -c of an MMB file is the -c of the images.
std::vector<const command*> distinct_rows()
{
    std::vector<const command*> rows;
    std::set<std::string_view> seen;
    for (const command& row : vasket::commands())
        if (seen.insert(row.word).second)
            rows.push_back(&row);
    return rows;
}

void print_words()
{
    for (const command* row : distinct_rows())
        std::printf("%s\t%s\t%s\t%s\t%d\t%s\t%s\n", text(row->word).c_str(),
                    row->prefix() ? text(row->letters).c_str() : "-",
                    row->where == vasket::group::information ? "information" : "command", takes_name(row->image),
                    row->every_argument ? 1 : 0, offers_name(row->after), text(row->usage).c_str());
}

// The word list offers each exact word, each prefix word, and a prefix word with
// one of its letters; the case arms give what the arguments are, exact words
// first and prefix words after them, as the front end tests them.
void print_completion()
{
    std::string words;
    for (const command* row : distinct_rows()) {
        words += (words.empty() ? "" : " ") + text(row->word);
        for (char letter : row->letters)
            words += " " + text(row->word) + letter;
    }
    std::printf("# BEGIN table of commands: written by `make completion` from src/command_table.cpp\n");
    std::printf("_vasket_words='%s'\n", words.c_str());
    std::printf("# What the arguments of the option word $1 are: _vasket_takes (none, image, side,\n"
                "# side_or_mmb_image, any_image, mmb_file), _vasket_every (1: every argument is an image name)\n"
                "# and _vasket_offers (nothing, files, density, boot_option).\n");
    std::printf("_vasket_row()\n{\n    case $1 in\n");
    for (bool prefixes : {false, true}) {
        std::vector<std::string> arms;
        std::map<std::string, std::size_t> arm_of;
        std::vector<std::string> patterns;
        for (const command* row : distinct_rows()) {
            if (row->prefix() != prefixes)
                continue;
            const std::string settings = "_vasket_takes=" + std::string(takes_name(row->image)) +
                                         " _vasket_every=" + (row->every_argument ? "1" : "0") +
                                         " _vasket_offers=" + offers_name(row->after);
            const std::string pattern = text(row->word) + (prefixes ? "*" : "");
            auto [at, added] = arm_of.emplace(settings, arms.size());
            if (added) {
                arms.push_back(settings);
                patterns.push_back(pattern);
            } else {
                patterns[at->second] += " | " + pattern;
            }
        }
        for (std::size_t i = 0; i < arms.size(); ++i)
            std::printf("    %s) %s ;;\n", patterns[i].c_str(), arms[i].c_str());
    }
    std::printf("    *) _vasket_takes=none _vasket_every=0 _vasket_offers=files ;;\n");
    std::printf("    esac\n}\n# END table of commands\n");
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode == "words")
        print_words();
    else if (mode == "completion")
        print_completion();
    else {
        std::fprintf(stderr, "Usage: command_lists words|completion\n");
        return 2;
    }
    return 0;
}
