/*
 * Splits, compares, checks and matches DFS names, and settles which files a list of arguments
 * selects. Most paths start with split_dfs_name, which gives a name without a directory the
 * directory "$". The name_selection constructor decides for each argument whether it is an exact
 * name or a pattern and stores that in exact_ and pattern_, which run parallel to arguments_. The
 * query methods only read those, so one index i fits all three.
 */
#include "dfs/dfs_names.h"

#include <algorithm>
#include <cstring>

#include "dfs/catalogue.h"

namespace vasket {

namespace {
// Only the letters A-Z have a case; no locale plays a part.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_letter(char a, char b)
{
    return upper(a) == upper(b);
}

// A character the BBC's DFS takes in a name or as a directory.
bool name_character(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u > ' ' && u < 0x7F && std::strchr(".:\"#*", c) == nullptr;
}
} // namespace

// On a mismatch after a *, that * takes one character more and the match goes
// on from there.
bool wildcard_matches(const std::string& pattern, const std::string& text)
{
    std::size_t p = 0;
    std::size_t t = 0;
    // star is the place of the last * seen, npos before the first; star_text is where the text
    // after that *'s run begins.
    std::size_t star = std::string::npos;
    std::size_t star_text = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_text = t;
        } else if (p < pattern.size() && (pattern[p] == '#' || same_letter(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            // Only the latest * is ever retried, which keeps the work bounded. "A*B" on "ABCB":
            // the * first takes nothing and B matches, but C is left over; it then takes "B", then
            // "BC", and the last B matches.
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    // The text is used up, so only * can still match: "AB*" accepts "AB", "AB#" does not.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool dfs_names_equal(const std::string& a, const std::string& b)
{
    // The size test must come first, since std::equal takes its length from a alone and would read
    // past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_letter);
}

dfs_name_parts split_dfs_name(const std::string& argument)
{
    // Only a dot in second place separates: "A.B" is B in directory A, "AB.C" stays whole in "$",
    // and "A." gives an empty name, which dfs_name_fault reports.
    if (argument.size() >= 2 && argument[1] == '.')
        return {argument[0], argument.substr(2)};
    return {'$', argument};
}

const char* dfs_name_fault(const dfs_name_parts& parts)
{
    if (parts.name.empty())
        return "it is empty";
    if (parts.name.size() > 7)
        return "it has more than 7 characters";
    std::string all = parts.name;
    // The directory goes through the same tests as the name, but last, so a fault in the name is
    // the one reported.
    all.push_back(parts.directory);
    for (const char c : all) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ')
            return "it holds a blank";
        if (u < ' ' || u == 0x7F)
            return "it holds a control character";
        if (u > 0x7F)
            return "it holds a byte with bit 7 set";
        // Blanks, control characters and bytes over 0x7F have returned by now, so only the listed
        // punctuation can fail here.
        if (!name_character(c))
            return "it holds one of . : \" # *";
    }
    return nullptr;
}

bool holds_wildcard(const std::string& argument)
{
    return argument.find_first_of("#*") != std::string::npos;
}

bool dfs_pattern_matches(const std::string& pattern, const std::string& bbcfile_naam)
{
    // Guards substr(2) below, which throws on a text shorter than 2.
    if (bbcfile_naam.size() < 2)
        return false;
    const dfs_name_parts p = split_dfs_name(pattern);
    // The directory is matched as a pattern too: "*.X" finds X in every directory, while "X*"
    // looks in "$" only.
    return wildcard_matches(std::string(1, p.directory), bbcfile_naam.substr(0, 1)) &&
           wildcard_matches(p.name, bbcfile_naam.substr(2));
}

int dfs_find_name(const std::string& argument, const std::vector<std::string>& names_on_image)
{
    const std::string whole = split_dfs_name(argument).whole();
    // The exact pass covers the whole list before case is ignored: among "$.Elite" and "$.ELITE",
    // the argument ELITE finds index 1 although index 0 also matches without case.
    const auto exact = std::ranges::find(names_on_image, whole);
    const auto found = exact != names_on_image.end()
                           ? exact
                           : std::ranges::find_if(names_on_image,
                                                  [&](const std::string& n) { return dfs_names_equal(n, whole); });
    return found == names_on_image.end() ? -1 : static_cast<int>(found - names_on_image.begin());
}

name_selection::name_selection(std::vector<std::string> arguments, const std::vector<std::string>& names_on_image,
                               name_rule rule)
    : arguments_(std::move(arguments)), rule_(rule)
{
    for (const std::string& a : arguments_) {
        // A name with # or * stands for itself whole, never cut; one without,
        // for the name its rule finds.
        const bool wildcard = holds_wildcard(a);
        std::string exact = split_dfs_name(a).whole();
        if (!wildcard && rule == name_rule::command_line) {
            exact = dfs_test_name(a);
        } else if (!wildcard) {
            const int found = dfs_find_name(a, names_on_image);
            // When nothing is found, exact keeps the name as typed, which then equals no name on
            // the image but still serves for messages.
            if (found >= 0)
                exact = names_on_image[static_cast<std::size_t>(found)];
        }
        // With a file stored as "$.A#B", the argument A#B means that file alone; without one it is
        // a pattern. This search has to precede the move of exact below.
        pattern_.push_back(wildcard && std::ranges::find(names_on_image, exact) == names_on_image.end());
        exact_.push_back(std::move(exact));
    }
}

int name_selection::exact_argument(const std::string& bbcfile_naam) const
{
    for (std::size_t i = 0; i < arguments_.size(); ++i)
        if (!pattern_[i] && exact_[i] == bbcfile_naam)
            return static_cast<int>(i);
    return -1;
}

int name_selection::pattern_argument(const std::string& bbcfile_naam) const
{
    // Matches the argument as typed, since dfs_pattern_matches splits off the directory itself.
    for (std::size_t i = 0; i < arguments_.size(); ++i)
        if (pattern_[i] && dfs_pattern_matches(arguments_[i], bbcfile_naam))
            return static_cast<int>(i);
    return -1;
}

bool name_selection::names(std::size_t i, const std::string& bbcfile_naam) const
{
    return pattern_[i] ? dfs_pattern_matches(arguments_[i], bbcfile_naam) : exact_[i] == bbcfile_naam;
}

bool name_selection::too_long(std::size_t i) const
{
    // Looks at the typed argument, as a name under the command-line rule is cut and so cannot be
    // too long.
    return rule_ == name_rule::dfs && !pattern_[i] && split_dfs_name(arguments_[i]).name.size() > 7;
}

} // namespace vasket
