// The free-name search and the name-clash question, shared by every command
// that writes archive files or info files: -e, -s, -y and -x.
#include "archive/host_names.h"

#include <optional>

#include "host/byte_file.h"
#include "host/console.h"
#include "host/image_side.h"
#include "host/output.h"

namespace vasket {

int rename_sequential(std::string& naam)
{
    std::string new_name = naam;
    int counter = 0;
    while (new_name.empty() || can_open_for_reading(new_name)) {
        new_name = naam + std::to_string(counter);
        ++counter;
    }
    naam = new_name;
    return 1;
}

namespace {
// The answer a letter gives; nothing for any other character, upper-case letters included.
std::optional<clash_answer> answer_of(char letter)
{
    switch (letter) {
    case 'o': return clash_answer::overwrite;
    case 'n': return clash_answer::rename_new;
    case 'e': return clash_answer::rename_existing;
    case 's': return clash_answer::skip;
    default: return std::nullopt;
    }
}
} // namespace

clash_answer overschrijf_vraag(const std::string& oude_naam, std::string& nieuwe_naam)
{
    say("bestand %s -> %s:\n", oude_naam.c_str(), nieuwe_naam.c_str());
    std::optional<clash_answer> answer;
    while (!answer) {
        prompt("  overwrite/rename new file/rename existing file/skip?(o/n/e/s)");
        answer = answer_of(answer_letter());
    }
    if (answer == clash_answer::rename_new || answer == clash_answer::rename_existing) {
        nieuwe_naam = ask_word("new name?", 49);
        // A file of that name would stand in for an image wherever the name is given.
        if (skipped_as_shadowing(nieuwe_naam))
            return clash_answer::skip;
    }
    return *answer;
}

} // namespace vasket
