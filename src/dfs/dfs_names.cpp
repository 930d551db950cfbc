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
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool dfs_names_equal(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_letter);
}

dfs_name_parts split_dfs_name(const std::string& argument)
{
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
    all.push_back(parts.directory);
    for (const char c : all) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ')
            return "it holds a blank";
        if (u < ' ' || u == 0x7F)
            return "it holds a control character";
        if (u > 0x7F)
            return "it holds a byte with bit 7 set";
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
    if (bbcfile_naam.size() < 2)
        return false;
    const dfs_name_parts p = split_dfs_name(pattern);
    return wildcard_matches(std::string(1, p.directory), bbcfile_naam.substr(0, 1)) &&
           wildcard_matches(p.name, bbcfile_naam.substr(2));
}

name_selection::name_selection(std::vector<std::string> arguments, const std::vector<std::string>& names_on_image)
    : arguments_(std::move(arguments))
{
    for (const std::string& a : arguments_) {
        const bool names_a_file =
            std::ranges::any_of(names_on_image, [&](const std::string& n) { return dfs_name_matches(a, n); });
        pattern_.push_back(!names_a_file && holds_wildcard(a));
    }
}

int name_selection::exact_argument(const std::string& bbcfile_naam) const
{
    for (std::size_t i = 0; i < arguments_.size(); ++i)
        if (!pattern_[i] && dfs_name_matches(arguments_[i], bbcfile_naam))
            return static_cast<int>(i);
    return -1;
}

int name_selection::pattern_argument(const std::string& bbcfile_naam) const
{
    for (std::size_t i = 0; i < arguments_.size(); ++i)
        if (pattern_[i] && dfs_pattern_matches(arguments_[i], bbcfile_naam))
            return static_cast<int>(i);
    return -1;
}

bool name_selection::names(std::size_t i, const std::string& bbcfile_naam) const
{
    return pattern_[i] ? dfs_pattern_matches(arguments_[i], bbcfile_naam)
                       : dfs_name_matches(arguments_[i], bbcfile_naam);
}

std::string name_selection::shown(std::size_t i) const
{
    if (!pattern_[i])
        return dfs_test_name(arguments_[i]);
    const dfs_name_parts p = split_dfs_name(arguments_[i]);
    return std::string(1, p.directory) + "." + p.name;
}

} // namespace vasket
