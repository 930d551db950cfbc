// -min through the built binary: the new layout byte for byte, the backup, and
// the refusals that come before the backup is made.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/edit_support.h"
#include "support/image_builder.h"
#include "support/run_vasket.h"

namespace {
// Neither size is a multiple of 256, so each file ends in a partly filled sector: 300 bytes leave
// 212 bytes of padding, 600 leave 168. The different fill letters show up data that lands in the
// wrong place.
const test_file file_a{'$', "A", 0x1900, 0x8023, std::string(300, 'a')}; // 2 sectors
const test_file file_c{'$', "C", 0x0E00, 0x0E00, std::string(600, 'c')};  // 3 sectors
} // namespace

// Checks the whole new image rather than a few fields, so a stray change to the title, boot option
// or unused slots fails too.
TEST(Compact, GapIsClosedAndTheOldImageKeptAsBackup)
{
    // A (sectors 2-3), B (4), C (5-7); B's entry removed as -d would: A moves to
    // slot 1 and slot 2 keeps A's old bytes.
    std::string img = image_with({file_a, {'$', "B", 0, 0, std::string(10, 'b')}, file_c}, "GAMES", 800, 3);
    // Files listed first get the lowest sectors but the highest slots: C is slot 0, B slot 1, A
    // slot 2. Slot n has its name at 8 + 8n and its numbers at 264 + 8n, so both halves of slot 2
    // must be copied over slot 1.
    img.replace(16, 8, img.substr(24, 8));
    img.replace(272, 8, img.substr(280, 8));
    // The count byte holds eight times the number of entries, so 16 means two.
    img[261] = 16;
    scratch_dir dir;
    dir.write("g.ssd", img);

    const outcome r = run_vasket(dir, {"-min", "g.ssd"});

    EXPECT_EQ(r.status, 0);
    // A line is printed for a file that stays where it is as well. C moves from 5 to 4 because A
    // fills sectors 2 and 3.
    EXPECT_EQ(r.out, "startsector   2 >   2\nstartsector   5 >   4\n");
    EXPECT_EQ(r.err, "");
    std::string expected = image_with({file_a, file_c}, "GAMES", 800, 3);
    // Slot 2 lies past the count, but its stale bytes are expected to survive; image_with knows
    // nothing of them, so they are copied in from the old image.
    expected.replace(24, 8, img.substr(24, 8));
    expected.replace(280, 8, img.substr(280, 8));
    EXPECT_EQ(dir.read("g.ssd"), expected);
    EXPECT_EQ(dir.read("g.ssd%"), img);
}

// Files are laid out from the last slot to the first, whatever their old sectors were. LOW goes to
// sectors 2-3, over the old place of HIGH, so the data of HIGH must not be lost before it is
// copied.
TEST(Compact, LastSlotComesFirstAndOnlyTheStartSectorsChange)
{
    std::string img(3072, '\0');
    put_bytes(img, 261, {24, 0x03, 0x20});
    put_raw_entry(img, 0, "HIGH", '$', 0x1900, 0x8023, 256, 0x04, 2);  // load bits 16-17 = 01
    // Start sector 300 is 0x12C: its low byte is 0x2C, and the 1 above it sits in the low two bits
    // of 0x05. The image has only 12 sectors, which does not matter for a file without data.
    put_raw_entry(img, 1, "ZERO", 0xC1, 0, 0, 0, 0x05, 0x2C);         // length 0 at sector 300
    put_raw_entry(img, 2, "LOW", '$', 0, 0, 257, 0x00, 10);            // sectors 10-11, lower slot
    img.replace(512, 256, std::string(256, 'h'));
    // The x bytes fill the rest of LOW's second sector. They are expected in the new image, which
    // shows that whole sectors are copied and not just the 257 bytes of the file.
    img.replace(2560, 512, std::string(257, 'l') + std::string(255, 'x'));
    scratch_dir dir;
    dir.write("o.ssd", img);

    const outcome r = run_vasket(dir, {"-min", "o.ssd"});

    EXPECT_EQ(r.status, 0);
    // ZERO takes no sectors, so HIGH gets the same start sector 4.
    EXPECT_EQ(r.out, "startsector  10 >   2\nstartsector 300 >   4\nstartsector   2 >   4\n");
    std::string expected = img.substr(0, 512);
    put_bytes(expected, 270, {0x04, 4});  // HIGH: sector 4, load bits kept
    put_bytes(expected, 278, {0x04, 4});  // ZERO: sector 4, start bits 8-9 cleared
    put_bytes(expected, 286, {0x00, 2});  // LOW: sector 2
    expected += std::string(257, 'l') + std::string(255, 'x') + std::string(256, 'h');
    EXPECT_EQ(dir.read("o.ssd"), expected);
}

// The new length follows from the files alone: trailing space is dropped, and a last sector that
// was cut after the data is filled up again with zeros.
TEST(Compact, ImageEndsAfterItsLastFileWhateverItsLengthWas)
{
    std::string eighty = image_with({{'$', "A", 0, 0, std::string(1000, 'a')}});
    eighty.resize(204800, '\0');
    std::string cut_after_data = image_with({file_a});
    cut_after_data.resize(512 + 300);
    std::string cut_inside_data = image_with({file_a});
    cut_inside_data.resize(512 + 200);
    // Slot 1 a copy of slot 0: both files over sectors 2-3.
    std::string overlapping = image_with({file_a});
    // Both slots now describe the same data. Compacting gives each its own copy, slot 1 at sector
    // 2 and slot 0 at sector 4, so this image grows by two sectors.
    overlapping.replace(16, 8, overlapping.substr(8, 8));
    overlapping.replace(272, 8, overlapping.substr(264, 8));
    overlapping[261] = 16;
    const std::string sectors_a = std::string(300, 'a') + std::string(212, '\0');
    std::string overlapping_after = overlapping.substr(0, 512) + sectors_a + sectors_a;
    put_bytes(overlapping_after, 270, {0x00, 4});

    const struct {
        const char* what;
        std::string before;
        int status;
        std::string out;
        std::string after;
    } cases[] = {
        {"80 tracks", eighty, 0, "startsector   2 >   2\n", image_with({{'$', "A", 0, 0, std::string(1000, 'a')}})},
        {"cut after the data", cut_after_data, 0, "startsector   2 >   2\n", image_with({file_a})},
        {"cut inside the data", cut_inside_data, 1,
         "startsector   2 >   2\nunexpected end of the diskimage at file $.A      \n\n", cut_inside_data},
        {"two entries over the same sectors", overlapping, 0, "startsector   2 >   2\nstartsector   2 >   4\n",
         overlapping_after},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        dir.write("x.ssd", c.before);

        const outcome r = run_vasket(dir, {"-min", "x.ssd"});

        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read("x.ssd"), c.after);
        // This holds for the failing case too: the backup is there even though the image kept its
        // old contents.
        EXPECT_EQ(dir.read("x.ssd%"), c.before);
    }
}

// With no files there is nothing to move, so even the bytes after the catalogue stay and no backup
// appears. With one file the same tail is cut off.
TEST(Compact, EmptyCatalogueIsLeftAloneAndAnOldBackupIsReplaced)
{
    scratch_dir dir;
    dir.write("e.ssd", image_with({}) + "tail");
    const outcome empty = run_vasket(dir, {"-min", "e.ssd"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(dir.read("e.ssd"), image_with({}) + "tail");
    EXPECT_FALSE(dir.exists("e.ssd%"));

    const std::string img = image_with({file_a}) + "tail";
    dir.write("x.ssd", img);
    dir.write("x.ssd%", "old backup");
    const outcome r = run_vasket(dir, {"-min", "x.ssd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("x.ssd%"), img);
    EXPECT_EQ(dir.read("x.ssd"), image_with({file_a}));
}

TEST(Compact, DamagedCatalogueIsRefusedBeforeTheBackupIsMade)
{
    // A count byte must be a multiple of 8, and 12 is not.
    std::string count12 = image_with({file_a});
    count12[261] = 12;
    // Two entries over the same sectors: the first needs 1022 sectors, so the
    // second would start at 1024, past the 10 bits of a start sector.
    std::string overlapping(512, '\0');
    // The image is a bare catalogue without file data, so the second refusal has to come from the
    // entries alone, before any data is read.
    put_bytes(overlapping, 261, {16, 0x03, 0xFF});
    put_raw_entry(overlapping, 0, "SHORT", '$', 0, 0, 0, 0x00, 2);
    put_raw_entry(overlapping, 1, "LONG", '$', 0, 0, 0xFE00, 0x30, 2); // 0x3FE00 bytes

    const struct {
        const char* what;
        std::string image;
        std::string out;
    } cases[] = {
        {"count byte 12", count12, "bad diskimage (fileno byte)\n"},
        {"start sector 1024", overlapping, "File d.ssd: its files laid end to end do not fit in 1023 sectors\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        dir.write("d.ssd", c.image);
        // An older backup stands here because a refusal that came too late would already have
        // removed or replaced it.
        dir.write("d.ssd%", "old backup");

        const outcome r = run_vasket(dir, {"-min", "d.ssd"});

        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read("d.ssd"), c.image);
        EXPECT_EQ(dir.read("d.ssd%"), "old backup");
    }
}

// The largest start sector that fits in 10 bits. LONG takes sectors 2 to 1022 (2 + 1021 = 1023),
// and SHORT can start at 1023 because it is empty and needs no sector there.
TEST(Compact, LastStartSector1023IsAccepted)
{
    std::string img(512, '\0');
    put_bytes(img, 261, {16, 0x03, 0xFF});
    put_raw_entry(img, 0, "SHORT", '$', 0, 0, 0, 0x00, 2);
    put_raw_entry(img, 1, "LONG", '$', 0, 0, 0xFD00, 0x30, 2); // 0x3FD00 bytes: 1021 sectors
    img += std::string(0x3FD00, 'L');
    scratch_dir dir;
    dir.write("d.ssd", img);

    const outcome r = run_vasket(dir, {"-min", "d.ssd"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "startsector   2 >   2\nstartsector   2 > 1023\n");
    std::string expected = img;
    // Only the start sector of SHORT changes, to 0x3FF: high bits 0x03, low byte 0xFF. LONG
    // already stood at sector 2.
    put_bytes(expected, 270, {0x03, 0xFF});
    EXPECT_EQ(dir.read("d.ssd"), expected);
}

TEST(Compact, FailuresAroundTheBackupKeepTheOldImage)
{
    const std::string img = image_with({{'$', "A", 0, 0, std::string(3000, 'a')}});
    {
        SCOPED_TRACE("old backup cannot be removed");
        scratch_dir dir;
        dir.write("x.ssd", img);
        dir.make_dir("x.ssd%");
        // The file inside keeps the folder from being removed, since even a call that deletes
        // empty folders fails on it.
        dir.write("x.ssd%/keep", "k");
        const outcome r = run_vasket(dir, {"-min", "x.ssd"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "File x.ssd% cannot be removed\n");
        EXPECT_EQ(dir.read("x.ssd"), img);
    }
    {
        SCOPED_TRACE("write error");
        scratch_dir dir;
        dir.write("x.ssd", img);
        const outcome r = run_vasket_with_file_limit(dir, {"-min", "x.ssd"}, 1000);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "startsector   2 >   2\nFile x.ssd cannot be written\n");
        // The backup is made before the new image is written, so a failed write still leaves the
        // old contents whole under this name.
        EXPECT_EQ(dir.read("x.ssd%"), img);
    }
}

// When the backup name is the image itself (a link between the two), making
// the backup would leave the old contents nowhere: refused, nothing changed.
TEST(Compact, ABackupNameThatIsTheImageItselfIsRefused)
{
    const std::string img = image_with({file_a, file_c});
    const struct {
        const char* what;
        bool symbolic;
    } cases[] = {{"the image a link to its backup name", true}, {"two hard links", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        dir.write("g.ssd%", img);
        // A relative symbolic link is resolved from the folder that holds it, so the bare name is
        // enough; a hard link needs the full path of an existing file.
        if (c.symbolic)
            std::filesystem::create_symlink("g.ssd%", dir.at("g.ssd"));
        else
            std::filesystem::create_hard_link(dir.at("g.ssd%"), dir.at("g.ssd"));

        const outcome r = run_vasket(dir, {"-min", "g.ssd"});

        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "File g.ssd% is the diskimage itself and cannot be its backup\n");
        EXPECT_EQ(dir.read("g.ssd%"), img);
        EXPECT_EQ(dir.read("g.ssd"), img);
        // The image must still be the same kind of name: a symbolic link must not have been
        // replaced by a plain file.
        EXPECT_EQ(std::filesystem::is_symlink(dir.at("g.ssd")), c.symbolic);
    }
}

// The backup is the old image's own file under a second name, made before the
// new image takes the image's name; where the file system refuses links it is
// a copy. Either way the image is never missing or cut short.
TEST(Compact, TheBackupIsTheOldFileAndTheNewImageReplacesTheName)
{
    std::string img = image_with({file_a, {'$', "B", 0, 0, std::string(10, 'b')}, file_c});
    img.replace(16, 8, img.substr(24, 8));
    img.replace(272, 8, img.substr(280, 8));
    img[261] = 16;
    scratch_dir dir;
    dir.write("g.ssd", img);
    // A third name for the old file keeps it reachable after the run, so the test can tell whether
    // the backup is that very file or a copy, and whether its bytes were touched.
    std::filesystem::create_hard_link(dir.at("g.ssd"), dir.at("other-name"));

    const outcome r = run_vasket(dir, {"-min", "g.ssd"});

    EXPECT_EQ(r.status, 0);
    // The exact list also shows that no temporary file is left behind.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"g.ssd", "g.ssd%", "other-name"}));
    EXPECT_TRUE(std::filesystem::equivalent(dir.at("g.ssd%"), dir.at("other-name")));
    EXPECT_EQ(dir.read("other-name"), img); // the old file was never written
    EXPECT_EQ(dir.read("g.ssd").substr(0, 8), img.substr(0, 8));
    // Two catalogue sectors, then two for A and three for C; the sector of B is gone.
    EXPECT_EQ(dir.size("g.ssd"), 512 + 5 * 256);
}
