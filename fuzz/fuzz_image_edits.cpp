// Adding, deleting, compacting, resizing and the catalogue edits over any image.
#include <cstdint>
#include <string>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every command below gets these same input bytes: run_on_files writes the file anew and
    // empties the folder afterwards, so no edit sees the result of the one before.
    const std::string image(reinterpret_cast<const char*>(data), size);
    run_on_files({"-min", "x.ssd"}, {{"x.ssd", image}});
    run_on_files({"-d", "x.ssd", "ELITE", "A.B"}, {{"x.ssd", image}});
    run_on_files({"-a", "x.ssd", "GAME"}, {{"x.ssd", image}, {"GAME", "abc"}, {"GAME.inf", "$.GAME 1900 8023 L"}});
    run_on_files({"-max", "x.ssd"}, {{"x.ssd", image}});
    run_on_files({"-lock", "x.ssd", "#.*", "ELITE"}, {{"x.ssd", image}});
    run_on_files({"-ren", "x.ssd", "ELITE", "A.NEW"}, {{"x.ssd", image}});
    // The :2 belongs to the argument alone; the file on disk is x.dsd.
    run_on_files({"-title", "x.dsd:2", "TITLE"}, {{"x.dsd", image}});
    run_on_files({"-d", "x.ssd", "*"}, {{"x.ssd", image}});
    return 0;
}
