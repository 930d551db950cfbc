// A host file opened byte-exact, through one buffered FILE*.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace vasket {

// A read from the named file that the host refused. Thrown through every
// command, whose files close as they unwind and whose unfinished outputs are
// removed, and caught in main(), which names the file: nothing is made of
// bytes that were never read. Deliberately not a std::exception.
struct read_failure {
    std::string file;
};

// Owns its FILE* and closes it exactly once. Every access either names its
// offset or continues where the last one ended; the stream is repositioned
// only when the offset differs from where it stands or the direction of
// transfer changes, so a sequential copy through get_at/put_at is buffered.
// The first failed write, flush or positioning for a write ends all writing:
// later writes do nothing, buffered bytes are dropped, and close() and ok()
// report it. So a file holds what it held before the failure, and no byte
// meant for one offset lands at another.
//
// A read is never mistaken for the end of the file: a read, a positioning or
// the status of the file that the host refuses throws read_failure (after the
// status of a file only ever written: that ends its writing instead). Only a
// short read that is the real end of the file comes back short.
class byte_file {
public:
    // create_new and text_create_new make a new file only: a name that exists,
    // a link included, is not opened.
    enum class mode { read, read_write, create, append, text_read, text_create, create_new, text_create_new };

    byte_file() = default;
    byte_file(const std::string& name, mode m);
    byte_file(byte_file&& other) noexcept;
    byte_file& operator=(byte_file&& other) noexcept;
    byte_file(const byte_file&) = delete;
    byte_file& operator=(const byte_file&) = delete;
    ~byte_file() { close(); }

    explicit operator bool() const { return f_ != nullptr; }
    std::FILE* get_stream() { return f_; }
    // Throws read_failure when a read through get_stream() has failed; the text
    // readers call it after each piece they read, before anything is made of it.
    void check_read();
    // Throws read_failure for this file: for a reader over get_stream() that
    // found its stream failed in a way the stream does not keep (a positioning).
    [[noreturn]] void read_failed();

    std::optional<std::uint8_t> get_at(long offset); // nothing when the file ends before it
    std::optional<std::uint8_t> get();               // next byte of a sequential read
    void put_at(long offset, std::uint8_t byte);     // past the end: the host zero-fills the gap
    void put(std::uint8_t byte);
    // The bulk forms of the four above, through the same buffer: a read returns how
    // many bytes it got, fewer only where the file ends.
    std::size_t read_at(long offset, std::span<std::uint8_t> into);
    std::size_t read(std::span<std::uint8_t> into);
    void write_at(long offset, std::span<const std::uint8_t> bytes);
    void write(std::span<const std::uint8_t> bytes);
    void seek(long offset);
    long size();                                     // bytes in the file; -1 when not open
    bool ok() const { return !write_failed_; }        // no write has failed so far
    bool flush();                                    // true when every byte so far reached the file
    bool close();                                    // true when every byte reached the file

private:
    enum class last_op { none, read, write };
    bool position(long offset, last_op op);
    void turn(last_op op); // the positioning call ISO C wants between a read and a write
    bool only_written() const;

    std::FILE* f_ = nullptr;
    std::unique_ptr<char[]> buffer_; // the stream's buffer, freed after the stream
    std::string name_;
    mode mode_ = mode::read;
    long pos_ = -1; // where the stream stands; -1 when unknown
    last_op last_ = last_op::none;
    bool write_failed_ = false;
};

// The bytes of a text, for the bulk writes.
inline std::span<const std::uint8_t> text_bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Copies up to `count` bytes of `from`, from where it stands, to `to` where it
// stands; returns how many there were, fewer only where `from` ends (or where
// a write to `to` failed, which to.ok() then tells).
long copy_bytes(byte_file& from, byte_file& to, long count);

// Writes `count` zero bytes to `to` where it stands.
void write_zeros(byte_file& to, long count);

// Every function here refuses a name that holds a zero byte: the host would cut it
// short and take it for another file.

// For a name whose open for reading has just failed: an input/output error
// cannot tell whether the file is there, and throws read_failure, so that the
// run ends as at a failed read rather than take the file for missing; any
// other failure returns.
void check_not_opened(const std::string& name);

// The existence test: a name is taken when it can be opened for reading.
bool can_open_for_reading(const std::string& name);

// True when a file, directory or link of that name exists, readable or not.
bool file_exists(const std::string& name);

// True when a rename or a new file onto the name could lose a file: it can be
// opened for reading, or it exists at all (unreadable, or a link to nowhere).
bool name_taken(const std::string& name);

// What stands under a name, links followed; a link that points nowhere is
// told apart from no file at all.
enum class file_kind { none, dangling_link, regular, directory, device, other };
file_kind kind_of(const std::string& name);

// True when both names exist and are one file (hard links, "x" and "./x").
bool same_file(const std::string& a, const std::string& b);

// Rename, delete and create a directory, without throwing; true on success.
bool rename_file(const std::string& from, const std::string& to);
bool remove_file(const std::string& name);
// A rename that never replaces: false when `to` is taken (errno EEXIST).
bool rename_to_free_name(const std::string& from, const std::string& to);
bool make_directory(const std::string& name);

// The size of a host file in bytes; -1 when it cannot be opened (not for an
// input/output error: that throws read_failure).
long file_size(const std::string& name);

} // namespace vasket
