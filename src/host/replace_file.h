// Writing a small text file so that a failure never leaves it half written.
#pragma once

#include <string>

namespace vasket {

// Writes `text` under a free temporary name beside `name` and renames it onto
// `name`, replacing a file of that name only once the new text is complete.
// On any failure the temporary file is removed, `name` is as it was, and the
// result is false.
bool write_text_replacing(const std::string& name, const std::string& text);

} // namespace vasket
