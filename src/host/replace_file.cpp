#include "host/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        for (int tries = 0; !out && tries < 100 && errno == EEXIST; ++tries) {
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
        } catch (...) {
            // A failed read: nothing is made of what it did not give.
            out.close();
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

replace_result write_new(const std::string& name, byte_file::mode m, const std::function<void(byte_file&)>& fill)
{
    byte_file out(name, m == byte_file::mode::text_create ? byte_file::mode::text_create_new
                                                           : byte_file::mode::create_new);
    if (!out)
        return errno == EEXIST ? replace_result::taken : replace_result::not_created;
    // A run that ends while the bytes are written leaves those written so far;
    // a read that fails leaves nothing.
    try {
        fill(out);
    } catch (const end_of_run&) {
        throw;
    } catch (...) {
        out.close();
        remove_file(name);
        throw;
    }
    if (!out.close()) {
        remove_file(name);
        return replace_result::not_written;
    }
    return replace_result::done;
}

whole_file::whole_file(std::string name, bool devices_in_place) : name_(std::move(name))
{
    const file_kind kind = kind_of(name_);
    if (kind == file_kind::directory || kind == file_kind::other)
        return;
    if (kind == file_kind::device && devices_in_place) {
        file_ = byte_file(name_, byte_file::mode::create);
        return;
    }
    // The new file keeps the permissions of the one it is to replace.
    struct stat old {};
    const bool keep_mode = kind == file_kind::regular && stat(name_.c_str(), &old) == 0;
    if (kind == file_kind::regular && !keep_mode && errno == EIO)
        throw read_failure{name_}; // a file that is there, whose permissions cannot be read
    for (int tries = 0; !file_ && tries < 100; ++tries) {
        temp_ = free_name_beside(name_);
        file_ = byte_file(temp_, byte_file::mode::create_new);
        if (!file_ && errno != EEXIST)
            break; // not taken by another run meanwhile: the folder refuses new files
    }
    if (!file_) {
        temp_.clear();
        return;
    }
    if (keep_mode)
        (void)fchmod(fileno(file_.get_stream()), old.st_mode & 07777);
}

whole_file::~whole_file()
{
    if (temp_.empty())
        return;
    file_.close();
    remove_file(temp_);
}

bool whole_file::commit()
{
    return put_in_place(true);
}

bool whole_file::commit_to_free_name()
{
    return put_in_place(false);
}

bool whole_file::put_in_place(bool replacing)
{
    if (!file_)
        return false;
    const bool written = file_.close();
    if (temp_.empty())
        return written;
    const std::string temp = std::exchange(temp_, std::string());
    if (!written || !(replacing ? rename_file(temp, name_) : rename_to_free_name(temp, name_))) {
        const int why = written ? errno : EIO;
        remove_file(temp);
        errno = why;
        return false;
    }
    return true;
}

namespace {
// A copy of `from` made as the new file `to`; false, with `to` removed, on any failure.
bool copy_to_new_file(const std::string& from, const std::string& to)
{
    byte_file in(from, byte_file::mode::read);
    if (!in)
        return false;
    bool copied = false;
    {
        byte_file out(to, byte_file::mode::create_new);
        if (!out)
            return false;
        try {
            const long size = in.size();
            copied = size >= 0 && copy_bytes(in, out, std::numeric_limits<long>::max()) == size;
        } catch (...) {
            out.close();
            remove_file(to);
            throw;
        }
        copied = out.close() && copied;
    }
    if (!copied)
        remove_file(to);
    return copied;
}
} // namespace

backup_result keep_as_backup(const std::string& name, const std::string& backup)
{
    if (name.find('\0') != std::string::npos || backup.find('\0') != std::string::npos)
        return backup_result::not_made;
    std::string temp;
    bool made = false;
    for (int tries = 0; !made && tries < 100; ++tries) {
        temp = free_name_beside(backup);
        // A link of the name itself: a symbolic link gives another link to the same file.
        made = linkat(AT_FDCWD, name.c_str(), AT_FDCWD, temp.c_str(), 0) == 0;
        if (!made && errno != EEXIST) {
            made = copy_to_new_file(name, temp);
            break;
        }
    }
    if (!made)
        return backup_result::not_made;
    if (!rename_file(temp, backup)) {
        remove_file(temp);
        return backup_result::not_replaced;
    }
    return backup_result::done;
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
        // A file that is not there is made new, so that one made meanwhile by
        // another run is never taken for ours and removed below.
        byte_file out(name, existed ? byte_file::mode::append : byte_file::mode::create_new);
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

rename_steps::~rename_steps()
{
    undo();
}

bool rename_steps::move(const std::string& from, const std::string& to)
{
    // A rename onto a directory fails on its own, and one onto the same file does nothing.
    if (name_taken(to) && !same_file(from, to) && !is_directory(to)) {
        // The aside name is taken only while free: another run may take it first.
        std::string aside = free_name_beside(to);
        bool moved = rename_to_free_name(to, aside);
        for (int tries = 0; !moved && errno == EEXIST && tries < 100; ++tries) {
            aside = free_name_beside(to);
            moved = rename_to_free_name(to, aside);
        }
        if (!moved) {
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

bool rename_steps::move_to_free_name(const std::string& from, const std::string& to)
{
    if (!rename_to_free_name(from, to)) {
        const int why = errno;
        undo();
        errno = why;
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
