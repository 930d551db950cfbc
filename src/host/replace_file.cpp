#include "host/replace_file.h"

#include "host/byte_file.h"

namespace vasket {

bool write_text_replacing(const std::string& name, const std::string& text)
{
    // A free name beside the target, so that the final rename stays on one file system.
    std::string temporary = name + ".tmp";
    for (int counter = 0; name_taken(temporary); ++counter)
        temporary = name + ".tmp" + std::to_string(counter);

    bool written = false;
    {
        byte_file out(temporary, byte_file::mode::text_create);
        if (!out)
            return false;
        for (const char c : text)
            out.put(static_cast<std::uint8_t>(c));
        written = out.close();
    }
    if (!written || !rename_file(temporary, name)) {
        remove_file(temporary);
        return false;
    }
    return true;
}

} // namespace vasket
