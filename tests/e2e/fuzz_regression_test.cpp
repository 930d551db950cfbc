// Inputs that once made a command crash or hang; each must now end normally
// and leave the files it was given as they were.
#include <gtest/gtest.h>

#include "support/run_vasket.h"

namespace {
struct finding {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
    int status;
    std::string out;
};
} // namespace

TEST(FuzzRegression, FoundInputsEndNormallyAndLoseNothing)
{
    // An info file whose DFS name holds zero bytes: the host name made from it
    // named another file, and the search for a free temporary name never ended.
    const std::string zero_name_info("$.EL\0\0\0,, FF802FF1900 FF8023 Locked CRC=9FD'", 44);
    const finding cases[] = {
        {"-y, zero bytes in the DFS name", {"-y", "GAME"}, {{"GAME", "abc"}, {"GAME.inf", zero_name_info}}, 1,
         "File GAME cannot be renamed to EL, skipping file GAME\n"},
        {"-x, zero bytes in the DFS name", {"-x", "GAME"}, {{"GAME", "abc"}, {"GAME.inf", zero_name_info}}, 1,
         "File GAME cannot be renamed to $.EL, skipping file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        for (const auto& [name, bytes] : c.files)
            dir.write(name, bytes);
        const outcome r = run_vasket(dir, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        for (const auto& [name, bytes] : c.files)
            EXPECT_EQ(dir.read(name), bytes) << name;
        EXPECT_EQ(dir.files().size(), c.files.size());
    }
}
