// The base name of an image name: the listing, archive files, the -ed folder and
// the outputs of -splitds and -w62dfs are named from it.
#include <gtest/gtest.h>

#include "commands/VASKET.h"

TEST(BaseName, FolderPartStaysWholeAndTheLastComponentIsCut)
{
    const struct {
        const char* image;
        const char* base;
    } cases[] = {
        {"games.ssd", "games"},
        {"a.b.c", "a"},
        {"games", "games"},
        {"dir/games.ssd", "dir/games"},
        {"discs.bbc/games.ssd", "discs.bbc/games"},
        {"../games.ssd", "../games"},
        {".hidden.ssd", ".hidden"},
        {"dir/.hidden", "dir/.hidden"},
        {"dir.x/disc.ssd", "dir.x/disc"},
        {"dir.x/disc", "dir.x/disc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(vasket::base_name(c.image), c.base);
    }
}
