// Image names with a side selector, and the commands over both sides of a
// double-sided image: the first line of the input is the name, the rest the image.
#include <algorithm>
#include <cstdint>
#include <string>

#include "harness.h"
#include "host/image_side.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t line_end = std::min(input.find('\n'), input.size());
    const std::string name = input.substr(0, line_end);
    const std::string image = line_end < input.size() ? input.substr(line_end + 1) : "";

    std::string refusal;
    const vasket::image_name parsed = vasket::parse_image_name(name, refusal);
    // A name is either refused with a message or names a file (an empty name the empty file).
    if (!refusal.empty() ? !parsed.file.empty() : parsed.file.empty() != name.empty())
        __builtin_trap();

    // The side view never maps two side offsets of one side to one file byte.
    for (const int side : {0, 1}) {
        const vasket::side_layout l = vasket::double_sided_layout(side);
        for (long at = 0; at + 1 < static_cast<long>(std::min<std::size_t>(size, 64)); ++at)
            if (l.file_offset(at + 1) <= l.file_offset(at))
                __builtin_trap();
    }

    for (const char* selector : {"", ":0", ":2"}) {
        const std::string disk = std::string("image.dsd") + selector;
        run_on_files({"-crc", disk}, {{"image.dsd", image}});
        run_on_files({"-e", disk}, {{"image.dsd", image}});
    }
    if (!name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos)
        run_on_files({"-c", name}, {{"image.dsd", image}});
    return 0;
}
