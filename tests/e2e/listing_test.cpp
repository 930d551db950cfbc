// -c and -crc through the built binary.
#include <gtest/gtest.h>

#include "support/image_builder.h"
#include "support/run_vasket.h"

TEST(Listing, EmptyCatalogueGivesHeaderAndTotal)
{
    scratch_dir dir;
    dir.write("e.ssd", image_with({}));
    const outcome r = run_vasket(dir, {"-c", "e.ssd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\nDisk :(no name)\n800 sectors on disk\nbootoption: none\n"
                     "File       Load   Exec  Length Access  startsector\n"
                     "Total 0 bytes\n");
    EXPECT_EQ(r.err, "");
}
