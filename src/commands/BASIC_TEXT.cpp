// BASIC_TEXT: "-list", "-type" and "-dump" print files of one image side (or
// ADFS disc), named as -e names them, as BBC BASIC's LIST prints a program, as text with host
// line ends, and as bytes in hexadecimal. "-bas2txt" writes beside each archive
// file holding a BASIC program its text (ARCHIVE.bas); "-txt2bas" tokenises such
// a text back into the archive file and its info file.
#include "BASIC_TEXT.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BBC_CRC.h"
#include "archive/host_names.h"
#include "archive/info_file.h"
#include "basic/program.h"
#include "dfs/catalogue.h"
#include "dfs/dfs_names.h"
#include "dfs/image_sides.h"
#include "fs/filing_system.h"
#include "host/byte_file.h"
#include "host/console.h"
#include "host/image_lock.h"
#include "host/image_side.h"
#include "host/output.h"
#include "host/replace_file.h"

namespace vasket {

namespace {

using file_bytes = std::vector<std::uint8_t>;

// What a command prints for one file, line by line (a byte of the file that
// ends a line on the host stays inside its line); nothing when the file is no
// BASIC program and the command shows only programs.
using lines = std::vector<std::string>;
using rendering = std::function<std::optional<lines>(const file_bytes&)>;

// Prints each file of the image that the list names, in the order of the list
// (the files a pattern names in catalogue order), under a line naming it when
// there are several. A name that names no file, and a file that `render`
// refuses, is one line; the rest of the list is still done, and
// the run ends with status 1.
void show_named_files(int argc, char* argv[], int options, const rendering& render)
{
    // 1. The image name and the list; without a list no image name is asked for.
    require_arguments(argc, options, 2);
    const std::string given = argument_or_ask(argc, argv, options, 1, "Name of the bbc disk image?", 50);
    std::vector<std::string> args;
    for (int i = options + 2; i < argc; ++i)
        args.emplace_back(argv[i]);

    // 2. The side and the disc on it, with the tests every reading command makes.
    std::string why;
    const image_name name = parse_image_name(given, why);
    if (name.file.empty())
        fail("%s", why.c_str());
    // A shared lock while the side is read: a change by another run waits for it.
    byte_file image = open_image(name.file, byte_file::mode::read, image_access::read);
    if (!image)
        fail("File %s cannot be opened\n\n", name.file.c_str());
    image_side side(image, side_of(name, image, side_use::read));
    const std::unique_ptr<filing_system> disc = open_filing_system(name, side);
    if (const std::string refusal = disc->refusal(name.file); !refusal.empty())
        fail("%s", refusal.c_str());
    const std::vector<disc_entry> on_disc = disc->files();

    // 3. The files in the order asked for; -1 stands for an argument that names none.
    std::vector<std::pair<std::size_t, int>> wanted;
    int files = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto selects = disc->selection({args[i]});
        const std::size_t before = wanted.size();
        for (std::size_t n = 0; n < on_disc.size(); ++n)
            if (selects(on_disc[n]))
                wanted.emplace_back(i, static_cast<int>(n));
        files += static_cast<int>(wanted.size() - before);
        if (wanted.size() == before)
            wanted.emplace_back(i, -1);
    }

    // 4. Each file read whole, then shown.
    bool all_shown = true;
    bool first = true;
    for (const auto& [argument, index] : wanted) {
        if (index < 0) {
            say("No file %s on the diskimage\n", disc->shown_argument(args[argument]).c_str());
            all_shown = false;
            continue;
        }
        const disc_entry& e = on_disc[static_cast<std::size_t>(index)];
        file_bytes bytes;
        if (!disc->read_file(e, [&bytes](std::span<const std::uint8_t> piece) {
                bytes.insert(bytes.end(), piece.begin(), piece.end());
            }))
            fail("unexpected end of the diskimage at file %s\n\n", e.name.c_str());
        const std::optional<lines> text = render(bytes);
        if (!text) {
            say("File %s is not a BASIC program\n", e.name.c_str());
            all_shown = false;
            continue;
        }
        if (files > 1)
            say(first ? "File %s\n" : "\nFile %s\n", e.name.c_str());
        first = false;
        for (const std::string& line : *text)
            show_line(line);
    }
    if (!all_shown)
        end_run(1);
}

// A program's lines as LIST prints them; nothing for a file that is no program.
std::optional<lines> program_listing(const file_bytes& bytes)
{
    const auto program = basic::read_program(bytes);
    if (!program)
        return std::nullopt;
    lines text;
    text.reserve(program->size());
    for (const basic::program_line& line : *program)
        text.push_back(basic::listed_line(line));
    return text;
}

// The lines of a text, split at CR, LF, CR LF and LF CR; a last line without
// a line end is one too.
lines host_text(const file_bytes& bytes)
{
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    lines text;
    for (const std::string_view line : basic::text_lines(all))
        text.emplace_back(line);
    return text;
}

// The bytes as hexdump -C shows them: the offset, 16 bytes in hexadecimal, the
// printable ones beside them; a run of lines equal to the one before as one "*",
// and the length at the end.
lines hex_dump(const file_bytes& bytes)
{
    lines text;
    bool starred = false;
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        const std::size_t count = std::min<std::size_t>(16, bytes.size() - at);
        const auto row = bytes.begin() + static_cast<long>(at);
        if (at > 0 && count == 16 && std::equal(row - 16, row, row)) {
            if (!starred)
                text.emplace_back("*");
            starred = true;
            continue;
        }
        starred = false;
        std::string line = formatted("%08zx ", at);
        std::string shown;
        for (std::size_t i = 0; i < 16; ++i) {
            if (i % 8 == 0)
                line += ' ';
            if (i < count) {
                const std::uint8_t b = bytes[at + i];
                line += formatted("%02x ", unsigned{b});
                shown += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
            } else {
                line += "   ";
            }
        }
        text.push_back(line + " |" + shown + "|");
    }
    if (!bytes.empty())
        text.push_back(formatted("%08zx", bytes.size()));
    return text;
}

// The whole of a host file; `opened` tells a file that cannot be opened from
// one whose reading failed.
std::optional<file_bytes> read_host_file(const std::string& name, bool& opened)
{
    try {
        byte_file file(name, byte_file::mode::read);
        opened = static_cast<bool>(file);
        if (!file)
            return std::nullopt;
        const long size = file.size();
        if (size < 0)
            return std::nullopt;
        file_bytes bytes(static_cast<std::size_t>(size));
        if (file.read_at(0, bytes) != bytes.size())
            return std::nullopt;
        return bytes;
    } catch (const read_failure&) {
        opened = true; // a read the host refused: the file is skipped, nothing is made of it
        return std::nullopt;
    }
}

// Writes `bytes` so that they appear under `name` whole or not at all. A name
// found free is taken only while it is still free: a file another run put
// there meanwhile is never replaced (`taken`); otherwise what stood there is
// replaced only once the bytes are complete.
enum class written { done, taken, failed };
written write_whole(const std::string& name, std::span<const std::uint8_t> bytes, bool free_name)
{
    whole_file out(name);
    if (!out)
        return written::failed;
    out.file().write(bytes);
    if (free_name ? out.commit_to_free_name() : out.commit())
        return written::done;
    return free_name && errno == EEXIST ? written::taken : written::failed;
}

// Where an output goes: its name, and whether that name was free.
struct target_name {
    std::string name;
    bool free_name = false;
};

// The name a new output takes: `target` when it is free, else as the
// name-clash question about `source` going to `target` settles it. Nothing when
// the file is to be skipped (after the message when a rename failed or a typed
// name is taken); answer e moves the existing file, and its info file, to the
// typed name first, and then only onto names that are still free.
std::optional<target_name> settle_target(const std::string& source, const std::string& target)
{
    if (!can_open_for_reading(target))
        return target_name{target, !file_exists(target)};
    std::string typed = target;
    const clash_answer answer = overschrijf_vraag(source, typed);
    if (answer == clash_answer::skip)
        return std::nullopt;
    if (answer == clash_answer::rename_new)
        return target_name{typed, false};
    if (answer == clash_answer::rename_existing) {
        const bool has_info = file_exists(info_file_name(target));
        const std::string taken = name_taken(typed)                                     ? typed
                                  : has_info && name_taken(info_file_name(typed)) ? info_file_name(typed)
                                                                                   : std::string();
        if (!taken.empty()) {
            say("File %s already exists, skipping file %s\n", taken.c_str(), source.c_str());
            note_failed_file();
            return std::nullopt;
        }
        rename_steps steps;
        const bool moved = steps.move_to_free_name(target, typed);
        if (!moved || (has_info && !steps.move_to_free_name(info_file_name(target), info_file_name(typed)))) {
            if (errno == EEXIST)
                say("File %s already exists, skipping file %s\n",
                    (moved ? info_file_name(typed) : typed).c_str(), source.c_str());
            else
                say("File %s cannot be renamed, skipping file %s\n", target.c_str(), source.c_str());
            note_failed_file();
            return std::nullopt;
        }
        steps.keep();
        return target_name{target, true};
    }
    return target_name{target, false};
}

// The text file's name without ".bas" or ".txt" (either letter case): the
// archive file it gives; empty when it has neither or nothing is left.
std::string archive_of_text(const std::string& text)
{
    if (text.size() < 4)
        return {};
    std::string suffix = text.substr(text.size() - 4);
    for (char& c : suffix)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (suffix != ".bas" && suffix != ".txt")
        return {};
    const std::string archive = text.substr(0, text.size() - 4);
    return archive.empty() || archive.back() == '/' ? std::string() : archive;
}

// The DFS name the host name of an archive file gives, as -a reads a bare name:
// D.NAME when a full stop stands second, else $.NAME.
std::string dfs_name_of_host_name(const std::string& archive)
{
    const std::size_t slash = archive.rfind('/');
    return dfs_test_name(slash == std::string::npos ? archive : archive.substr(slash + 1));
}

// What stands in the info file beside a program made from text.
struct program_info {
    std::string bbcfile_naam;
    std::uint32_t load = 0xFFFF1900; // PAGE of a BBC Micro with a disc system
    std::uint32_t exec = 0xFFFF8023; // BASIC's entry
    bool locked = false;
};

// The info file's name and addresses when there is one, else the new ones;
// nothing when it is there but cannot be opened (after the message).
std::optional<program_info> info_for(const std::string& archive)
{
    program_info info{dfs_name_of_host_name(archive)};
    const std::string infofile = info_file_name(archive);
    if (!can_open_for_reading(infofile))
        return info;
    byte_file file = open_info_file(infofile);
    if (!file)
        return std::nullopt;
    const info_line line = read_info_file(archive, file, 98);
    if (line.has_name)
        info.bbcfile_naam = line.bbcfile_naam;
    if (line.load_read)
        info.load = line.loadaddress;
    if (line.exec_read)
        info.exec = line.execaddress;
    info.locked = info_locked(line.rest_string);
    return info;
}

} // namespace

void list_programs(int argc, char* argv[], int options)
{
    show_named_files(argc, argv, options, program_listing);
}

void type_texts(int argc, char* argv[], int options)
{
    show_named_files(argc, argv, options,
                     [](const file_bytes& bytes) { return std::optional<lines>(host_text(bytes)); });
}

void dump_files(int argc, char* argv[], int options)
{
    show_named_files(argc, argv, options,
                     [](const file_bytes& bytes) { return std::optional<lines>(hex_dump(bytes)); });
}

void bas2txt(int argc, char* argv[], int options)
{
    for (const std::string& archive : archive_file_list(argc, argv, options)) {
        // 1. The program, read whole.
        bool opened = false;
        const std::optional<file_bytes> bytes = read_host_file(archive, opened);
        if (!bytes) {
            say(opened ? "Archive file %s cannot be read\n" : "Archive file %s cannot be opened\n",
                archive.c_str());
            note_failed_file();
            continue;
        }
        const auto lines = basic::read_program(*bytes);
        if (!lines) {
            say("File %s is not a BASIC program\n", archive.c_str());
            note_failed_file();
            continue;
        }
        std::string text;
        for (const basic::program_line& line : *lines)
            text += basic::text_line(line) + "\n";

        // 2. Its name, settled at a clash; the archive file itself is never written over.
        if (skipped_as_shadowing(archive + ".bas"))
            continue;
        //    A name found free that another run takes meanwhile is asked about then.
        for (;;) {
            const std::optional<target_name> target = settle_target(archive, archive + ".bas");
            if (!target)
                break;
            if (same_file(target->name, archive)) {
                say("File %s is the archive file itself, skipping file\n", target->name.c_str());
                note_failed_file();
                break;
            }

            // 3. The text, complete before it replaces a file of its name.
            const written w = write_whole(target->name, text_bytes(text), target->free_name);
            if (w == written::taken)
                continue;
            if (w == written::failed) {
                say("File %s cannot be written, skipping file\n", target->name.c_str());
                note_failed_file();
            }
            break;
        }
    }
}

void txt2bas(int argc, char* argv[], int options)
{
    require_arguments(argc, options, 1);
    for (int i = options + 1; i < argc; ++i) {
        const std::string text_name = argv[i];
        // 1. The archive file's name, and the text read whole.
        const std::string archive = archive_of_text(text_name);
        if (archive.empty()) {
            say("Text file %s is not NAME.bas or NAME.txt, skipping file\n", text_name.c_str());
            note_failed_file();
            continue;
        }
        if (skipped_as_shadowing(archive))
            continue;
        bool opened = false;
        const std::optional<file_bytes> bytes = read_host_file(text_name, opened);
        if (!bytes) {
            say(opened ? "Text file %s cannot be read, skipping file\n"
                       : "Text file %s cannot be opened, skipping file\n",
                text_name.c_str());
            note_failed_file();
            continue;
        }

        // 2. The program, as typing the lines in makes it; a line it cannot take
        //    leaves the file unwritten.
        const basic::program_text program = basic::read_program_text(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        using fault = basic::typed_line::fault;
        if (program.why == fault::no_number)
            say("Text file %s line %zu: no line number, skipping file\n", text_name.c_str(), program.bad);
        if (program.why == fault::number_too_big)
            say("Text file %s line %zu: line number %s is above 32767, skipping file\n", text_name.c_str(),
                program.bad, program.digits.c_str());
        if (program.why == fault::too_long)
            say("Text file %s line %zu: line %s is longer than 251 bytes, skipping file\n", text_name.c_str(),
                program.bad, program.digits.c_str());
        if (program.why != fault::none) {
            note_failed_file();
            continue;
        }
        const file_bytes stored = basic::write_program(program.lines);

        // Runs writing into the same folder take turns with each program, from
        // its info file read to its new one.
        const folder_lock pair_lock(archive);

        // 3. The info file's name and addresses, read before anything moves.
        const std::optional<program_info> info = info_for(archive);
        if (!info) {
            note_failed_file();
            continue;
        }

        // 4. The archive file, its name settled at a clash, then its info file.
        //    A name found free that another run takes meanwhile is asked about then.
        std::optional<target_name> target;
        for (;;) {
            target = settle_target(text_name, archive);
            if (!target)
                break;
            if (same_file(target->name, text_name) || same_file(info_file_name(target->name), text_name)) {
                say("File %s is the text file itself, skipping file\n", text_name.c_str());
                note_failed_file();
                target.reset();
                break;
            }
            const written w = write_whole(target->name, stored, target->free_name);
            if (w == written::taken)
                continue;
            if (w == written::failed) {
                say("Archive file %s cannot be written, skipping file\n", target->name.c_str());
                note_failed_file();
                target.reset();
            }
            break;
        }
        if (!target)
            continue;
        const std::string infofile = info_file_name(target->name);
        const std::string line =
            extraction_form(info->bbcfile_naam, info->load, info->exec, info->locked, bbc_crc(0, stored));
        if (write_whole(infofile, text_bytes(line), false) != written::done) {
            say("Info file %s cannot be written\n", infofile.c_str());
            note_failed_file();
        }
    }
}

} // namespace vasket
