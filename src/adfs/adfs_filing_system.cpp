#include "adfs/adfs_filing_system.h"

#include <algorithm>

#include "adfs/adfs_names.h"
#include "archive/host_names.h"
#include "dfs/check.h"
#include "host/output.h"

namespace vasket {

namespace {
// The entry as the tree holds it: its own name and its directory, its full
// name made only when asked for.
disc_entry interface_entry(int directory, const directory_entry& e)
{
    disc_entry i;
    i.leaf = e.name;
    i.in_directory = directory;
    i.loadaddress = e.loadaddress;
    i.execaddress = e.execaddress;
    i.length = e.length;
    i.startsector = e.startsector;
    i.locked = e.locked();
    i.access = access_letters(e.access);
    i.directory = e.is_directory();
    return i;
}
} // namespace

adfs_filing_system::adfs_filing_system(image_side& side) : filing_system(side)
{
    const long size = side.size();
    disc_ = read_adfs_disc([&side](long offset, std::span<std::uint8_t> into) { return side.read_at(offset, into); },
                           size < 0 ? 0 : size);
    fields_.sectors = disc_.map.sectors;
    fields_.bootoption = disc_.map.bootoption;
    fields_.free_sectors = disc_.map.free_sectors();

    // Each directory's own name, for the host names of the entries below it.
    leaves_.assign(disc_.tree.size(), "$");
    tree_.reserve(disc_.tree.size());
    for (std::size_t n = 0; n < disc_.tree.size(); ++n) {
        const adfs_directory& d = disc_.tree[n];
        disc_directory shown;
        shown.name = d.full_name;
        shown.title = d.title;
        shown.unread = d.unread;
        shown.entries.reserve(d.entries.size());
        for (std::size_t k = 0; k < d.entries.size(); ++k) {
            shown.entries.push_back(interface_entry(static_cast<int>(n), d.entries[k]));
            if (const int sub = d.subdirectories[k]; sub >= 0)
                leaves_[static_cast<std::size_t>(sub)] = d.entries[k].name;
        }
        tree_.push_back(std::move(shown));
    }
    if (disc_.root)
        fields_.title = disc_.tree.front().title;
}

std::string adfs_filing_system::full_name(const disc_entry& e) const
{
    return adfs_full_name(tree_[static_cast<std::size_t>(e.in_directory)].name, e.leaf);
}

std::vector<std::string> adfs_filing_system::problems() const
{
    std::vector<std::string> all = disc_.problems;
    for (std::string& line : adfs_sector_problems(disc_))
        all.push_back(std::move(line));
    return all;
}

std::string adfs_filing_system::refusal(const std::string& file) const
{
    if (disc_.root)
        return "";
    // The problem that kept $ from being read is the last one found.
    return formatted("File %s is no ADFS image: %s\n", file.c_str(), disc_.problems.back().c_str());
}

std::optional<std::string> adfs_filing_system::host_name(const disc_entry& e, bool no_bbc_dir) const
{
    // Each name becomes a host name of its own, one folder below the other:
    // the directories' from the top, then the entry's.
    std::vector<const std::string*> names{&e.leaf};
    for (int at = e.in_directory; at >= 0; at = disc_.tree[static_cast<std::size_t>(at)].parent)
        names.push_back(&leaves_[static_cast<std::size_t>(at)]);
    std::string host;
    for (std::size_t n = names.size() - (no_bbc_dir ? 1 : 0); n-- > 0;) {
        const std::string part = host_safe_name(*names[n]);
        if (part.empty())
            return std::nullopt;
        host += (host.empty() ? "" : "/") + part;
    }
    return host;
}

std::function<bool(const disc_entry&)> adfs_filing_system::selection(const std::vector<std::string>& list) const
{
    // A name or pattern selects the files it names and every file below a
    // directory it names.
    return [this, list](const disc_entry& e) {
        const auto names = [&list](const std::string& full_name) {
            return std::ranges::any_of(list, [&](const std::string& a) { return adfs_name_matches(a, full_name); });
        };
        std::vector<int> above;
        for (int at = e.in_directory; at >= 0; at = disc_.tree[static_cast<std::size_t>(at)].parent)
            above.push_back(at);
        for (auto at = above.rbegin(); at != above.rend(); ++at)
            if (names(tree_[static_cast<std::size_t>(*at)].name))
                return true;
        return names(full_name(e));
    };
}

std::string adfs_filing_system::shown_argument(const std::string& argument) const
{
    return adfs_list_name(argument);
}

void adfs_filing_system::list_head(std::FILE* out, const disc_directory& d) const
{
    say_to(out, "\nDirectory :%s\n", d.name.c_str());
    if (!d.unread.empty()) {
        say_to(out, "%s\n", d.unread.c_str());
        return;
    }
    say_to(out, "Title :%s\n", d.title.empty() ? "(no title)" : d.title.c_str());
    say_to(out, "Name           Load     Exec   Length Access startsector\n");
}

void adfs_filing_system::list_columns(std::FILE* out, const disc_entry& e) const
{
    // "%-10s %8lX %8lX %8lX %-6s", put together by hand: a full disc lists
    // hundreds of entries, and printf's padding is most of the time a run takes.
    // A name has at most 10 characters and the access letters at most 5.
    std::array<char, 64> line;
    line.fill(' ');
    const std::string& name = e.leaf;
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 10), line.begin());
    std::size_t at = 10;
    for (const std::uint32_t value : {e.loadaddress, e.execaddress, e.length}) {
        at += 9;
        std::size_t digit = at - 1;
        std::uint32_t v = value;
        do {
            line[digit--] = "0123456789ABCDEF"[v & 15];
            v >>= 4;
        } while (v != 0);
    }
    const std::string& access = e.access.value_or("");
    std::copy_n(access.begin(), std::min<std::size_t>(access.size(), 6), line.begin() + static_cast<long>(at) + 1);
    line[at + 7] = '\0';
    say_to(out, "%s", line.data());
}

void adfs_filing_system::list_foot(std::FILE* out, int files, long bytes) const
{
    say_to(out, "\n%d file%s\n", files, files == 1 ? "" : "s");
    say_to(out, "Total %ld bytes\n", bytes);
    say_to(out, "%ld sectors on disk, %ld free\n", fields_.sectors, fields_.free_sectors);
    say_to(out, "bootoption: %s\n", boot_option_name(fields_.bootoption));
}

} // namespace vasket
