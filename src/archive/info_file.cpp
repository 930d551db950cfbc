#include "archive/info_file.h"

#include <algorithm>
#include <cctype>

#include "host/console.h"
#include "host/output.h"

namespace vasket {

namespace {
// EOF is negative and falls in none of the ranges, so a result of fgetc can be passed in
// unchecked.
int hex_digit(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A hexadecimal number as a scanf "%lx" reads it: white space skipped, an
// optional 0x, then the digits; the character after them stays in the stream.
std::optional<std::uint32_t> read_hex(std::FILE* in)
{
    int c = skip_white_space(in);
    std::uint64_t value = 0;
    bool digits = false;
    if (c == '0') {
        digits = true;
        c = std::fgetc(in);
        if (c == 'x' || c == 'X') {
            const int next = std::fgetc(in);
            if (hex_digit(next) < 0) {
                if (next != EOF)
                    std::ungetc(next, in);
                return 0u; // "0" followed by a stray x
            }
            c = next;
        }
    }
    while (c != EOF && hex_digit(c) >= 0) {
        value = (value << 4) | static_cast<unsigned>(hex_digit(c));
        digits = true;
        c = std::fgetc(in);
    }
    if (c != EOF)
        std::ungetc(c, in);
    if (!digits)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}
// A line read through a file's stream: a read that failed ends the run.
info_line checked_line(info_line line, byte_file& info)
{
    if (line.stream_failed)
        info.read_failed();
    return line;
}
} // namespace

std::string info_file_name(const std::string& archive)
{
    return archive + ".inf";
}

// The length test must come first, as size() - 4 would wrap for a shorter argument. A bare ".inf"
// counts as an archive file, and so does "A.INF", because case matters.
bool is_info_file_argument(const std::string& argument)
{
    return argument.size() >= 5 && argument.compare(argument.size() - 4, 4, ".inf") == 0;
}

// `options` is the index of the option word. The check counts the arguments before the filter, so
// a list of nothing but info files passes it and gives an empty vector.
std::vector<std::string> archive_file_list(int argc, char* argv[], int options)
{
    if (argc - options < 2)
        fail("No archive file list given\n");
    std::vector<std::string> archives;
    for (int i = options + 1; i < argc; ++i)
        if (!is_info_file_argument(argv[i]))
            archives.emplace_back(argv[i]);
    return archives;
}

byte_file open_info_file(const std::string& infofile)
{
    byte_file info(infofile, byte_file::mode::text_read);
    if (!info)
        say("Info file %s cannot be opened, skipping file\n", infofile.c_str());
    return info;
}

bool archive_file_opens(const std::string& archive)
{
    if (byte_file(archive, byte_file::mode::read))
        return true;
    say("Archive file %s cannot be opened\n", archive.c_str());
    return false;
}

info_line read_info_file(const std::string& archive, std::FILE* info, std::size_t rest_limit)
{
    info_line line;

    // 1. The first token: at most 12 characters up to white space. A read that
    // failed is no end of the line, and the line is then not read again.
    const std::string token = read_word(12, info).value_or("");
    if (std::ferror(info)) {
        line.stream_failed = true;
        return line;
    }

    // 2. A DFS name has "." in second place; otherwise the line starts with the load address.
    if (token.size() >= 2 && token[1] == '.') {
        line.bbcfile_naam = token;
        line.has_name = true;
    } else {
        line.bbcfile_naam = archive.substr(0, 12);
        if (std::fseek(info, 0, SEEK_SET) != 0) {
            line.stream_failed = true;
            return line;
        }
    }

    // 3. A DFS name has at most 9 characters.
    line.bbcfile_naam = line.bbcfile_naam.substr(0, 9);

    // 4. The two addresses; the execution address is read only after a load address.
    if (const auto load = read_hex(info)) {
        line.loadaddress = *load;
        line.load_read = true;
        if (const auto exec = read_hex(info)) {
            line.execaddress = *exec;
            line.exec_read = true;
        }
    }

    // 5. The rest of the line, its line end included.
    line.rest_string = read_line_piece(info, rest_limit);
    line.stream_failed = std::ferror(info) != 0;
    return line;
}

info_line read_info_file(const std::string& archive, byte_file& info, std::size_t rest_limit)
{
    return checked_line(read_info_file(archive, info.get_stream(), rest_limit), info);
}

info_line read_adfs_info_file(const std::string& archive, std::FILE* info, std::size_t rest_limit)
{
    info_line line;
    // A name, unless the line is a headless one: a first word that could be a
    // load address is a name only when two addresses follow it.
    const std::string token = read_word(255, info).value_or("");
    if (std::ferror(info)) {
        line.stream_failed = true;
        return line;
    }
    const bool hexadecimal = !token.empty() && std::ranges::all_of(token, [](char c) { return hex_digit(c) >= 0; });
    std::optional<std::uint32_t> load;
    std::optional<std::uint32_t> exec;
    if (!token.empty() && token.find('.') == std::string::npos && hexadecimal) {
        load = read_hex(info);
        exec = load ? read_hex(info) : std::nullopt;
    }
    if (!token.empty() && (!hexadecimal || token.find('.') != std::string::npos || exec)) {
        line.bbcfile_naam = token;
        line.has_name = true;
        if (!exec) {
            load = read_hex(info);
            exec = load ? read_hex(info) : std::nullopt;
        }
    } else {
        line.bbcfile_naam = archive.substr(archive.rfind('/') + 1);
        if (std::fseek(info, 0, SEEK_SET) != 0) {
            line.stream_failed = true;
            return line;
        }
        load = read_hex(info);
        exec = load ? read_hex(info) : std::nullopt;
    }
    line.loadaddress = load.value_or(0);
    line.load_read = load.has_value();
    line.execaddress = exec.value_or(0);
    line.exec_read = exec.has_value();
    line.rest_string = read_line_piece(info, rest_limit);
    line.stream_failed = std::ferror(info) != 0;
    return line;
}

info_line read_adfs_info_file(const std::string& archive, byte_file& info, std::size_t rest_limit)
{
    return checked_line(read_adfs_info_file(archive, info.get_stream(), rest_limit), info);
}

// Pass only the text after the addresses: in a whole line, a name such as $.LOAD would count as
// locked.
bool info_locked(const std::string& text)
{
    return text.find('L') != std::string::npos;
}

std::optional<std::uint32_t> recorded_crc(const std::string& text)
{
    for (std::size_t p = 0; p + 5 <= text.size(); ++p) {
        if (text.compare(p, 4, "CRC=") != 0)
            continue;
        std::size_t i = p + 4;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        std::uint64_t value = 0;
        bool digits = false;
        // The prefix is skipped only when a digit follows it, so "CRC=0x1A2B" gives 1A2B while
        // "CRC=0xZ" gives the value of its 0.
        if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
            i + 2 < text.size() && hex_digit(text[i + 2]) >= 0)
            i += 2;
        while (i < text.size() && hex_digit(text[i]) >= 0) {
            value = (value << 4) | static_cast<unsigned>(hex_digit(text[i]));
            digits = true;
            ++i;
        }
        // The first "CRC=" decides; a later one is not tried.
        if (!digits)
            return std::nullopt;
        return static_cast<std::uint32_t>(value);
    }
    return std::nullopt;
}

// The name is padded to nine columns and each address to six, but a longer address such as
// FFFF1900 widens its column. The CRC has leading zeros here: 3F is written as 003F.
std::string extraction_form(const std::string& bbcfile_naam, std::uint32_t load, std::uint32_t exec,
                            bool locked, std::uint16_t crc)
{
    std::string text = formatted("%-9s", bbcfile_naam.c_str());
    text += formatted(" %6lX %6lX", static_cast<unsigned long>(load), static_cast<unsigned long>(exec));
    if (locked)
        text += " Locked";
    text += formatted(" CRC=%04X", unsigned{crc});
    return text;
}

// The name is not padded, so the columns shift with its length. Without a CRC the field is left
// out altogether; a small one is padded with blanks, "CRC=  3F", which recorded_crc skips.
std::string catalogue_split_form(const std::string& bbcfile_naam, std::uint32_t load, std::uint32_t exec,
                                 bool locked, std::optional<std::uint16_t> crc)
{
    std::string text = bbcfile_naam.substr(0, 9); // as it stood, but never more than a DFS name holds
    text += formatted("  %6lX  %6lX", static_cast<unsigned long>(load), static_cast<unsigned long>(exec));
    if (locked)
        text += " Locked";
    if (crc)
        text += formatted("  CRC=%4X", unsigned{*crc});
    return text;
}

// This form has no field for the locked flag, so the flag cannot be read back from it.
std::string cleanup_form(const std::string& bbcfile_naam, std::uint32_t load, std::uint32_t exec,
                         std::uint16_t crc)
{
    return formatted("%-9s %6lX %6lX  CRC=%4X", bbcfile_naam.c_str(), static_cast<unsigned long>(load),
                     static_cast<unsigned long>(exec), unsigned{crc});
}

} // namespace vasket
