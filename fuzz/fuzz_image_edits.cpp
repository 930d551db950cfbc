// Adding, deleting, compacting and resizing over any image.
#include <cstdint>
#include <string>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string image(reinterpret_cast<const char*>(data), size);
    run_on_files({"-min", "x.ssd"}, {{"x.ssd", image}});
    run_on_files({"-d", "x.ssd", "ELITE", "A.B"}, {{"x.ssd", image}});
    run_on_files({"-a", "x.ssd", "GAME"}, {{"x.ssd", image}, {"GAME", "abc"}, {"GAME.inf", "$.GAME 1900 8023 L"}});
    run_on_files({"-max", "x.ssd"}, {{"x.ssd", image}});
    return 0;
}
