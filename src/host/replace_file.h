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
// so far in place under `name`.
enum class replace_result { done, not_created, not_written };
replace_result write_replacing(const std::string& name, byte_file::mode m,
                               const std::function<void(byte_file&)>& fill);

// Appends the formatted text to `name`, creating it when there is none. On any
// failure the file is cut back to what it held (removed when it is new), and
// the result is false.
[[gnu::format(printf, 2, 3)]] bool append_formatted(const std::string& name, const char* format, ...);

// The renames made for one file, taken back together when a later step fails.
// A rename onto a name that another file holds first moves that file aside
// beside it, so that undo() can bring it back; keep() then deletes it.
class rename_steps {
public:
    // false when a rename fails; every step made so far is then undone.
    bool move(const std::string& from, const std::string& to);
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
