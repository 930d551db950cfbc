// The info-line grammar over any info file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/info_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    // The stream reads straight from text's buffer, so text must stay unchanged until fclose.
    // Empty input passes length 1, covering the terminating zero that std::string keeps, because
    // fmemopen may refuse a length of zero.
    std::FILE* f = fmemopen(text.data(), text.size() == 0 ? 1 : text.size(), "r");
    if (f == nullptr)
        return 0;
    for (const std::size_t limit : {std::size_t{48}, std::size_t{98}}) {
        // The second limit must read the same text from its start.
        std::rewind(f);
        const vasket::info_line line = vasket::read_info_file("games/ELITE", f, limit);
        if (line.bbcfile_naam.size() > 9 || line.rest_string.size() > limit)
            __builtin_trap();
        (void)vasket::info_locked(line.rest_string);
        (void)vasket::recorded_crc(line.rest_string);
        (void)vasket::extraction_form(line.bbcfile_naam, line.loadaddress, line.execaddress, true, 0xA3F);
    }
    (void)vasket::recorded_crc(text);
    std::fclose(f);
    return 0;
}
