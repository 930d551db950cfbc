#include "adfs/adfs_names.h"

#include <algorithm>

#include "dfs/dfs_names.h"

namespace vasket {

namespace {
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
} // namespace

std::string adfs_full_name(const std::string& directory, const std::string& name)
{
    return directory + "." + name;
}

std::vector<std::string> adfs_name_parts(const std::string& full_name)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t dot = full_name.find('.', from);
        parts.push_back(full_name.substr(from, dot - from));
        if (dot == std::string::npos)
            return parts;
        from = dot + 1;
    }
}

bool adfs_name_before(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(upper(x)) < static_cast<unsigned char>(upper(y));
    });
}

bool adfs_names_equal(const std::string& a, const std::string& b)
{
    return dfs_names_equal(a, b);
}

std::string adfs_list_name(const std::string& argument)
{
    if (argument == "$" || argument.starts_with("$."))
        return argument;
    return adfs_full_name("$", argument);
}

bool adfs_name_matches(const std::string& argument, const std::string& full_name)
{
    const std::vector<std::string> want = adfs_name_parts(adfs_list_name(argument));
    const std::vector<std::string> have = adfs_name_parts(full_name);
    return want.size() == have.size() &&
           std::equal(want.begin(), want.end(), have.begin(), [](const std::string& p, const std::string& n) {
               return wildcard_matches(p, n);
           });
}

} // namespace vasket
