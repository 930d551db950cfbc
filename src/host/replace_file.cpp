#include "host/replace_file.h"

#include <algorithm>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/byte_file.h"
#include "host/output.h"

namespace vasket {

namespace {
// A free name beside `name`, so that a rename between the two stays on one file system.
// It is `name` followed by ".tmp" (or ".tmp0", ".tmp1", ...); a last component that
// would then pass the host's limit for a file name is cut short to make room.
std::string free_name_beside(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    const std::size_t component = slash == std::string::npos ? 0 : slash + 1;
    const auto beside = [&](const std::string& suffix) {
        const std::size_t room = NAME_MAX > suffix.size() ? NAME_MAX - suffix.size() : 0;
        return name.substr(0, component + std::min(name.size() - component, room)) + suffix;
    };
    std::string candidate = beside(".tmp");
    for (int counter = 0; name_taken(candidate); ++counter)
        candidate = beside(".tmp" + std::to_string(counter));
    return candidate;
}

bool is_directory(const std::string& name)
{
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::symlink_status(name, ec));
}
} // namespace

replace_result write_replacing(const std::string& name, byte_file::mode m,
                               const std::function<void(byte_file&)>& fill)
{
    // A free name is written at once; what stands under the name (a file, a
    // link, a directory) is replaced only by a complete temporary file. Either
    // is made as a new file, so that a name taken by another process since it
    // was looked at is never written through: the writing goes on under the
    // next free temporary name instead.
    const byte_file::mode new_file = m == byte_file::mode::text_create ? byte_file::mode::text_create_new
                                     : m == byte_file::mode::create    ? byte_file::mode::create_new
                                                                       : m;
    bool replacing = file_exists(name);
    std::string target = replacing ? free_name_beside(name) : name;
    bool written = false;
    {
        byte_file out(target, new_file);
        for (int tries = 0; !out && tries < 100 && file_exists(target); ++tries) {
            replacing = true;
            target = free_name_beside(name);
            out = byte_file(target, new_file);
        }
        if (!out)
            return replace_result::not_created;
        try {
            fill(out);
        } catch (const end_of_run&) {
            out.close();
            if (replacing && !rename_file(target, name))
                remove_file(target);
            throw;
        }
        written = out.close();
    }
    if (!written) {
        remove_file(target);
        return replace_result::not_written;
    }
    if (replacing && !rename_file(target, name)) {
        remove_file(target);
        return replace_result::not_created;
    }
    return replace_result::done;
}

bool write_text_replacing(const std::string& name, const std::string& text)
{
    return write_replacing(name, byte_file::mode::text_create,
                           [&text](byte_file& out) { out.write(text_bytes(text)); }) == replace_result::done;
}

bool append_formatted(const std::string& name, const char* format, ...)
{
    const bool existed = file_exists(name);
    const long old_size = file_size(name);
    bool written = false;
    {
        byte_file out(name, byte_file::mode::append);
        if (!out)
            return false;
        va_list args;
        va_start(args, format);
        const bool printed = std::vfprintf(out.get_stream(), format, args) >= 0;
        va_end(args);
        written = out.close() && printed;
    }
    if (!written) {
        // A line cut short would run into the next one appended.
        std::error_code ec;
        if (!existed)
            remove_file(name);
        else if (old_size >= 0)
            std::filesystem::resize_file(name, static_cast<std::uintmax_t>(old_size), ec);
    }
    return written;
}

bool rename_steps::move(const std::string& from, const std::string& to)
{
    // A rename onto a directory fails on its own, and one onto the same file does nothing.
    if (name_taken(to) && !same_file(from, to) && !is_directory(to)) {
        const std::string aside = free_name_beside(to);
        if (!rename_file(to, aside)) {
            undo();
            return false;
        }
        done_.push_back({to, aside});
        aside_.push_back(aside);
    }
    if (!rename_file(from, to)) {
        undo();
        return false;
    }
    done_.push_back({from, to});
    return true;
}

void rename_steps::undo()
{
    for (auto s = done_.rbegin(); s != done_.rend(); ++s)
        rename_file(s->to, s->from);
    done_.clear();
    aside_.clear();
}

void rename_steps::keep()
{
    for (const std::string& aside : aside_)
        remove_file(aside);
    done_.clear();
    aside_.clear();
}

} // namespace vasket
