// -y {list}: each archive file takes the host name its DFS name gives, its CRC
// is checked (or added), and its info file is written again in the clean-up form.
#include "ARCHIEF.h"

#include <algorithm>
#include <cerrno>

#include "BBC_CRC.h"
#include "archive/host_names.h"
#include "archive/info_file.h"
#include "host/byte_file.h"
#include "host/image_lock.h"
#include "host/image_side.h"
#include "host/output.h"
#include "host/replace_file.h"

namespace vasket {

void cleanup(int argc, char* argv[], int options)
{
    // 1. The list, less the info files in it.
    for (const std::string& archive : archive_file_list(argc, argv, options)) {
        // 2-4. The info file, the archive file (only tested), the info line.
        const std::string infofile = info_file_name(archive);
        info_line line;
        {
            byte_file info = open_info_file(infofile);
            if (!info || !archive_file_opens(archive))
                continue;
            line = read_info_file(archive, info, 98);
        }
        // The old info file is replaced below, so a line without addresses is left alone.
        if (!line.exec_read) {
            say("Info file %s has no load and execution address, skipping file\n", infofile.c_str());
            continue;
        }
        std::string bbcfile_naam = line.bbcfile_naam;
        if (!line.has_name && !(archive.size() >= 2 && archive[1] == '.'))
            bbcfile_naam = "$." + archive.substr(0, 7);

        // 5. The host name: a plain name in the current directory.
        std::string host = reduceer_unix_naam(bbcfile_naam);
        std::ranges::replace(host, '/', '_');
        if (host.empty() || host == "." || host == "..") {
            say("Archive file %s: %s gives no usable host name, skipping file\n", archive.c_str(),
                bbcfile_naam.c_str());
            continue;
        }
        if (skipped_as_shadowing(host))
            continue;
        std::string nieuwe_naam = host;
        // Runs in this directory take turns with each file, from the test of its
        // host name to its new info file.
        const folder_lock pair_lock(host);
        // The CRC is read before anything is renamed, so that a read that fails
        // leaves every file as it was.
        const std::uint16_t crc = fcrc(archive);

        // 6. Settle the host name. "./GAME" already is GAME: nothing to rename.
        //    A file that is replaced is kept aside until the new info file stands.
        rename_steps steps;
        const auto cannot_rename = [&](const std::string& from, const std::string& to) {
            note_failed_file();
            say("File %s cannot be renamed to %s, skipping file %s\n", from.c_str(), to.c_str(), archive.c_str());
            return false;
        };
        const auto rename_step = [&](const std::string& from, const std::string& to) {
            return steps.move(from, to) || cannot_rename(from, to);
        };
        // Onto a name found free: a file another run put there meanwhile stays.
        const auto free_step = [&](const std::string& from, const std::string& to) {
            if (steps.move_to_free_name(from, to))
                return true;
            if (errno != EEXIST)
                return cannot_rename(from, to);
            say("File %s already exists, skipping file %s\n", to.c_str(), archive.c_str());
            note_failed_file();
            return false;
        };
        const bool renamed = archive != host && !same_file(archive, host);
        // A name found free and taken by another run before the rename is asked
        // about as any taken name.
        bool clash = renamed && name_taken(host);
        if (renamed && !clash && !steps.move_to_free_name(archive, host)) {
            if (errno != EEXIST) {
                cannot_rename(archive, host);
                continue;
            }
            clash = true;
        }
        if (clash) {
            const clash_answer answer = overschrijf_vraag(archive, nieuwe_naam);
            if (answer == clash_answer::skip)
                continue;
            if (answer == clash_answer::overwrite) {
                if (!rename_step(archive, host))
                    continue;
            }
            if (answer == clash_answer::rename_new) {
                if (name_taken(nieuwe_naam) || name_taken(info_file_name(nieuwe_naam))) {
                    say("File %s already exists, skipping file %s\n", nieuwe_naam.c_str(), archive.c_str());
                    note_failed_file();
                    continue;
                }
                host = nieuwe_naam;
                if (!free_step(archive, host))
                    continue;
            }
            if (answer == clash_answer::rename_existing) {
                const bool has_info = name_taken(info_file_name(host));
                if (name_taken(nieuwe_naam) || (has_info && name_taken(info_file_name(nieuwe_naam)))) {
                    say("File %s already exists, skipping file %s\n", nieuwe_naam.c_str(), archive.c_str());
                    note_failed_file();
                    continue;
                }
                if (!free_step(host, nieuwe_naam))
                    continue;
                if (has_info && !free_step(info_file_name(host), info_file_name(nieuwe_naam)))
                    continue;
                if (!free_step(archive, host))
                    continue;
            }
        }

        // 7-9. The verdict on the recorded CRC; the computed one is written.
        const std::string nieuwe_info = info_file_name(host);
        say("Bestand %-9s (%-9s) CRC ", archive.c_str(), bbcfile_naam.c_str());
        if (const auto recorded = recorded_crc(line.rest_string)) {
            if (same_crc(*recorded, crc))
                say("in orde");
            else {
                say("wrong, found: %X", static_cast<unsigned>(*recorded));
                say(", calculated: %X", unsigned{crc});
            }
        } else {
            say("added");
        }

        // 10-11. The new info file is complete before the old one goes; when both
        // names are one file (or the archive now stands on the old name) it stays.
        if (!write_text_replacing(nieuwe_info, cleanup_form(bbcfile_naam, line.loadaddress, line.execaddress, crc))) {
            note_failed_file();
            say(", info file %s cannot be written, skipping file\n", nieuwe_info.c_str());
            steps.undo();
            continue;
        }
        steps.keep();
        const bool old_info_stays = infofile != nieuwe_info && !same_file(infofile, nieuwe_info) &&
                                    !same_file(infofile, host) && !remove_file(infofile);

        // 12. The end of the line; an old info file that could not be removed
        //     gets a line of its own after it.
        if (renamed)
            say(", renamed to %s\n", host.c_str());
        else
            say("\n");
        if (old_info_stays) {
            note_failed_file();
            say("Info file %s cannot be removed\n", infofile.c_str());
        }
    }
}

} // namespace vasket
