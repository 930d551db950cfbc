#include "host/byte_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vasket {

namespace {
// The host's open flags for each mode, and the stdio mode over them.
struct open_form {
    int flags;
    const char* stdio;
};

open_form form_of(byte_file::mode m)
{
    switch (m) {
    case byte_file::mode::read: return {O_RDONLY, "rb"};
    case byte_file::mode::read_write: return {O_RDWR, "r+b"};
    case byte_file::mode::create: return {O_WRONLY | O_CREAT | O_TRUNC, "wb"};
    case byte_file::mode::append: return {O_WRONLY | O_CREAT | O_APPEND, "ab"};
    case byte_file::mode::text_read: return {O_RDONLY, "r"};
    case byte_file::mode::text_create: return {O_WRONLY | O_CREAT | O_TRUNC, "w"};
    case byte_file::mode::create_new: return {O_WRONLY | O_CREAT | O_EXCL, "wb"};
    case byte_file::mode::text_create_new: return {O_WRONLY | O_CREAT | O_EXCL, "w"};
    }
    return {O_RDONLY, "rb"};
}

// The stream's buffer, given here so that the stream never asks the host for
// its size. A file that is read, or read and written, at computed offsets gets
// what the host would choose for a disc file: a larger one would be filled
// anew at every jump between the catalogue and a file. A file that is only
// written grows in order, and gathers its writes in a larger one.
constexpr std::size_t buffer_size(byte_file::mode m)
{
    const bool only_written = m != byte_file::mode::read && m != byte_file::mode::read_write &&
                              m != byte_file::mode::text_read;
    return only_written ? 65536 : 4096;
}

// A name holding a zero byte would be cut short by the host and name another
// file; no host operation takes one.
bool host_name_ok(const std::string& name)
{
    return name.find('\0') == std::string::npos;
}

} // namespace

// The file is opened without waiting, so that a named pipe cannot hang the run,
// and looked at once: a pipe is never an image, an archive file or an output of
// ours, and a directory opens for reading on Linux but gives no byte. A file
// made new is ours and plain, and needs no look.
byte_file::byte_file(const std::string& name, mode m) : name_(name), mode_(m)
{
    if (!host_name_ok(name))
        return;
    const open_form form = form_of(m);
    const int fd = ::open(name.c_str(), form.flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    if ((form.flags & O_EXCL) == 0) {
        struct stat st {};
        if (fstat(fd, &st) != 0) {
            const int why = errno;
            ::close(fd);
            errno = why;
            // A file that opened for reading and cannot be looked at cannot be read.
            if (!only_written())
                throw read_failure{name_};
            return;
        }
        if (S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode)) {
            const int why = S_ISDIR(st.st_mode) ? EISDIR : errno;
            ::close(fd);
            errno = why;
            return;
        }
        // Only devices heed the flag; they are read and written waiting, as usual.
        if (!S_ISREG(st.st_mode))
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    f_ = fdopen(fd, form.stdio);
    if (f_ == nullptr) {
        ::close(fd);
        return;
    }
    buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size(m));
    std::setvbuf(f_, buffer_.get(), _IOFBF, buffer_size(m));
    pos_ = (m == mode::append) ? -1 : 0;
}

byte_file::byte_file(byte_file&& other) noexcept
    : f_(std::exchange(other.f_, nullptr)), buffer_(std::move(other.buffer_)), name_(std::move(other.name_)),
      mode_(other.mode_), pos_(other.pos_), last_(other.last_), write_failed_(other.write_failed_)
{
}

byte_file& byte_file::operator=(byte_file&& other) noexcept
{
    if (this != &other) {
        close(); // never drop an open handle
        f_ = std::exchange(other.f_, nullptr);
        buffer_ = std::move(other.buffer_);
        name_ = std::move(other.name_);
        mode_ = other.mode_;
        pos_ = other.pos_;
        last_ = other.last_;
        write_failed_ = other.write_failed_;
    }
    return *this;
}

bool byte_file::only_written() const
{
    return mode_ == mode::create || mode_ == mode::append || mode_ == mode::text_create ||
           mode_ == mode::create_new || mode_ == mode::text_create_new;
}

void byte_file::read_failed()
{
    if (f_ != nullptr)
        std::clearerr(f_);
    pos_ = -1;
    throw read_failure{name_};
}

void byte_file::check_read()
{
    if (f_ != nullptr && std::ferror(f_))
        read_failed();
}

bool byte_file::position(long offset, last_op op)
{
    // ISO C wants a positioning call between a read and a write on one stream.
    if (offset != pos_ || (last_ != op && last_ != last_op::none)) {
        if (std::fseek(f_, offset, SEEK_SET) != 0) {
            if (op == last_op::read)
                read_failed();
            pos_ = -1;
            return false;
        }
        pos_ = offset;
    }
    last_ = op;
    return true;
}

std::optional<std::uint8_t> byte_file::get_at(long offset)
{
    if (f_ == nullptr || offset < 0 || !position(offset, last_op::read))
        return std::nullopt;
    return get();
}

std::optional<std::uint8_t> byte_file::get()
{
    if (f_ == nullptr)
        return std::nullopt;
    turn(last_op::read);
    const int c = std::fgetc(f_);
    if (c == EOF) {
        if (std::ferror(f_))
            read_failed();
        std::clearerr(f_); // a later positioning read must not see a stale end mark
        pos_ = -1;
        return std::nullopt;
    }
    if (pos_ >= 0)
        ++pos_;
    return static_cast<std::uint8_t>(c);
}

void byte_file::put_at(long offset, std::uint8_t byte)
{
    if (write_failed_)
        return;
    if (f_ == nullptr || offset < 0 || !position(offset, last_op::write)) {
        write_failed_ = true;
        return;
    }
    put(byte);
}

void byte_file::put(std::uint8_t byte)
{
    if (write_failed_)
        return;
    if (f_ == nullptr) {
        write_failed_ = true;
        return;
    }
    turn(last_op::write);
    if (write_failed_)
        return;
    if (std::fputc(byte, f_) == EOF) {
        write_failed_ = true;
        pos_ = -1;
        return;
    }
    if (pos_ >= 0)
        ++pos_;
}

void byte_file::turn(last_op op)
{
    if (last_ != op && last_ != last_op::none && std::fseek(f_, 0, SEEK_CUR) != 0) {
        // Where the stream stands is no longer known.
        pos_ = -1;
        if (op == last_op::read)
            read_failed();
        write_failed_ = true;
    }
    last_ = op;
}

std::size_t byte_file::read_at(long offset, std::span<std::uint8_t> into)
{
    if (f_ == nullptr || offset < 0 || !position(offset, last_op::read))
        return 0;
    return read(into);
}

std::size_t byte_file::read(std::span<std::uint8_t> into)
{
    if (f_ == nullptr || into.empty())
        return 0;
    turn(last_op::read);
    const std::size_t got = std::fread(into.data(), 1, into.size(), f_);
    if (got < into.size()) {
        if (std::ferror(f_))
            read_failed();
        std::clearerr(f_);
        pos_ = -1;
    } else if (pos_ >= 0) {
        pos_ += static_cast<long>(got);
    }
    return got;
}

void byte_file::write_at(long offset, std::span<const std::uint8_t> bytes)
{
    if (write_failed_)
        return;
    if (f_ == nullptr || offset < 0 || !position(offset, last_op::write)) {
        write_failed_ = true;
        return;
    }
    write(bytes);
}

void byte_file::write(std::span<const std::uint8_t> bytes)
{
    if (write_failed_)
        return;
    if (f_ == nullptr) {
        write_failed_ = true;
        return;
    }
    if (bytes.empty())
        return;
    turn(last_op::write);
    if (write_failed_)
        return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) {
        write_failed_ = true;
        pos_ = -1;
        return;
    }
    if (pos_ >= 0)
        pos_ += static_cast<long>(bytes.size());
}

// A file only written stops writing where it cannot be positioned or looked
// at; any other file cannot be read.
void byte_file::seek(long offset)
{
    if (f_ == nullptr)
        return;
    last_ = last_op::none;
    if (std::fseek(f_, offset, SEEK_SET) == 0) {
        pos_ = offset;
        return;
    }
    pos_ = -1;
    if (!only_written())
        read_failed();
    write_failed_ = true;
}

long byte_file::size()
{
    if (f_ == nullptr)
        return -1;
    if (last_ == last_op::write && !write_failed_ && std::fflush(f_) != 0)
        write_failed_ = true;
    struct stat st {};
    if (fstat(fileno(f_), &st) != 0) {
        if (!only_written())
            read_failed();
        write_failed_ = true;
        return -1;
    }
    return static_cast<long>(st.st_size);
}

bool byte_file::flush()
{
    if (f_ == nullptr || write_failed_)
        return !write_failed_;
    if (std::fflush(f_) != 0 || std::ferror(f_))
        write_failed_ = true;
    return !write_failed_;
}

bool byte_file::close()
{
    if (f_ == nullptr)
        return !write_failed_;
    if (std::ferror(f_))
        write_failed_ = true;
    // After a failed write nothing more goes to the file: bytes still in the
    // buffer are dropped rather than written at an offset they no longer fit.
    if (write_failed_)
        __fpurge(f_);
    if (std::fclose(f_) != 0)
        write_failed_ = true;
    f_ = nullptr;
    buffer_.reset();
    pos_ = -1;
    last_ = last_op::none;
    return !write_failed_;
}

long copy_bytes(byte_file& from, byte_file& to, long count)
{
    std::array<std::uint8_t, 65536> buffer;
    long copied = 0;
    while (copied < count) {
        const auto want = static_cast<std::size_t>(std::min<long>(count - copied, buffer.size()));
        const std::size_t got = from.read(std::span(buffer).first(want));
        to.write(std::span<const std::uint8_t>(buffer).first(got));
        copied += static_cast<long>(got);
        if (got < want || !to.ok())
            break;
    }
    return copied;
}

void write_zeros(byte_file& to, long count)
{
    static constexpr std::array<std::uint8_t, 4096> zeros{};
    for (; count > 0; count -= static_cast<long>(zeros.size()))
        to.write(std::span(zeros).first(static_cast<std::size_t>(std::min<long>(count, zeros.size()))));
}

namespace {
// A look at a name that fails with an input/output error cannot tell whether
// the name is taken: the run ends as at a failed read, rather than take a
// file that stands there for none.
bool looked_at(int result, const std::string& name)
{
    if (result != 0 && errno == EIO)
        throw read_failure{name};
    return result == 0;
}
} // namespace

void check_not_opened(const std::string& name)
{
    if (errno == EIO)
        throw read_failure{name};
}

bool can_open_for_reading(const std::string& name)
{
    // A name that the host cannot find cannot be opened either.
    struct stat st {};
    if (!host_name_ok(name) || !looked_at(stat(name.c_str(), &st), name))
        return false;
    if (S_ISFIFO(st.st_mode))
        return true; // it exists, and it is taken
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) {
        check_not_opened(name);
        return false;
    }
    std::fclose(f);
    return true;
}

bool file_exists(const std::string& name)
{
    // A link counts as taken even when it points nowhere: writing to it would
    // create a file somewhere else.
    struct stat st {};
    return host_name_ok(name) && looked_at(lstat(name.c_str(), &st), name);
}

bool name_taken(const std::string& name)
{
    // Whatever can be opened for reading exists, so existence decides.
    return file_exists(name);
}

file_kind kind_of(const std::string& name)
{
    struct stat st {};
    if (!host_name_ok(name) || !looked_at(lstat(name.c_str(), &st), name))
        return file_kind::none;
    if (S_ISLNK(st.st_mode) && !looked_at(stat(name.c_str(), &st), name))
        return file_kind::dangling_link;
    if (S_ISREG(st.st_mode))
        return file_kind::regular;
    if (S_ISDIR(st.st_mode))
        return file_kind::directory;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return file_kind::device;
    return file_kind::other;
}

bool same_file(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    if (!host_name_ok(a) || !host_name_ok(b) || !looked_at(stat(a.c_str(), &sa), a) ||
        !looked_at(stat(b.c_str(), &sb), b))
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool rename_file(const std::string& from, const std::string& to)
{
    return host_name_ok(from) && host_name_ok(to) && std::rename(from.c_str(), to.c_str()) == 0;
}

bool rename_to_free_name(const std::string& from, const std::string& to)
{
    if (!host_name_ok(from) || !host_name_ok(to))
        return false;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system that cannot refuse to replace gets the test made just before.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (file_exists(to)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool remove_file(const std::string& name)
{
    return host_name_ok(name) && std::remove(name.c_str()) == 0;
}

bool make_directory(const std::string& name)
{
    std::error_code ec;
    return host_name_ok(name) && std::filesystem::create_directory(name, ec);
}

long file_size(const std::string& name)
{
    byte_file f(name, byte_file::mode::read);
    if (!f) {
        check_not_opened(name);
        return -1;
    }
    return f.size();
}

} // namespace vasket
