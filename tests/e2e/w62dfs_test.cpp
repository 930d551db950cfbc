// -w62dfs through the built binary: base.w2 from the second catalogue, the image
// renamed base.w1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_vasket.h"

namespace {
// An image whose bytes differ from offset to offset; byte 773 is the second
// catalogue's count byte.
std::string w62_image(std::size_t size, int second_count)
{
    std::string img(size, '\0');
    // The step of 11 gives 256 different bytes within a sector, and i / 256 shifts the next sector
    // by one: sector 0 starts with 3, sector 1 with 4, sector 2 with 5. A copy that is a sector or
    // a few bytes off therefore compares unequal.
    for (std::size_t i = 0; i < size; ++i)
        img[i] = static_cast<char>((i * 11 + i / 256 + 3) & 0xFF);
    // 773 is 512 + 261, and the byte holds eight times the number of files: 5 * 8 for five files,
    // 0 for none. It is set after the pattern, which would leave 61 there.
    if (size > 773)
        img[773] = static_cast<char>(second_count);
    return img;
}
} // namespace

TEST(W62dfs, SecondCatalogueStartsTheSecondImage)
{
    scratch_dir dir;
    const std::string img = w62_image(204800, 5 * 8);
    dir.write("games.ssd", img);
    // An old games.w2 does not stop the run: the new second image replaces it, whereas a foreign
    // base.w1 is refused in a later test.
    dir.write("games.w2", "old second");

    const outcome r = run_vasket(dir, {"-w62dfs", "games.ssd"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"games.w1", "games.w2"}));
    EXPECT_TRUE(dir.read("games.w1") == img);
    const std::string second = dir.read("games.w2");
    EXPECT_EQ(second.size(), 204800u);
    // Bytes 512 to 1023 go to the front, then everything from 512 on follows unchanged. The second
    // catalogue so stands twice, and 512 + 204288 bytes give the full length, with all file data
    // at its old offset.
    EXPECT_TRUE(second == img.substr(512, 512) + img.substr(512));
}

TEST(W62dfs, AnEmptySecondCatalogueOnlyRenamesTheImage)
{
    scratch_dir dir;
    // The image is long enough for both catalogues, so the zero count byte alone keeps games.w2
    // from being written.
    const std::string img = w62_image(2048, 0);
    dir.write("games.ssd", img);
    const outcome r = run_vasket(dir, {"-w62dfs", "games.ssd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"games.w1"});
    EXPECT_EQ(dir.read("games.w1"), img);
}

TEST(W62dfs, OutputsAreNamedFromTheBaseName)
{
    // The base ends at the first dot of the last path part: a.b.c gives a, while the dot in dir.x
    // is left alone. The list in files is the whole folder afterwards, with dir.x itself as an
    // entry.
    const struct {
        const char* image;
        std::string base;
        std::vector<std::string> files;
    } cases[] = {
        {"disc", "disc", {"disc.w1", "disc.w2"}},
        {"dir.x/disc.ssd", "dir.x/disc", {"dir.x", "dir.x/disc.w1", "dir.x/disc.w2"}},
        {"a.b.c", "a", {"a.w1", "a.w2"}},
        {"x.w1", "x", {"x.w1", "x.w2"}}, // already called base.w1: renamed onto itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        scratch_dir dir;
        if (std::string(c.image).starts_with("dir.x/"))
            dir.make_dir("dir.x");
        // 1024 bytes is the shortest image accepted, just the two catalogues, so the expected
        // second image is the second catalogue twice.
        const std::string img = w62_image(1024, 8);
        dir.write(c.image, img);
        const outcome r = run_vasket(dir, {"-w62dfs", c.image});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.files(), c.files);
        EXPECT_EQ(dir.read(c.base + ".w1"), img);
        EXPECT_TRUE(dir.read(c.base + ".w2") == img.substr(512) + img.substr(512));
    }
}

TEST(W62dfs, FailuresLeaveTheImageAsItWas)
{
    // Empty args make the tool ask for its option, and input answers that; the w.ssd typed behind
    // the option is not taken as the image name. 1023 bytes is one short of the two catalogues.
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        std::string out;
        std::string image;
    } cases[] = {
        {"no name", {"-w62dfs"}, "", "Diskimage name missing\n", w62_image(2048, 8)},
        {"no name after a typed option", {}, "-w62dfs w.ssd\n", "Which option?Diskimage name missing\n",
         w62_image(2048, 8)},
        {"image missing", {"-w62dfs", "none.ssd"}, "", "Failed to open watford 62 file image\n", w62_image(2048, 8)},
        {"shorter than both catalogues", {"-w62dfs", "w.ssd"}, "",
         "Watford 62 file image w.ssd is shorter than 1024 bytes\n", w62_image(1023, 8)},
        {"empty image", {"-w62dfs", "w.ssd"}, "", "Watford 62 file image w.ssd is shorter than 1024 bytes\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        dir.write("w.ssd", c.image);
        const outcome r = run_vasket(dir, c.args, c.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.files(), std::vector<std::string>{"w.ssd"});
        EXPECT_EQ(dir.read("w.ssd"), c.image);
    }
}

TEST(W62dfs, AnImageCalledBaseW2IsNotOverwrittenByItsSecondImage)
{
    scratch_dir dir;
    // The base of x.w2 is x, so the second image would go to x.w2 as well. Count byte 8 means one
    // file, hence a second image is due and the run must stop before writing.
    const std::string img = w62_image(4096, 8);
    dir.write("x.w2", img);
    outcome r = run_vasket(dir, {"-w62dfs", "x.w2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File x.w2 is the watford 62 file image itself and is not overwritten\n");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"x.w2"});
    EXPECT_EQ(dir.read("x.w2"), img);

    // With an empty second catalogue nothing is written, and the rename is harmless.
    const std::string empty_second = w62_image(4096, 0);
    dir.write("x.w2", empty_second);
    r = run_vasket(dir, {"-w62dfs", "x.w2"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.files(), std::vector<std::string>{"x.w1"});
    EXPECT_EQ(dir.read("x.w1"), empty_second);
}

// base.w1 is the image's new name: another file of that name, whatever it is, is
// never replaced, and nothing is written. The image must open first.
TEST(W62dfs, AnotherFileCalledBaseW1IsNeverReplaced)
{
    const struct {
        const char* what;
        const char* image;
        std::string out;
    } cases[] = {
        {"a file", "g.ssd", "File g.w1 already exists and is not overwritten\n"},
        {"a folder", "g.ssd", "File g.w1 already exists and is not overwritten\n"},
        {"a link to nowhere", "g.ssd", "File g.w1 already exists and is not overwritten\n"},
        {"a file, and no image", "none.ssd", "Failed to open watford 62 file image\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        const std::string img = w62_image(2048, 8);
        dir.write("g.ssd", img);
        std::vector<std::string> files{"g.ssd", "g.w1"};
        if (std::string(c.what) == "a folder") {
            dir.make_dir("g.w1");
            dir.write("g.w1/inside", "i");
            files.push_back("g.w1/inside");
        } else if (std::string(c.what) == "a link to nowhere") {
            // The link's target does not exist, so a check that follows links, as
            // std::filesystem::exists does, finds nothing here. The refusal needs a look at the
            // link itself, which a rename would replace.
            std::filesystem::create_symlink("nowhere", dir.at("g.w1"));
        } else {
            dir.write("g.w1", "first of another image");
        }

        const outcome r = run_vasket(dir, {"-w62dfs", c.image});

        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.files(), files);
        EXPECT_EQ(dir.read("g.ssd"), img);
        if (std::string(c.what) != "a folder" && std::string(c.what) != "a link to nowhere") {
            EXPECT_EQ(dir.read("g.w1"), "first of another image");
        }
    }
}

TEST(W62dfs, AFailedRenameIsReportedAndTheImageKeepsItsName)
{
    scratch_dir dir;
    const std::string img = w62_image(2048, 0); // no second image: only the rename is left to do
    dir.write("g.ssd", img);
    run_options unprivileged;
    unprivileged.unprivileged = true; // as root, the run is another user, for whom the folder is read-only

    const outcome r = run_vasket_with(dir, {"-w62dfs", "g.ssd"}, unprivileged);

    // Renaming needs write permission on the folder, not on g.ssd, so the failure depends on a
    // user who lacks it. GTEST_SKIP leaves the test before the checks below.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the tool as another user";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Watford 62 file image g.ssd cannot be renamed to g.w1\n");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"g.ssd"});
    EXPECT_EQ(dir.read("g.ssd"), img);
}

TEST(W62dfs, ASecondImageThatCannotBeCreatedIsReported)
{
    scratch_dir dir;
    const std::string img = w62_image(2048, 8);
    dir.write("g.ssd", img);
    // A folder cannot be opened for writing, so the second image fails at the open. The image
    // keeps its name because the rename comes only after the second image.
    dir.make_dir("g.w2");
    const outcome r = run_vasket(dir, {"-w62dfs", "g.ssd"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File g.w2 cannot be opened\n\n");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"g.ssd", "g.w2"}));
    EXPECT_EQ(dir.read("g.ssd"), img);
}

TEST(W62dfs, ASecondImageStoppedByAFileSizeLimitLeavesTheImageUnrenamed)
{
    scratch_dir dir;
    const std::string img = w62_image(8192, 8);
    dir.write("g.ssd", img);
    run_options limited;
    // The second image would be 8192 bytes long like the first, so g.w2 can be opened but its
    // writing stops partway.
    limited.file_size_limit = 4096;

    const outcome r = run_vasket_with(dir, {"-w62dfs", "g.ssd"}, limited);

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File g.w2 cannot be written\n");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"g.ssd"}); // no second image cut short
    EXPECT_EQ(dir.read("g.ssd"), img);
}
