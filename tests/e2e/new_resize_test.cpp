// -new, -40, -80 and -max through the built binary.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "e2e/edit_support.h"
#include "support/image_builder.h"
#include "support/run_vasket.h"

namespace {
// 512 zero bytes with boot option 3 and 800 sectors: bytes 262-263 = 0x33 0x20.
std::string empty_800()
{
    std::string img(512, '\0');
    // The low two bits of byte 262 are the high bits of the sector count and byte 263 is the rest:
    // 0x320 = 800. Bits 4-5 of byte 262 hold the boot option.
    put_bytes(img, 262, {0x33, 0x20});
    return img;
}
} // namespace

TEST(NewImage, ReplacesAnyFileWithTheEmptyCatalogue)
{
    scratch_dir dir;
    // Longer than the 512 bytes of the new image, so writing over the start without cutting the
    // file would leave a tail of x.
    dir.write("x.ssd", std::string(3000, 'x'));

    const outcome r = run_vasket(dir, {"-new", "x.ssd"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.read("x.ssd"), empty_800());
}

TEST(NewImage, NameThatCannotBeCreatedIsReported)
{
    scratch_dir dir;
    dir.make_dir("taken");
    // Two different causes share one message: a parent directory that does not exist, and a name
    // already borne by a directory.
    const struct {
        std::string name;
    } cases[] = {{"no-such-dir/x.ssd"}, {"taken"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const outcome r = run_vasket(dir, {"-new", c.name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "File " + c.name + " cannot be opened\n\n");
    }
    EXPECT_EQ(dir.files(), std::vector<std::string>{"taken"});
}

TEST(NewImage, WriteErrorIsReportedWithStatus1)
{
    scratch_dir dir;
    // The limit lies below the 512 bytes of an empty catalogue, so the file can be created but not
    // completed.
    const outcome r = run_vasket_with_file_limit(dir, {"-new", "x.ssd"}, 100);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File x.ssd cannot be written\n");
}

TEST(Resize, GrowsWithZerosAndRecordsTheSectorCount)
{
    std::string with_file = image_with({{'$', "GAME", 0x1900, 0x8023, "abc"}}); // boot option 0
    with_file.resize(204800, '\0');
    std::string odd_bits(512, '\0');
    odd_bits[262] = '\xDC'; // boot option 1 with bits 2-3 and 6-7 set

    struct {
        const char* what;
        std::string before;
        const char* option;
        std::size_t length;
        // A sector has 256 bytes, so 102400 bytes are 400 sectors, 0x190: 0x90 goes to byte 263
        // and the 1 joins boot option 3 as 0x31. -max stops at 1023 sectors, 0x3FF, the most that
        // ten bits can count. 0xDC keeps only its boot option bits, 0x10, and gains the 3 of
        // 0x320, giving 0x13.
        unsigned b262, b263;
    } cases[] = {
        {"-40 on a new image keeps boot option 3", empty_800(), "-40", 102400, 0x31, 0x90},
        {"-max on 80 tracks", with_file, "-max", 261888, 0x03, 0xFF},
        {"-80 on an empty file", "", "-80", 204800, 0x03, 0x20},
        {"-80 clears the other bits of byte 262", odd_bits, "-80", 204800, 0x13, 0x20},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        dir.write("x.ssd", c.before);

        const outcome r = run_vasket(dir, {c.option, "x.ssd"});

        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        // Starting from the old bytes also checks that the stored file and the rest of the
        // catalogue survive the growth.
        std::string expected = c.before;
        expected.resize(c.length, '\0');
        expected[262] = static_cast<char>(c.b262);
        expected[263] = static_cast<char>(c.b263);
        EXPECT_EQ(dir.read("x.ssd"), expected);
    }
}

TEST(Resize, NeverShrinksNorRewritesTheCount)
{
    std::string img(204800, '\0');
    // The count of 291 disagrees on purpose with the length of 800 sectors, so recording a new
    // count would be noticed.
    put_bytes(img, 262, {0x21, 0x23}); // 0x123 sectors, boot option 2
    // A mark in the last byte, which cutting the image would lose even if zeros were added again.
    img[204799] = 'z';
    for (const char* option : {"-40", "-80"}) {
        SCOPED_TRACE(option);
        scratch_dir dir;
        dir.write("x.ssd", img);
        const outcome r = run_vasket(dir, {option, "x.ssd"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.read("x.ssd"), img);
    }
}

TEST(Resize, WriteErrorLeavesTheSectorCountAsItWas)
{
    scratch_dir dir;
    dir.write("x.ssd", empty_800());

    // 50000 bytes is more than the catalogue but less than the 102400 that -40 asks for, so
    // growing fails midway. Recording 400 sectors before the growth had succeeded would show in
    // the first 512 bytes.
    const outcome r = run_vasket_with_file_limit(dir, {"-40", "x.ssd"}, 50000);

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File x.ssd cannot be written\n");
    const std::string after = dir.read("x.ssd");
    ASSERT_GE(after.size(), 512u);
    EXPECT_EQ(after.substr(0, 512), empty_800());
}

TEST(Resize, ImageThatCannotBeUpdatedIsReported)
{
    scratch_dir dir;
    dir.write("x.ssd", empty_800());
    // Reading stays allowed, so it is opening the image for update that has to fail.
    chmod(dir.at("x.ssd").c_str(), 0444);
    run_options unprivileged;
    unprivileged.unprivileged = true; // as root, permissions bind only another user

    const outcome r = run_vasket_with(dir, {"-80", "x.ssd"}, unprivileged);

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File x.ssd cannot be opened\n\n");
    EXPECT_EQ(dir.read("x.ssd"), empty_800());
}
