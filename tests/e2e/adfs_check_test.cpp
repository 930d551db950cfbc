// -check and -json of ADFS images through the built binary: a sound image, a
// table of damaged ones with their lines, and the JSON of a tree.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/adfs_builder.h"
#include "support/run_vasket.h"

namespace {
// $ at 2-6; BASIC (a directory) at 7-11, ELITE at 12-14, ZAP at 15, BASIC's PROG
// at 16; one free run from 17 to 639.
adfs_test_disc small_disc()
{
    adfs_test_disc disc;
    disc.title = "Check";
    // Sizes fix the layout the tests below spell out: 600 bytes take three 256-byte sectors, a
    // directory five, and PROG follows everything that lies directly in $. Changing a length or
    // the order here moves the sector numbers in the expected lines.
    disc.root = {adfs_dir("BASIC", {adfs_file("PROG", 0x1900, 0x8023, "abc")}, "Basic"),
                 adfs_file("ELITE", 0xFFFF1900, 0xFFFF8023, std::string(600, 'e'), "LWR"),
                 adfs_file("ZAP", 0, 0, "123456789")};
    return disc;
}

// Stores the low 24 bits of value, lowest byte first, as the map and the directory entries hold
// sector numbers: 700 is 0x2BC and becomes BC 02 00. The caller keeps at + 2 inside the image.
void set3(std::string& img, std::size_t at, long value)
{
    img[at] = static_cast<char>(value & 0xFF);
    img[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    img[at + 2] = static_cast<char>((value >> 16) & 0xFF);
}

// Two upper-case digits with a leading zero, the form in which the check bytes are reported; bits
// above the low eight are dropped.
std::string hex2(unsigned v)
{
    const char* digits = "0123456789ABCDEF";
    return {digits[(v >> 4) & 15], digits[v & 15]};
}
} // namespace

TEST(AdfsCheck, DamagedImagesEachGetTheirLines)
{
    const std::string sound = adfs_image(small_disc());
    struct damage {
        const char* what;
        std::string image;
        std::vector<std::string> lines;
    };
    std::vector<damage> cases;
    // Every change works on a fresh copy of the sound image, so damages never add up, and the
    // lines given are the whole output expected, in order.
    const auto add = [&](const char* what, const std::function<void(std::string&)>& change,
                         std::vector<std::string> lines) {
        std::string img = sound;
        change(img);
        cases.push_back({what, img, std::move(lines)});
    };

    add("sound", [](std::string&) {}, {"sound"});
    // Byte 255 holds sector 0's check byte. Flipping its lowest bit leaves the summed bytes alone,
    // so the stored value differs from the sum by that bit.
    add("check byte of sector 0", [](std::string& img) { img[255] = static_cast<char>(img[255] ^ 1); },
        {"free-space map: sector 0's check byte is " + hex2(adfs_test_check_byte(sound, 0) ^ 1) +
         ", the sum gives " + hex2(adfs_test_check_byte(sound, 0))});
    add("runs overlapping each other and a file",
        [](std::string& img) {
            set3(img, 3, 14);          // run 1 from sector 14 ...
            set3(img, 256 + 3, 5);     // ... for 5 sectors: ELITE's last, ZAP, PROG and two free
            // The count byte is three times the number of runs, so 6 makes the second run count.
            // Without the new check bytes after it, a check byte line would join the overlaps.
            img[256 + 254] = 6;
            adfs_fix_map_checks(img);
        },
        {"free run 1 (sectors 14 to 18) overlaps free run 0 in sectors 17 to 18",
         "free run 1 (sectors 14 to 18) overlaps file $.ELITE in sectors 14 to 14",
         "free run 1 (sectors 14 to 18) overlaps file $.ZAP in sectors 15 to 15",
         "free run 1 (sectors 14 to 18) overlaps file $.BASIC.PROG in sectors 16 to 16"});
    add("run past the disc",
        [](std::string& img) {
            // Run 0 keeps its start at 17, so 700 sectors end at 17 + 700 - 1 = 716.
            set3(img, 256, 700);
            adfs_fix_map_checks(img);
        },
        {"free run 0 (sectors 17 to 716) runs past the disc's 640 sectors"});
    add("count byte", [](std::string& img) { img[256 + 254] = 4, adfs_fix_map_checks(img); },
        {"free-space map: free-run count byte 4 is not a multiple of 3"});
    // The mark follows the sequence number in byte 0, so offset 1 is its first letter.
    add("no Hugo in a subdirectory", [](std::string& img) { img[adfs_sector(7) + 1] = 'h'; },
        {"directory $.BASIC at sector 7 has no Hugo marks"});
    add("parent pointer", [](std::string& img) { set3(img, adfs_sector(7) + 0x4D6, 9); },
        {"directory $.BASIC at sector 7 has parent sector 9, not 2"});
    // Only the first of the two copies changes; the one at 0x4FA stays 0, hence 01 and 00.
    add("sequence numbers", [](std::string& img) { img[adfs_sector(2)] = 1; },
        {"directory $ at sector 2 is broken: its sequence numbers differ (01 and 00)"});
    add("entries out of order",
        [](std::string& img) {
            // ELITE and ZAP change places.
            const std::string elite = img.substr(adfs_entry(2, 1), 26);
            img.replace(adfs_entry(2, 1), 26, img.substr(adfs_entry(2, 2), 26));
            img.replace(adfs_entry(2, 2), 26, elite);
        },
        {"file $.ELITE comes after $.ZAP: the entries are out of order"});
    // The length's low bytes become 01 02, which is 0x0201 or 513 bytes, three sectors from 639.
    // The end is 639 * 256 + 513 = 164097. The overlap with the free run is reported only up to
    // sector 639, where that run ends.
    add("a file past the disc and the image",
        [](std::string& img) { set3(img, adfs_entry(2, 2) + 22, 639); img[adfs_entry(2, 2) + 18] = 0x01, img[adfs_entry(2, 2) + 19] = 0x02; },
        {"file $.ZAP needs sectors 639 to 641, past the disc's 640 sectors",
         "file $.ZAP runs past the end of the image: it needs 164097 bytes, the image holds 163840",
         "free run 0 (sectors 17 to 639) overlaps file $.ZAP in sectors 639 to 639"});
    add("directories and files past the disc",
        [](std::string& img) {
            // Offset 252 holds the disc's size in sectors. The image keeps its full length, so
            // nothing is said to run past its end.
            set3(img, 252, 10);
            adfs_fix_map_checks(img);
        },
        {"directory $.BASIC needs sectors 7 to 11, past the disc's 10 sectors",
         "file $.ELITE needs sectors 12 to 14, past the disc's 10 sectors",
         "file $.ZAP needs sectors 15 to 15, past the disc's 10 sectors",
         "file $.BASIC.PROG needs sectors 16 to 16, past the disc's 10 sectors",
         "free run 0 (sectors 17 to 639) runs past the disc's 10 sectors"});
    add("files overlapping", [](std::string& img) { set3(img, adfs_entry(2, 2) + 22, 13); },
        {"file $.ZAP (sectors 13 to 13) overlaps file $.ELITE in sectors 13 to 13"});
    // The top bit of the fourth name byte marks an entry as a directory, and the start sector now
    // points back at $. The walk has to notice this, or it would go down for ever.
    add("a loop of directories", [](std::string& img) { set3(img, adfs_entry(7, 0) + 22, 2), img[adfs_entry(7, 0) + 3] = static_cast<char>(img[adfs_entry(7, 0) + 3] | 0x80); },
        {"directory $.BASIC.PROG at sector 2 is $ again: a loop of directories"});
    // Sector 6 is the last of $, so this spoils the closing mark at 0x4FB while the one at the
    // start stays whole. Without a root nothing else is reported.
    add("no root", [](std::string& img) { img[adfs_sector(6) + 0xFB] = 'X'; },
        {"no root directory: no Hugo marks at sector 2"});
    // Nine sectors are 2304 bytes and cut BASIC after its second sector. PROG gets no line, since
    // the directory that names it cannot be read.
    add("cut short", [](std::string& img) { img.resize(adfs_sector(9)); },
        {"free-space map: the disc has 640 sectors, the image holds 9",
         "file $.ELITE runs past the end of the image: it needs 3672 bytes, the image holds 2304",
         "file $.ZAP runs past the end of the image: it needs 3849 bytes, the image holds 2304",
         "directory $.BASIC at sector 7 lies past the end of the image"});
    // The map fills two sectors, 512 bytes, so 300 are too few to read even that.
    add("shorter than the map", [](std::string& img) { img.resize(300); },
        {"shorter than the free-space map (300 bytes): no ADFS disc"});

    scratch_dir dir;
    for (const damage& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("t.adf", c.image);
        const outcome r = run_vasket(dir, {"-check", "t.adf"});
        std::string expected;
        for (const std::string& line : c.lines)
            expected += "t.adf: " + line + "\n";
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.status, c.lines == std::vector<std::string>{"sound"} ? 0 : 1);
        EXPECT_EQ(r.err, "");
        // Checking must leave the image as it was, however damaged.
        EXPECT_EQ(dir.read("t.adf"), c.image);
    }
}

TEST(AdfsJson, TheTreesFilesWithFullNamesAccessLettersAndCrcsOnSMAndLDiscs)
{
    const struct { const char* name; long sectors; bool interleaved; } discs[] = {
        {"t.ads", 640, false}, {"t.adm", 1280, false}, {"t.adl", 2560, true}};
    for (const auto& d : discs) {
        SCOPED_TRACE(d.name);
        scratch_dir dir;
        // The tree uses sectors 0 to 16 on each size, so the free count is always the size less
        // 17. The L image is built in logical order and then interleaved, yet must report the same
        // start sectors.
        const std::string logical = adfs_image({d.sectors, 3, "Check", small_disc().root});
        dir.write(d.name, d.interleaved ? adfs_l_file(logical) : logical);
        const outcome r = run_vasket(dir, {"-json", d.name});
        EXPECT_EQ(r.status, 0);
        // Files of $ come before those of BASIC, and the directory itself has no entry. 31C3 is
        // the well-known CRC-16/XMODEM check value for the digits 1 to 9.
        EXPECT_EQ(r.out,
                  "[\n"
                  "{\"name\": \"" + std::string(d.name) + "\", \"file\": \"" + d.name +
                      "\", \"side\": null, \"number\": null, \"title\": \"Check\", \"boot_option\": 3, \"sectors\": " +
                      std::to_string(d.sectors) + ", \"free_sectors\": " + std::to_string(d.sectors - 17) + ",\n"
                  " \"files\": [\n"
                  "  {\"name\": \"$.ELITE\", \"load\": \"FFFF1900\", \"exec\": \"FFFF8023\", \"length\": 600, "
                  "\"start_sector\": 12, \"locked\": true, \"access\": \"LWR\", \"crc\": \"" +
                      test_crc(std::string(600, 'e')) + "\"},\n"
                  "  {\"name\": \"$.ZAP\", \"load\": \"0\", \"exec\": \"0\", \"length\": 9, \"start_sector\": 15, "
                  "\"locked\": false, \"access\": \"WR\", \"crc\": \"31C3\"},\n"
                  "  {\"name\": \"$.BASIC.PROG\", \"load\": \"1900\", \"exec\": \"8023\", \"length\": 3, "
                  "\"start_sector\": 16, \"locked\": false, \"access\": \"WR\", \"crc\": \"9DD6\"}\n"
                  " ],\n"
                  " \"problems\": []}\n"
                  "]\n");
    }
}

TEST(AdfsJson, AFileWithoutAccessLettersHasThemEmpty)
{
    adfs_test_disc disc;
    // Lower-case rw must count neither as access letters nor as a lock. The bytes are those of
    // PROG above, so the CRC is 9DD6 again.
    disc.root = {adfs_file("OPEN", 0, 0, "abc", "rw")};
    scratch_dir dir;
    dir.write("t.adf", adfs_image(disc));
    const outcome r = run_vasket(dir, {"-json", "t.adf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"locked\": false, \"access\": \"\", \"crc\": \"9DD6\"}"), std::string::npos) << r.out;
}
