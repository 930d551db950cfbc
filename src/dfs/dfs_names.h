// The rules of DFS names as the BBC's DFS has them: names compared with letter
// case ignored, the names it accepts, and the wildcards of a list of names
// (# one character, * any run of characters). Pure functions, no file access.
#pragma once

#include <string>
#include <vector>

namespace vasket {

// Letters compared without case; every other byte must be equal.
bool dfs_names_equal(const std::string& a, const std::string& b);

// A name as typed, read as command-line names are but not cut short: "A.NAME" is
// directory A and name NAME; any text without "." in second place is a name in
// directory "$".
struct dfs_name_parts {
    char directory = '$';
    std::string name;

    // D.NAME, not cut short.
    std::string whole() const { return std::string(1, directory) + "." + name; }
};
dfs_name_parts split_dfs_name(const std::string& argument);

// Why the BBC's DFS would refuse the name, as a phrase for a message ("it is
// empty"); nullptr when it accepts it. The name has 1 to 7 characters, and none
// of them nor the directory character is a blank, a control character, a byte
// with bit 7 set or one of . : " # *.
const char* dfs_name_fault(const dfs_name_parts& parts);

// The wildcards of one name against one text: # matches one character, * any
// run (none included), letters without case.
bool wildcard_matches(const std::string& pattern, const std::string& text);

// True when the argument holds # or *.
bool holds_wildcard(const std::string& argument);

// The wildcard match of a list argument (read by split_dfs_name) against a
// catalogue name D.NAME: the directory part against the directory, the name part
// against the name, # matching one character and * any run (none included),
// letters without case.
bool dfs_pattern_matches(const std::string& pattern, const std::string& bbcfile_naam);

// The name of `argument` as the BBC's DFS finds a file: the name whole, never
// cut; the file of exactly that letter case, else the first whose name differs
// from it only in letter case. The index in `names_on_image`, -1 when none.
int dfs_find_name(const std::string& argument, const std::vector<std::string>& names_on_image);

// How the exact names of a list find their files.
enum class name_rule {
    command_line, // -e and -d: cut to 7 characters, letter case counts
    dfs,          // -lock and -unlock: as dfs_find_name; a name over 7 characters is refused
};

// Which files of a catalogue the arguments of a list select. An argument that
// names a file exactly keeps the exact rule; one that holds # or * names a file
// exactly only when it is that file's name whole, never cut, and is a pattern
// otherwise. Decided once, against the names the catalogue held when the
// command began.
class name_selection {
public:
    name_selection(std::vector<std::string> arguments, const std::vector<std::string>& names_on_image,
                   name_rule rule = name_rule::command_line);

    // The first argument that names `bbcfile_naam` by the exact rule; -1 when none.
    int exact_argument(const std::string& bbcfile_naam) const;
    // The first pattern argument that matches it; -1 when none.
    int pattern_argument(const std::string& bbcfile_naam) const;
    bool selects(const std::string& bbcfile_naam) const
    {
        return exact_argument(bbcfile_naam) >= 0 || pattern_argument(bbcfile_naam) >= 0;
    }

    // True when argument i, by its own rule, names `bbcfile_naam`.
    bool names(std::size_t i, const std::string& bbcfile_naam) const;

    std::size_t size() const { return arguments_.size(); }
    bool is_pattern(std::size_t i) const { return pattern_[i]; }
    // By the DFS rule, argument i is no name: more than 7 characters, no pattern.
    bool too_long(std::size_t i) const;
    // The argument as D.NAME, for messages: the name it stands for by its rule
    // (cut by the command-line rule, whole by the DFS rule), a pattern whole.
    std::string shown(std::size_t i) const { return exact_[i]; }

private:
    std::vector<std::string> arguments_;
    std::vector<std::string> exact_; // the D.NAME each argument names by the exact rule
    std::vector<bool> pattern_;
    name_rule rule_;
};

} // namespace vasket
