/*
 * Gives each test object its own two-level temporary folder: an outer one with a unique name, and
 * "work" inside it, against which the file methods resolve names. What lies directly in the outer
 * folder is not listed by files, and the destructor removes both levels.
 */
#include "support/scratch_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

scratch_dir::scratch_dir()
{
    // mkdtemp writes the unique letters over the X's in place, so the string must be modifiable.
    std::string pattern = (fs::temp_directory_path() / "vasket-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    outer_ = pattern;
    path_ = outer_ + "/work";
    fs::create_directory(path_);
}

scratch_dir::~scratch_dir()
{
    // Errors are collected in ec and dropped, since an exception leaving a destructor ends the
    // program.
    std::error_code ec;
    // Tests may leave read-only folders behind; give write permission back first.
    for (auto it = fs::recursive_directory_iterator(outer_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Done before increment steps into the folder, which would otherwise fail on an unreadable
        // one.
        if (it->is_directory(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(outer_, ec);
}

void scratch_dir::write(const std::string& name, const std::string& bytes) const
{
    std::ofstream out(at(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + name);
}

std::string scratch_dir::read(const std::string& name) const
{
    std::ifstream in(at(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool scratch_dir::exists(const std::string& name) const
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link exists too.
    return fs::exists(fs::symlink_status(at(name), ec));
}

long scratch_dir::size(const std::string& name) const
{
    std::error_code ec;
    const auto n = fs::file_size(at(name), ec);
    return ec ? -1 : static_cast<long>(n);
}

void scratch_dir::make_dir(const std::string& name) const
{
    fs::create_directories(at(name));
}

std::vector<std::string> scratch_dir::files() const
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        names.push_back(fs::relative(it->path(), path_).string());
    // Directory order is unspecified; sorting gives tests a fixed list, sub-folders included.
    std::sort(names.begin(), names.end());
    return names;
}
