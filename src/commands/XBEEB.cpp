// -x {list}: each archive file is moved to the host name equal to its DFS name,
// its info file goes, and its line is appended to __CATALOG__ in the current
// directory, the xbeeb directory.
#include "XBEEB.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdint>

#include "BBC_CRC.h"
#include "archive/info_file.h"
#include "host/byte_file.h"
#include "host/console.h"
#include "host/image_lock.h"
#include "host/image_side.h"
#include "host/output.h"
#include "host/replace_file.h"

namespace vasket {

namespace {
const std::string catalogus = "__CATALOG__";
const std::string oude_catalogus = "__CATALOG__%";

// A DFS name as a host name in the current directory: every "/" becomes "_";
// the "." in second place stays. Nothing for a name that is no file name.
std::optional<std::string> xbeeb_host_name(std::string name)
{
    std::ranges::replace(name, '/', '_');
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    return name;
}

// The first blank-delimited token of a line, at most `limit` characters.
std::string first_token(const std::string& line, std::size_t limit)
{
    auto start = std::ranges::find_if(line, [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
    std::string token;
    for (auto p = start; p != line.end() && !std::isspace(static_cast<unsigned char>(*p)) && token.size() < limit;
         ++p)
        token.push_back(*p);
    return token;
}

// __CATALOG__ through __CATALOG__%, the lines of the DFS name left out or
// renamed. True when there was nothing to rewrite or the rewrite is complete;
// on a failure __CATALOG__ is as it was before.
bool rewrite_catalogue(clash_answer answer, const std::string& bbcfile_naam, const std::string& nieuwe_naam)
{
    // 1. Move the catalogue aside; without one there is nothing to do.
    if (!name_taken(catalogus))
        return true;
    if (!rename_file(catalogus, oude_catalogus)) {
        note_failed_file();
        say("%s cannot be renamed to %s\n", catalogus.c_str(), oude_catalogus.c_str());
        return false;
    }

    // 2-4. Copy it line by line into a new one. Each line is handled whole,
    // however wide its values made it, so that no tail of a line left out stays.
    bool complete = false;
    try {
        if (byte_file old_cat(oude_catalogus, byte_file::mode::text_read); old_cat) {
            byte_file new_cat(catalogus, byte_file::mode::text_create);
            if (new_cat) {
                for (;;) {
                    const std::string read_line = read_line_piece(old_cat.get_stream(), SIZE_MAX);
                    old_cat.check_read();
                    if (read_line.empty())
                        break;
                    if (const auto line = rewrite_catalogue_line(read_line, answer, bbcfile_naam, nieuwe_naam))
                        new_cat.write(text_bytes(*line));
                }
                complete = new_cat.close();
            }
        }
    } catch (const read_failure&) {
        // Opening the old catalogue or reading it failed: it comes back whole,
        // over any part copied (closed as the block was left).
        rename_file(oude_catalogus, catalogus);
        throw;
    }
    if (!complete) {
        note_failed_file();
        say("%s cannot be written, kept as it was\n", catalogus.c_str());
        rename_file(oude_catalogus, catalogus);
        return false;
    }
    return true;
}

} // namespace

std::optional<std::string> rewrite_catalogue_line(const std::string& read_line, clash_answer answer,
                                                  const std::string& bbcfile_naam, const std::string& nieuwe_naam)
{
    if (answer == clash_answer::overwrite && first_token(read_line, 12) == bbcfile_naam)
        return std::nullopt;
    if (answer == clash_answer::rename_existing && first_token(read_line, 9) == bbcfile_naam) {
        // A line shorter than the name columns keeps its line end.
        const std::string rest = read_line.size() > 9 ? read_line.substr(9)
                                 : read_line.ends_with('\n') ? "\n"
                                                             : "";
        return formatted("%-9s", nieuwe_naam.c_str()) + rest;
    }
    return read_line;
}

void xbeeb(int argc, char* argv[], int options)
{
    // 1. The list, less the info files in it.
    for (const std::string& archive : archive_file_list(argc, argv, options)) {
        // Runs in this directory take turns with each file, from its name to its
        // line of __CATALOG__.
        const folder_lock pair_lock(catalogus);
        // 2-4. The archive file (only tested), then the info file and its line.
        if (!archive_file_opens(archive))
            continue;
        const std::string infofile = info_file_name(archive);
        info_line line;
        {
            byte_file info = open_info_file(infofile);
            if (!info)
                continue;
            line = read_info_file(archive, info, 48);
        }
        // The info file is deleted below, so a line without addresses is left alone.
        if (!line.exec_read) {
            say("Info file %s has no load and execution address, skipping file\n", infofile.c_str());
            continue;
        }
        const char locked = info_locked(line.rest_string) ? 'L' : ' ';
        const long length = file_size(archive);
        // Read before anything is moved, so that a read that fails leaves every file as it was.
        const std::uint16_t crc = fcrc(archive);

        // 5. The DFS name is the host name, in the current directory.
        const auto safe = xbeeb_host_name(line.bbcfile_naam);
        if (!safe) {
            say("Archive file %s: %s is no usable host name, skipping file\n", archive.c_str(),
                line.bbcfile_naam.c_str());
            continue;
        }
        if (skipped_as_shadowing(*safe))
            continue;
        std::string bbcfile_naam = *safe;
        std::string nieuwe_naam = bbcfile_naam;

        // 6-8. Settle the name. The archive file is moved before __CATALOG__ is
        // rewritten for answer 1, so that the catalogue never loses the line of
        // a file that is still there; the file it replaces is kept aside until
        // its own line stands.
        const bool same = archive == bbcfile_naam || same_file(archive, bbcfile_naam);
        rename_steps steps;
        const auto cannot_move = [&] {
            note_failed_file();
            say("File %s cannot be renamed to %s, skipping file\n", archive.c_str(), bbcfile_naam.c_str());
            return false;
        };
        const auto move_archive = [&] { return steps.move(archive, bbcfile_naam) || cannot_move(); };
        // Onto a name found free: a file another run put there meanwhile stays.
        const auto move_to_free_name = [&] {
            if (steps.move_to_free_name(archive, bbcfile_naam))
                return true;
            if (errno != EEXIST)
                return cannot_move();
            say("File %s already exists, skipping file %s\n", bbcfile_naam.c_str(), archive.c_str());
            note_failed_file();
            return false;
        };
        bool moved = false;
        bool rewritten = false; // __CATALOG__ rewritten for answer 1; its old form is __CATALOG__%
        // A name found free and taken by another run before the move is asked
        // about as any taken name.
        bool clash = !same && name_taken(bbcfile_naam);
        if (!same && !clash) {
            moved = steps.move_to_free_name(archive, bbcfile_naam);
            if (!moved && errno != EEXIST) {
                cannot_move();
                continue;
            }
            clash = !moved;
        }
        if (clash) {
            const clash_answer answer = overschrijf_vraag(archive, nieuwe_naam);
            if (answer == clash_answer::skip)
                continue;
            if (answer == clash_answer::rename_new || answer == clash_answer::rename_existing) {
                if (nieuwe_naam.size() < 2 || nieuwe_naam[1] != '.')
                    nieuwe_naam = "$." + nieuwe_naam;
                nieuwe_naam = nieuwe_naam.substr(0, 9);
                const auto typed = xbeeb_host_name(nieuwe_naam);
                if (!typed || name_taken(*typed)) {
                    say("File %s already exists, skipping file %s\n", nieuwe_naam.c_str(), archive.c_str());
                    note_failed_file();
                    continue;
                }
                if (skipped_as_shadowing(*typed))
                    continue;
                nieuwe_naam = *typed;
            }
            if (answer == clash_answer::overwrite) {
                if (!move_archive())
                    continue;
                moved = true;
                rewritten = name_taken(catalogus);
                if (!rewrite_catalogue(answer, bbcfile_naam, nieuwe_naam)) {
                    steps.undo();
                    continue;
                }
            }
            if (answer == clash_answer::rename_new)
                bbcfile_naam = nieuwe_naam;
            if (answer == clash_answer::rename_existing) {
                if (!rename_to_free_name(bbcfile_naam, nieuwe_naam)) {
                    note_failed_file();
                    if (errno == EEXIST)
                        say("File %s already exists, skipping file %s\n", nieuwe_naam.c_str(), archive.c_str());
                    else
                        say("File %s cannot be renamed to %s, skipping file %s\n", bbcfile_naam.c_str(),
                            nieuwe_naam.c_str(), archive.c_str());
                    continue;
                }
                // The older file goes back to its name with its line, also when
                // the old catalogue cannot be read.
                bool lines_renamed = false;
                try {
                    lines_renamed = rewrite_catalogue(answer, bbcfile_naam, nieuwe_naam);
                } catch (const read_failure&) {
                    rename_file(nieuwe_naam, bbcfile_naam);
                    throw;
                }
                if (!lines_renamed) {
                    rename_file(nieuwe_naam, bbcfile_naam);
                    continue;
                }
            }
        }

        // 9. Move the archive file to its DFS name.
        if (!same && !moved && !move_to_free_name())
            continue;
        if (!same)
            say("renamed file %s to %s\n", archive.c_str(), bbcfile_naam.c_str());

        // 10-12. The line first; the info file goes only once the line stands.
        //        A line not written takes back the move, and the file that was
        //        to be replaced gets back its line, which the rewrite left out.
        const auto take_back = [&] {
            steps.undo();
            if (rewritten)
                rename_file(oude_catalogus, catalogus);
        };
        bool appended = false;
        try {
            appended = append_formatted(catalogus, "%-9s  %c  %6lX %6lX %6lX     CRC=%04X\n", bbcfile_naam.c_str(),
                                        locked, static_cast<unsigned long>(line.loadaddress),
                                        static_cast<unsigned long>(line.execaddress),
                                        static_cast<unsigned long>(length), unsigned{crc});
        } catch (const read_failure&) {
            take_back();
            throw;
        }
        if (!appended) {
            // The move is undone, so the line printed for it is answered here.
            note_failed_file();
            if (same)
                say("%s cannot be written, %s kept\n", catalogus.c_str(), archive.c_str());
            else
                say("%s cannot be written, renamed file %s back to %s\n", catalogus.c_str(), bbcfile_naam.c_str(),
                    archive.c_str());
            take_back();
            continue;
        }
        steps.keep();
        if (!same_file(infofile, bbcfile_naam) && !remove_file(infofile)) {
            note_failed_file();
            say("Info file %s cannot be removed\n", infofile.c_str());
        }
    }
}

} // namespace vasket
