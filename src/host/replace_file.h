// Writing and renaming host files so that a failure never leaves a file half
// written and never loses the file that stood under a name before.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/byte_file.h"

namespace vasket {

// Writes `text` under a free temporary name beside `name` and renames it onto
// `name`, replacing a file of that name only once the new text is complete.
// On any failure the temporary file is removed, `name` is as it was, and the
// result is false.
bool write_text_replacing(const std::string& name, const std::string& text);

// The same for any bytes: `fill` writes them into the file, opened in mode `m`;
// a free name is written at once, and removed again when the writing fails. A
// run that ends while `fill` is writing (end_run) first puts the bytes written
// so far in place under `name`; a read that fails in `fill` (read_failure)
// leaves `name` as it was.
enum class replace_result { done, not_created, not_written, taken };
replace_result write_replacing(const std::string& name, byte_file::mode m,
                               const std::function<void(byte_file&)>& fill);

// The same for a name meant to be free: it is made as a new file and never
// taken over. `taken` when a file stands under it (another run may have made it
// since the name was looked at); nothing is then written.
replace_result write_new(const std::string& name, byte_file::mode m, const std::function<void(byte_file&)>& fill);

// An output that appears whole or not at all. It is written under a free
// temporary name beside `name` and takes the name only at commit(), replacing
// what stood there (a link is replaced, never written through); an output that
// is never committed, after a failure or in a run that ends on the way, is
// removed again, and the name keeps what it had. A directory or a pipe under
// the name is never replaced: the output is then not opened. A device is
// written in place, having no whole to lose, unless `devices_in_place` is false.
class whole_file {
public:
    explicit whole_file(std::string name, bool devices_in_place = true);
    whole_file(const whole_file&) = delete;
    whole_file& operator=(const whole_file&) = delete;
    ~whole_file();

    explicit operator bool() const { return static_cast<bool>(file_); }
    byte_file& file() { return file_; }
    // true when every byte reached the file and it stands under its name.
    bool commit();
    // The same for a name meant to be free: a file that another run put under it
    // meanwhile is never replaced; the output is then removed, and errno is EEXIST.
    bool commit_to_free_name();

private:
    bool put_in_place(bool replacing);

    std::string name_;
    std::string temp_; // empty when the name itself is written, or nothing is pending
    byte_file file_;
};

// Makes `backup` a second name of the file `name`: a hard link (a copy where
// the file system refuses links), put in place through a free temporary name,
// so that `backup` holds its old file or the new one, whole, at every moment.
// not_made: neither link nor copy could be made; not_replaced: what stands
// under `backup` could not be replaced. Either way `backup` is as it was.
enum class backup_result { done, not_made, not_replaced };
backup_result keep_as_backup(const std::string& name, const std::string& backup);

// Appends the formatted text to `name`, creating it when there is none. On any
// failure the file is cut back to what it held (removed when it is new), and
// the result is false.
[[gnu::format(printf, 2, 3)]] bool append_formatted(const std::string& name, const char* format, ...);

// The renames made for one file, taken back together when a later step fails.
// A rename onto a name that another file holds first moves that file aside
// beside it, so that undo() can bring it back; keep() then deletes it. Steps
// neither kept nor undone (a run that ends on the way) are undone at the end
// of their scope.
class rename_steps {
public:
    rename_steps() = default;
    rename_steps(const rename_steps&) = delete;
    rename_steps& operator=(const rename_steps&) = delete;
    ~rename_steps();

    // false when a rename fails; every step made so far is then undone.
    bool move(const std::string& from, const std::string& to);
    // A move onto a name meant to be free, which never replaces a file put there
    // meanwhile: false, with errno EEXIST, when one stands there; the steps made
    // so far are then undone too.
    bool move_to_free_name(const std::string& from, const std::string& to);
    void undo();
    void keep();

private:
    struct step {
        std::string from;
        std::string to;
    };
    std::vector<step> done_;
    std::vector<std::string> aside_;
};

} // namespace vasket
