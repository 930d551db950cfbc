// -s[#] file: a catalogue text (a hand-written list, or the tool's own -c and
// -crc listings) into one info file per entry line. Writes info files only.
#include "SPLITS_CAT.h"

#include <algorithm>
#include <cerrno>

#include "archive/host_names.h"
#include "archive/info_file.h"
#include "host/byte_file.h"
#include "host/console.h"
#include "host/image_lock.h"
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

namespace {
// The info file of one entry line, under its name or the one the name-clash
// question gives. A name found free is made as a new file, so that a file that
// another run put there meanwhile is asked about as any taken name.
void write_entry_info(const std::string& cat_naam, const std::string& bbcfile_naam, const catalogue_values& v,
                      bool no_bbc_dir)
{
    // Runs writing into the same folder take turns with each info file, from the
    // test of its name to the file.
    const folder_lock info_lock(catalogue_info_name(bbcfile_naam, no_bbc_dir));
    for (;;) {
        std::string infofile = catalogue_info_name(bbcfile_naam, no_bbc_dir);
        bool free_name = !name_taken(infofile);
        if (!free_name) {
            std::string nieuwe_naam = infofile;
            const clash_answer antwoord = overschrijf_vraag(bbcfile_naam, nieuwe_naam);
            if (antwoord == clash_answer::skip)
                return;
            if (antwoord == clash_answer::rename_new)
                infofile = nieuwe_naam; // the user's choice, replaced if it exists
            if (antwoord == clash_answer::rename_existing) {
                // The existing info file must survive under the typed name, and the
                // catalogue text being read is never moved away.
                if (same_file(infofile, cat_naam)) {
                    say("File %s is the catalogue text itself, %s skipped\n", infofile.c_str(),
                        bbcfile_naam.c_str());
                    note_failed_file();
                    return;
                }
                if (name_taken(nieuwe_naam)) {
                    say("File %s already exists, %s skipped\n", nieuwe_naam.c_str(), bbcfile_naam.c_str());
                    note_failed_file();
                    return;
                }
                if (!rename_to_free_name(infofile, nieuwe_naam)) {
                    note_failed_file();
                    if (errno == EEXIST)
                        say("File %s already exists, %s skipped\n", nieuwe_naam.c_str(), bbcfile_naam.c_str());
                    else
                        say("Info file %s cannot be renamed to %s, %s skipped\n", infofile.c_str(),
                            nieuwe_naam.c_str(), bbcfile_naam.c_str());
                    return;
                }
                free_name = true; // until another run takes it
            }
        }

        // The catalogue text is never replaced, whatever name the answer gave it:
        // the files are compared, so a link or another spelling is caught.
        if (same_file(infofile, cat_naam)) {
            say("File %s is the catalogue text itself, %s skipped\n", infofile.c_str(), bbcfile_naam.c_str());
            note_failed_file();
            return;
        }

        const std::optional<std::uint16_t> crc =
            v.args == 3 ? std::optional<std::uint16_t>(v.crc) : std::nullopt;
        const std::string line = catalogue_split_form(bbcfile_naam, v.load, v.exec, v.locked, crc);
        const replace_result written =
            free_name ? write_new(infofile, byte_file::mode::text_create,
                                  [&line](byte_file& out) { out.write(text_bytes(line)); })
                      : (write_text_replacing(infofile, line) ? replace_result::done : replace_result::not_written);
        if (written == replace_result::taken)
            continue;
        if (written != replace_result::done) {
            note_failed_file();
            say("Info file %s cannot be created\n", infofile.c_str());
        }
        return;
    }
}
} // namespace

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

        write_entry_info(cat_naam, bbcfile_naam, v, no_bbc_dir);
    }

    // 4. fpcat closes itself.
}

} // namespace vasket
