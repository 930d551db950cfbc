// -s[#] file: a catalogue text (a hand-written list, or the tool's own -c and
// -crc listings) into one info file per entry line. Writes info files only.
#include "SPLITS_CAT.h"

#include <algorithm>

#include "archive/host_names.h"
#include "archive/info_file.h"
#include "host/byte_file.h"
#include "host/console.h"
#include "host/output.h"
#include "host/replace_file.h"

namespace vasket {

std::optional<catalogue_unit> read_catalogue_unit(std::FILE* fpcat)
{
    const auto word = read_word(12, fpcat);
    if (!word)
        return std::nullopt;
    catalogue_unit unit;
    unit.bbcfile_naam = word->substr(0, 9);
    unit.read_line = read_line_piece(fpcat, 98);
    return unit;
}

catalogue_values scan_catalogue_line(const std::string& read_line)
{
    catalogue_values v;
    // Blanks, tabs and an optional "L" before the load address; the CRC behind
    // the first "=" after the execution address.
    unsigned long load = 0;
    unsigned long exec = 0;
    unsigned int crc = 0;
    const int n = std::sscanf(read_line.c_str(), "%*[ L\t]%lx %lx %*[^=]=%x", &load, &exec, &crc);
    v.args = std::max(n, 0);
    v.load = static_cast<std::uint32_t>(load);
    v.exec = static_cast<std::uint32_t>(exec);
    v.crc = static_cast<std::uint16_t>(crc);

    const auto visible = std::ranges::find_if(read_line, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 33 && u <= 127;
    });
    v.locked = visible != read_line.end() && *visible == 'L';
    return v;
}

std::string catalogue_info_name(const std::string& bbcfile_naam, bool no_bbc_dir)
{
    std::string name = no_bbc_dir ? reduceer_unix_naam(bbcfile_naam) : bbcfile_naam;
    std::ranges::replace(name, '/', '_');
    return name + ".inf";
}

void split_cat(int argc, char* argv[], int options, const std::string& optread_line)
{
    // 1. The catalogue text's name and the letter #.
    const std::string cat_naam =
        argument_or_ask(argc, argv, options, 1, "Name of the catalogue to be split?", 50);
    const bool no_bbc_dir = optread_line.size() >= 3 && optread_line[2] == '#';

    // 2. The catalogue text.
    byte_file fpcat(cat_naam, byte_file::mode::text_read);
    if (!fpcat) {
        say_to(stderr, "File not found\n");
        end_run(1);
    }

    // 3. One info file per entry line, each made only from a line read whole.
    const auto next_unit = [&fpcat] {
        auto unit = read_catalogue_unit(fpcat.get_stream());
        fpcat.check_read();
        return unit;
    };
    while (const auto unit = next_unit()) {
        const std::string& bbcfile_naam = unit->bbcfile_naam;
        if (bbcfile_naam.size() < 2 || bbcfile_naam[1] != '.')
            continue;

        const catalogue_values v = scan_catalogue_line(unit->read_line);
        if (v.args < 2) {
            say("No addresses for %s, line skipped\n", bbcfile_naam.c_str());
            continue;
        }

        std::string infofile = catalogue_info_name(bbcfile_naam, no_bbc_dir);
        if (name_taken(infofile)) {
            std::string nieuwe_naam = infofile;
            const clash_answer antwoord = overschrijf_vraag(bbcfile_naam, nieuwe_naam);
            if (antwoord == clash_answer::skip)
                continue;
            if (antwoord == clash_answer::rename_new)
                infofile = nieuwe_naam; // the user's choice, replaced if it exists
            if (antwoord == clash_answer::rename_existing) {
                // The existing info file must survive under the typed name, and the
                // catalogue text being read is never moved away.
                if (same_file(infofile, cat_naam)) {
                    say("File %s is the catalogue text itself, %s skipped\n", infofile.c_str(),
                        bbcfile_naam.c_str());
                    note_failed_file();
                    continue;
                }
                if (name_taken(nieuwe_naam)) {
                    say("File %s already exists, %s skipped\n", nieuwe_naam.c_str(), bbcfile_naam.c_str());
                    note_failed_file();
                    continue;
                }
                if (!rename_file(infofile, nieuwe_naam)) {
                    note_failed_file();
                    say("Info file %s cannot be renamed to %s, %s skipped\n", infofile.c_str(),
                        nieuwe_naam.c_str(), bbcfile_naam.c_str());
                    continue;
                }
            }
        }

        // The catalogue text is never replaced, whatever name the answer gave it:
        // the files are compared, so a link or another spelling is caught.
        if (same_file(infofile, cat_naam)) {
            say("File %s is the catalogue text itself, %s skipped\n", infofile.c_str(), bbcfile_naam.c_str());
            note_failed_file();
            continue;
        }

        const std::optional<std::uint16_t> crc =
            v.args == 3 ? std::optional<std::uint16_t>(v.crc) : std::nullopt;
        if (!write_text_replacing(infofile, catalogue_split_form(bbcfile_naam, v.load, v.exec, v.locked, crc))) {
            note_failed_file();
            say("Info file %s cannot be created\n", infofile.c_str());
        }
    }

    // 4. fpcat closes itself.
}

} // namespace vasket
