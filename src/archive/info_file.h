// The info file beside an archive file: its name, the three forms in which it
// is written, the one grammar by which it is read, and the rule for list
// arguments that name info files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/byte_file.h"

namespace vasket {

// The archive file's name as given, followed by ".inf".
std::string info_file_name(const std::string& archive);

// An argument of 5 or more characters ending in ".inf" is not an archive file.
bool is_info_file_argument(const std::string& argument);

// The archive files of -icrc, -y and -x: the arguments after the option word,
// less those that name info files. Without any, the run ends with exit status 1.
std::vector<std::string> archive_file_list(int argc, char* argv[], int options);

// The info file, open for reading; nothing when it cannot be opened, after the
// message that names it.
byte_file open_info_file(const std::string& infofile);

// Whether the archive file can be opened; when not, after the message that names it.
bool archive_file_opens(const std::string& archive);

struct info_line {
    std::string bbcfile_naam;   // at most 9 characters
    bool has_name = false;      // false for a headless info file
    std::uint32_t loadaddress = 0;
    std::uint32_t execaddress = 0;
    bool load_read = false;     // the address was a hexadecimal number
    bool exec_read = false;
    std::string rest_string;    // after the execution address, up to and including the line end
    bool stream_failed = false; // a read or the return to the start failed: nothing here counts
};

// Reads the info line from `info` (positioned at its start). `archive` is the
// archive file's name as given, the name of a headless info file; `rest_limit`
// is the reader's limit for the rest of the line. The caller closes the file.
info_line read_info_file(const std::string& archive, std::FILE* info, std::size_t rest_limit);
// The same from an open info file; a read that fails throws read_failure.
info_line read_info_file(const std::string& archive, byte_file& info, std::size_t rest_limit);

// The same for an archive file that goes onto an ADFS disc: the first word
// is the full name ("$.GAMES.ELITE", or a bare "ELITE" for $.ELITE), of up to
// 255 characters, when it holds a full stop, is no hexadecimal number, or has
// two addresses after it ("BEEF 1900 8023"); else the line begins with the
// load address and the name is the archive file's own, after its folders.
info_line read_adfs_info_file(const std::string& archive, std::FILE* info, std::size_t rest_limit);
// The same through the file's checked reads: a read that fails ends the run.
info_line read_adfs_info_file(const std::string& archive, byte_file& info, std::size_t rest_limit);

// The file is locked when the text holds an upper-case "L" anywhere.
bool info_locked(const std::string& text);

// The number after the first "CRC=" that has at least one character after it,
// blanks skipped; nothing when there is no such "CRC=" or no number follows.
std::optional<std::uint32_t> recorded_crc(const std::string& text);

// A recorded CRC agrees with a computed one when they are equal as 16-bit values.
constexpr bool same_crc(std::uint32_t recorded, std::uint16_t computed)
{
    return (recorded & 0xFFFFu) == computed;
}

// The three written forms; none ends with a line end.
std::string extraction_form(const std::string& bbcfile_naam, std::uint32_t load, std::uint32_t exec,
                            bool locked, std::uint16_t crc);
std::string catalogue_split_form(const std::string& bbcfile_naam, std::uint32_t load, std::uint32_t exec,
                                 bool locked, std::optional<std::uint16_t> crc);
std::string cleanup_form(const std::string& bbcfile_naam, std::uint32_t load, std::uint32_t exec,
                         std::uint16_t crc);

} // namespace vasket
