// Host names for DFS files, the free-name search and the name-clash question.
#pragma once

#include <string>

namespace vasket {

// The answer to the name-clash question.
enum class clash_answer { overwrite = 1, rename_new = 2, rename_existing = 3, skip = 4 };

// Every host-unsafe character (\ / : * ? " < > | .) replaced by "_", the full
// stop after the directory character included.
std::string host_safe_name(const std::string& bbcfile_naam);

// The name without its directory: "$" and the separator dropped, another
// directory character kept (B.GAME gives BGAME, $.GAME gives GAME).
std::string reduceer_unix_naam(const std::string& bbcnaam);

// `naam` becomes the first of naam, naam0, naam1, ... that cannot be opened for
// reading. The empty name is never free, so it becomes "0" or later.
int rename_sequential(std::string& naam);

// Asks what to do about `oude_naam`, showing `nieuwe_naam` as the target; for
// answers 2 and 3, `nieuwe_naam` receives the typed name (at most 49 characters).
clash_answer overschrijf_vraag(const std::string& oude_naam, std::string& nieuwe_naam);

} // namespace vasket
