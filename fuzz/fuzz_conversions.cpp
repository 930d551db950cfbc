// The DDOS volume split and the Watford 62-file split over any image.
#include <cstdint>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    run_on_input({"-ddos2dfs", "disc.dd"}, "disc.dd", data, size);
    run_on_input({"-w62dfs", "disc.ssd"}, "disc.ssd", data, size);
    return 0;
}
