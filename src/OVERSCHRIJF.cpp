// The free-name search and the name-clash question, shared by every command
// that writes archive files or info files: -e, -s, -y and -x.
#include "archive/host_names.h"

#include "host/byte_file.h"
#include "host/console.h"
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

clash_answer overschrijf_vraag(const std::string& oude_naam, std::string& nieuwe_naam)
{
    say("bestand %s -> %s:\n", oude_naam.c_str(), nieuwe_naam.c_str());
    clash_answer answer = clash_answer::skip;
    for (bool answered = false; !answered;) {
        prompt("  overwrite/rename new file/rename existing file/skip?(o/n/e/s)");
        answered = true;
        switch (answer_letter()) {
        case 'o': answer = clash_answer::overwrite; break;
        case 'n': answer = clash_answer::rename_new; break;
        case 'e': answer = clash_answer::rename_existing; break;
        case 's': answer = clash_answer::skip; break;
        default: answered = false; break; // any other character asks again
        }
    }
    if (answer == clash_answer::rename_new || answer == clash_answer::rename_existing)
        nieuwe_naam = ask_word("new name?", 49);
    return answer;
}

} // namespace vasket
