// -ddos2dfs through the built binary: one DFS image per DDOS volume.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "support/image_builder.h"
#include "support/run_vasket.h"

namespace {
constexpr std::size_t track = 4608; // 18 sectors of 256

// A DDOS side of `size` bytes; outside the catalogue sectors and the volume table
// every byte differs from its neighbours, so a copy from a wrong offset shows.
std::string ddos_side(std::size_t size)
{
    std::string img(size, '\0');
    for (std::size_t i = 16 * 256 + 256; i < size; ++i)
        img[i] = static_cast<char>((i * 13 + i / 256) & 0xFF);
    return img;
}

// Volume n: its start track in the volume table (byte 4104 + 2n) and its
// catalogue's count byte and sector count (bytes 512n + 261 to 263).
void set_volume(std::string& img, int n, int starttrack, int count, int sectors, int boot = 0)
{
    img.at(4104 + 2 * n) = static_cast<char>(starttrack);
    img.at(512 * n + 261) = static_cast<char>(count);
    img.at(512 * n + 262) = static_cast<char>(boot << 4 | (sectors >> 8 & 3));
    img.at(512 * n + 263) = static_cast<char>(sectors & 0xFF);
}

// Slot k of volume n: its eellddss and start-sector bytes.
void set_start(std::string& img, int n, int k, unsigned eellddss, unsigned start_lo)
{
    img.at(512 * n + 270 + 8 * k) = static_cast<char>(eellddss);
    img.at(512 * n + 271 + 8 * k) = static_cast<char>(start_lo);
}

// Volume n's catalogue as the DFS image must hold it: every slot, used or not,
// with its start sector raised by 2 from the zero bytes the fixture leaves there,
// except the slots given with their expected bytes; and the sector count raised
// by 2 for the catalogue sectors in front (the fixtures stay below 1022).
std::string shifted_catalogue(const std::string& img, int n,
                              const std::vector<std::tuple<int, unsigned, unsigned>>& slots)
{
    std::string cat = img.substr(512 * n, 512);
    const unsigned sectors = (byte_of(cat, 262) & 3u) * 256 + byte_of(cat, 263) + 2;
    cat[262] = static_cast<char>((byte_of(cat, 262) & 0xFCu) | (sectors >> 8));
    cat[263] = static_cast<char>(sectors & 0xFF);
    for (int k = 0; k < 31; ++k) {
        cat[270 + 8 * k] = 0x00;
        cat[271 + 8 * k] = 0x02;
    }
    for (const auto& [k, eellddss, start_lo] : slots) {
        cat[270 + 8 * k] = static_cast<char>(eellddss);
        cat[271 + 8 * k] = static_cast<char>(start_lo);
    }
    return cat;
}
} // namespace

TEST(Ddos2dfs, EachVolumeWithFilesBecomesADfsImage)
{
    scratch_dir dir;
    std::string img = ddos_side(12 * track);
    set_volume(img, 0, 2, 3 * 8, 20, 3); // A: three files, 20 sectors from track 2, boot option 3
    img.at(8) = 'T';                     // a name byte, copied as it stands
    set_start(img, 0, 0, 0x0C, 0x05);    // start sector 5, load address bits set
    set_start(img, 0, 1, 0x01, 0xFF);    // 511: the carry goes into bits 0-1
    set_start(img, 0, 2, 0xF1, 0xFE);    // 510 with exec and length bits set
    set_start(img, 0, 29, 0xFF, 0xFF);   // unused slots are moved up all the same
    set_start(img, 0, 30, 0x03, 0xFF);
    // B is absent; E is in the table but empty.
    set_volume(img, 4, 9, 0, 100);
    set_volume(img, 7, 11, 8, 3); // H: 3 sectors from track 11
    set_start(img, 7, 0, 0x03, 0xFD); // 1021 still fits after the shift
    dir.write("games.dd", img);

    const outcome r = run_vasket(dir, {"-ddos2dfs", "games.dd"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "gamesA.bbc\n Catalogus E is leeg\ngamesH.bbc\n\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"games.dd", "gamesA.bbc", "gamesH.bbc"}));
    const std::string a = dir.read("gamesA.bbc");
    const std::string cat_a = shifted_catalogue(
        img, 0, {{0, 0x0C, 0x07}, {1, 0x02, 0x01}, {2, 0xF2, 0x00}, {29, 0x00, 0x01}, {30, 0x04, 0x01}});
    EXPECT_EQ(a.size(), 512u + 20 * 256);
    EXPECT_TRUE(a.substr(0, 512) == cat_a);
    EXPECT_EQ(byte_of(a, 262), 0x30u); // boot option as it was, the two catalogue sectors counted
    EXPECT_EQ(byte_of(a, 263), 22u);
    EXPECT_TRUE(a.substr(512) == img.substr(2 * track, 20 * 256));
    const std::string h = dir.read("gamesH.bbc");
    EXPECT_TRUE(h == shifted_catalogue(img, 7, {{0, 0x03, 0xFF}}) + img.substr(11 * track, 3 * 256));
    EXPECT_EQ(dir.read("games.dd"), img);
}

TEST(Ddos2dfs, VolumeDataIsTakenFromItsStartTrack)
{
    const struct {
        const char* what;
        int starttrack, sectors;
        std::size_t offset;
    } cases[] = {
        {"400 sectors from track 41", 41, 400, 188928},
        {"no sectors", 3, 0, 3 * track},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        std::string img = ddos_side(291328);
        set_volume(img, 2, c.starttrack, 8, c.sectors);
        dir.write("big", img);

        const outcome r = run_vasket(dir, {"-ddos2dfs", "big"});

        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "bigC.bbc\n\n");
        const std::string out = dir.read("bigC.bbc");
        EXPECT_EQ(out.size(), 512u + 256u * c.sectors);
        EXPECT_TRUE(out == shifted_catalogue(img, 2, {}) + img.substr(c.offset, 256u * c.sectors));
    }
}

TEST(Ddos2dfs, OnlyALowerCaseDdEndingIsRemoved)
{
    const struct {
        const char* image;
        const char* first;
    } cases[] = {
        {"games.dd", "gamesA.bbc"}, {"games.DD", "games.DDA.bbc"}, {"games.img", "games.imgA.bbc"},
        {"games", "gamesA.bbc"},    {"a.dd.dd", "a.ddA.bbc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        scratch_dir dir;
        std::string img = ddos_side(4 * track);
        set_volume(img, 0, 2, 8, 1);
        dir.write(c.image, img);
        const outcome r = run_vasket(dir, {"-ddos2dfs", c.image});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, std::string(c.first) + "\n\n");
        EXPECT_TRUE(dir.exists(c.first));
    }
}

TEST(Ddos2dfs, TheNameIsAskedForWhenMissing)
{
    scratch_dir dir;
    std::string img = ddos_side(4 * track);
    set_volume(img, 1, 2, 8, 1);
    dir.write("disc.dd", img);
    const outcome r = run_vasket(dir, {"-ddos2dfs"}, "disc.dd\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Name of the DD bbc diskimage?discB.bbc\n\n");
    EXPECT_EQ(dir.size("discB.bbc"), 768);
}

TEST(Ddos2dfs, AnImageWithoutAVolumeTableGivesNoVolumes)
{
    scratch_dir dir;
    std::string img(4104, '\0'); // ends just before volume A's table byte
    img[261] = 8;
    img[512 + 261] = 8;
    dir.write("short.dd", img);
    const outcome r = run_vasket(dir, {"-ddos2dfs", "short.dd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\n");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"short.dd"});
}

TEST(Ddos2dfs, AStartSectorThatWouldPassTenBitsSkipsOnlyItsVolume)
{
    scratch_dir dir;
    std::string img = ddos_side(5 * track);
    set_volume(img, 0, 2, 2 * 8, 4);
    set_start(img, 0, 0, 0x00, 0x02);
    set_start(img, 0, 1, 0x03, 0xFE); // 1022 in a used slot
    set_volume(img, 1, 3, 8, 1);
    dir.write("v.dd", img);

    const outcome r = run_vasket(dir, {"-ddos2dfs", "v.dd"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, " Catalogus A not converted: a start sector above 1021 cannot be moved up by 2\nvB.bbc\n\n");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"v.dd", "vB.bbc"}));
}

// Each image declares the sectors it holds: the volume's and the two catalogue
// sectors, within 10 bits; the other bits of byte 262 stay as the volume has them.
TEST(Ddos2dfs, EachImageDeclaresTheVolumesSectorsPlusTheTwoOfItsCatalogue)
{
    const struct {
        int sectors;
        unsigned b262, b263; // expected
    } cases[] = {
        {20, 0xEC, 22},
        {254, 0xED, 0x00}, // the carry goes into bits 0-1 of byte 262
        {1021, 0xEF, 0xFF},
        {1022, 0xEF, 0xFF}, // 1024 does not fit: 1023
        {1023, 0xEF, 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sectors);
        scratch_dir dir;
        std::string img = ddos_side(track + 1023 * 256);
        set_volume(img, 0, 1, 8, c.sectors, 2);
        img[262] = static_cast<char>(byte_of(img, 262) | 0xCC); // bits 2-3 and 6-7 set
        dir.write("s.dd", img);

        const outcome r = run_vasket(dir, {"-ddos2dfs", "s.dd"});

        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "sA.bbc\n\n");
        const std::string out = dir.read("sA.bbc");
        EXPECT_EQ(out.size(), 512u + 256u * c.sectors);
        EXPECT_EQ(byte_of(out, 262), c.b262);
        EXPECT_EQ(byte_of(out, 263), c.b263);
    }
}

// The image of a volume that the DDOS image cuts short is never left cut short.
TEST(Ddos2dfs, AnImageEndingInsideAVolumeLeavesNoImageOfIt)
{
    scratch_dir dir;
    std::string img = ddos_side(2 * track + 1000); // volume A needs 20 sectors from track 2
    set_volume(img, 0, 2, 8, 20);
    set_volume(img, 1, 1, 8, 1); // never reached
    dir.write("t.dd", img);

    const outcome r = run_vasket(dir, {"-ddos2dfs", "t.dd"});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "tA.bbc\nUnexpected end of DDOS diskimage at ddos drive A ");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"t.dd"});
}

TEST(Ddos2dfs, FailuresEndTheRunWithoutTouchingTheImage)
{
    const struct {
        const char* what;
        const char* image;
        std::string out;
    } cases[] = {
        {"image missing", "none.dd", "File none.dd cannot be opened\n\n"},
        {"output cannot be created", "d.dd", "dA.bbc\ndB.bbc\nFile dB.bbc cannot be opened\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        std::string img = ddos_side(4 * track);
        set_volume(img, 0, 2, 8, 1);
        set_volume(img, 1, 2, 8, 1);
        dir.write("d.dd", img);
        dir.make_dir("dB.bbc"); // no file can be created under this name
        const outcome r = run_vasket(dir, {"-ddos2dfs", c.image});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read("d.dd"), img);
    }
}

TEST(Ddos2dfs, AnOutputThatIsTheImageItselfIsRefusedBeforeAnythingIsWritten)
{
    scratch_dir dir;
    std::string img = ddos_side(4 * track);
    set_volume(img, 0, 2, 8, 1);
    set_volume(img, 1, 2, 8, 1);
    dir.write("d.dd", img);
    std::filesystem::create_hard_link(dir.at("d.dd"), dir.at("dB.bbc"));

    const outcome r = run_vasket(dir, {"-ddos2dfs", "d.dd"});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File dB.bbc is the DDOS image itself and is not overwritten\n");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"d.dd", "dB.bbc"}));
    EXPECT_EQ(dir.read("d.dd"), img);
}

TEST(Ddos2dfs, AVolumeStoppedByAFileSizeLimitEndsTheRun)
{
    scratch_dir dir;
    std::string img = ddos_side(8 * track);
    set_volume(img, 0, 2, 8, 20); // 512 + 5120 bytes to write
    set_volume(img, 1, 5, 8, 1);  // never reached
    dir.write("d.dd", img);
    run_options limited;
    limited.file_size_limit = 4096;

    const outcome r = run_vasket_with(dir, {"-ddos2dfs", "d.dd"}, limited);

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "dA.bbc\nFile dA.bbc cannot be written\n");
    EXPECT_FALSE(dir.exists("dB.bbc"));
    EXPECT_EQ(dir.read("d.dd"), img);
}
