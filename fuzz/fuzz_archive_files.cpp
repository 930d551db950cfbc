// The archive-file commands over any info file: -icrc, -y, -x and -a. The host
// names that -y and -x make from the info file must stay in the folder.
#include <cstdint>
#include <string>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string info(reinterpret_cast<const char*>(data), size);
    const std::vector<std::pair<std::string, std::string>> files{{"GAME", "abc"}, {"GAME.inf", info}};
    run_on_files({"-icrc", "GAME"}, files);
    run_on_files({"-y", "GAME"}, files);
    run_on_files({"-x", "GAME"}, files);
    run_on_files({"-x", "GAME"}, {{"GAME", "abc"}, {"GAME.inf", info}, {"__CATALOG__", info}});
    run_on_files({"-xcrc"}, {{"__CATALOG__", info}});
    run_on_files({"-a", "new.ssd", "GAME"}, files);
    return 0;
}
