// -s: catalogue texts into info files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace vasket {

// One unit of a catalogue text: its first word, cut to 9 characters, and the
// rest of its line.
struct catalogue_unit {
    std::string bbcfile_naam; // at most 9 characters
    std::string read_line;    // up to and including the line end, at most 98 characters
};

// The next unit: white space (line ends included) skipped, a word of at most 12
// characters, then the rest of that line. Characters beyond the limits start the
// rest or the next unit. Nothing at the end of the text.
std::optional<catalogue_unit> read_catalogue_unit(std::FILE* fpcat);

// What the scan of the rest of an entry line found.
struct catalogue_values {
    int args = 0;             // numbers read: 2 with the addresses, 3 with a CRC too
    std::uint32_t load = 0;
    std::uint32_t exec = 0;
    std::uint16_t crc = 0;
    bool locked = false;      // the first visible character is an upper-case "L"
};

catalogue_values scan_catalogue_line(const std::string& read_line);

// The info file's name for a DFS name: with `no_bbc_dir` the short host name.
// Every "/" becomes "_", so the file is always in the current directory.
std::string catalogue_info_name(const std::string& bbcfile_naam, bool no_bbc_dir);

// -s[#] file: one info file per entry line of a catalogue text.
void split_cat(int argc, char* argv[], int options, const std::string& optread_line);

} // namespace vasket
