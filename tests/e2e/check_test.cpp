// -check and -json through the built binary: runs over several images, a
// double-sided image side by side, damaged images and names with bytes above
// 127; the JSON read back by a strict reader and held against the listings.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/image_builder.h"
#include "support/json_reader.h"
#include "support/run_vasket.h"

namespace {
constexpr std::size_t track = 2560; // 10 sectors of 256

// Bytes that differ from offset to offset and from file to file.
std::string pattern(std::size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 13 + i / 253 + seed * 37 + 5) & 0xFF);
    return s;
}


// Sets slot n's start sector (below 256).
void set_start(std::string& image, int n, int sector)
{
    image[static_cast<std::size_t>(264 + 8 * n + 7)] = static_cast<char>(sector);
}

// What a listing of -c or -crc says, read back by its columns.
struct listed_file {
    std::string name, load, exec, length, access, start, crc;
};
struct listing {
    std::string title, sectors, boot;
    std::vector<listed_file> files;
};

std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

listing read_listing(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    listing l;
    EXPECT_GE(lines.size(), 5u);
    EXPECT_EQ(lines.at(1).substr(0, 6), "Disk :");
    l.title = lines.at(1).substr(6);
    l.sectors = lines.at(2).substr(0, lines.at(2).find(' '));
    l.boot = lines.at(3).substr(std::string("bootoption: ").size());
    // After the name: " %6lX %6lX %6lX", " Locked" or 7 blanks, "   %4d", and for
    // -crc "       CRC= %04X".
    for (std::size_t i = 5; i < lines.size() && !lines[i].empty(); ++i) {
        const std::string& line = lines[i];
        const bool crc = line.size() >= 51 && line.substr(line.size() - 16, 12) == "       CRC= ";
        const std::size_t tail = line.size() - (crc ? 51 : 35);
        l.files.push_back({trimmed(line.substr(0, tail)), trimmed(line.substr(tail + 1, 6)),
                           trimmed(line.substr(tail + 8, 6)), trimmed(line.substr(tail + 15, 6)),
                           trimmed(line.substr(tail + 21, 7)), trimmed(line.substr(tail + 28, 7)),
                           crc ? line.substr(line.size() - 4) : ""});
    }
    return l;
}

const std::map<std::string, long> boot_numbers = {
    {"none", 0}, {"*LOAD !BOOT", 1}, {"*RUN !BOOT", 2}, {"*EXEC !BOOT", 3}};

// One image's object held against the listing of the same image, field by field;
// with `crcs` false the listing is of -c and no CRC is compared.
void expect_agrees(const json_value& image, const listing& l, bool crcs = true)
{
    EXPECT_EQ(image.at("title").string(), l.title == "(no name)" ? "" : l.title);
    EXPECT_EQ(image.at("sectors").number(), std::stol(l.sectors));
    EXPECT_EQ(image.at("boot_option").number(), boot_numbers.at(l.boot));
    const json_value& files = image.at("files");
    ASSERT_EQ(files.size(), l.files.size());
    for (std::size_t n = 0; n < l.files.size(); ++n) {
        SCOPED_TRACE(l.files[n].name);
        const json_value& f = files.at(n);
        EXPECT_EQ(f.at("name").string(), l.files[n].name);
        EXPECT_EQ(f.at("load").string(), l.files[n].load);
        EXPECT_EQ(f.at("exec").string(), l.files[n].exec);
        EXPECT_EQ(f.at("length").number(), std::stol(l.files[n].length, nullptr, 16));
        EXPECT_EQ(f.at("locked").boolean, l.files[n].access == "Locked");
        EXPECT_EQ(f.at("start_sector").number(), std::stol(l.files[n].start));
        if (crcs) {
            EXPECT_EQ(f.at("crc").string(), l.files[n].crc);
        }
    }
}

listing listed(const scratch_dir& dir, const std::string& option, const std::string& image)
{
    const outcome r = run_vasket(dir, {option, image});
    EXPECT_EQ(r.status, 0) << r.out;
    return read_listing(r.out);
}

// The problems of an object, as -check's lines of that image would give them.
std::string problem_lines(const json_value& image)
{
    std::string lines;
    const json_value& problems = image.at("problems");
    for (std::size_t n = 0; n < problems.size(); ++n)
        lines += image.at("name").string() + ": " + problems.at(n).string() + "\n";
    return problems.size() == 0 ? image.at("name").string() + ": sound\n" : lines;
}

// A at sector 2 (3 sectors, slot 2), B moved from 5 to 3, a moved from 6 to 2:
// damaged, but every byte of every file is on the image, so -crc lists it.
std::string damaged_image()
{
    std::string img = image_with(
        {{'$', "A", 0x1900, 0x1900, pattern(600, 1)}, {'$', "B", 0, 0, "bbb"}, {'$', "a", 0x2000, 0, "x"}}, "DAMAGED");
    set_start(img, 1, 3);
    set_start(img, 0, 2);
    return img;
}

const std::string damaged_lines = "damaged.ssd: file $.B (slot 1) starts at sector 3, above $.a (slot 0) at sector 2: "
                                  "the entries are out of order\n"
                                  "damaged.ssd: file $.A (slot 2) has the same name as $.a (slot 0)\n"
                                  "damaged.ssd: file $.A (slot 2) overlaps $.a (slot 0) in sectors 2 to 2\n"
                                  "damaged.ssd: file $.A (slot 2) overlaps $.B (slot 1) in sectors 3 to 3\n";
} // namespace

TEST(Check, EveryImageIsReportedWhateverTheEarlierOnesGave)
{
    scratch_dir dir;
    dir.write("good.ssd", image_with({{'$', "ELITE", 0x1900, 0x8023, pattern(3000, 2)}}, "GOOD"));
    dir.write("damaged.ssd", damaged_image());
    dir.write("short.ssd", std::string(100, 'x'));
    // Side 1 ends inside its only file: 2 tracks of side 0, then one of side 1.
    std::string side1 = image_with({{'$', "LONG", 0, 0, pattern(4000, 3)}});
    dir.write("d.dsd", interleave(image_with({}, "ZERO"), side1).substr(0, 3 * track));
    // A table of zero bytes: image 3 is formatted (read-only), and the file holds none of it.
    dir.write("beeb.mmb", std::string(8192, '\0'));
    // The process's own memory file refuses every read at its start, as a failing disc would.
    const std::vector<std::string> names = {"good.ssd", "missing.ssd", "/proc/self/mem", "damaged.ssd", "short.ssd",
                                            "d.dsd",    "beeb.mmb:3",  "good.ssd:2"};
    std::map<std::string, std::string> before;
    for (const std::string& f : dir.files())
        before[f] = dir.read(f);

    std::vector<std::string> args = {"-check"};
    args.insert(args.end(), names.begin(), names.end());
    const outcome r = run_vasket(dir, args);

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "good.ssd: sound\n"
                     "missing.ssd: cannot be opened\n"
                     "/proc/self/mem: cannot be read\n" +
                         damaged_lines +
                         "short.ssd: shorter than 512 bytes (100 bytes): no catalogue\n"
                         "d.dsd:0: sound\n"
                         "d.dsd:2: file $.LONG (slot 0) runs past the end of the image: it needs 4512 bytes, "
                         "the image holds 2560\n"
                         "beeb.mmb:3: shorter than 512 bytes (0 bytes): no catalogue\n"
                         "good.ssd:2: File good.ssd is not a double-sided image: no side can be chosen\n");
    EXPECT_EQ(r.err, "");
    std::map<std::string, std::string> after;
    for (const std::string& f : dir.files())
        after[f] = dir.read(f);
    EXPECT_EQ(after, before);

    const outcome sound = run_vasket(dir, {"-check", "good.ssd", "d.dsd:0"});
    EXPECT_EQ(sound.status, 0);
    EXPECT_EQ(sound.out, "good.ssd: sound\nd.dsd:0: sound\n");
    // A name that is refused is a problem, when all else is sound too.
    for (const char* option : {"-check", "-json"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(run_vasket(dir, {option, "good.ssd", "good.ssd:2", "d.dsd:0"}).status, 1);
    }
}

TEST(Check, ImagesAtTheirLimitsAreSoundAndCountsPastASidesRoomAreNot)
{
    scratch_dir dir;
    // 31 files, the most a catalogue holds.
    std::vector<test_file> files;
    for (int i = 0; i < 31; ++i)
        files.push_back({'$', "F" + std::to_string(i), 0, 0, pattern(300, static_cast<unsigned>(i))});
    dir.write("full.ssd", image_with(files, "FULL"));
    // A full image of 800 sectors whose last file, of no length, starts at its sector count.
    std::string at_end = image_with({{'$', "BIG", 0, 0, pattern(798 * 256, 1)}, {'$', "EMPTY", 0, 0, ""}}, "END");
    at_end[264 + 7] = static_cast<char>(800 & 0xFF);
    at_end[264 + 6] = static_cast<char>((at_end[264 + 6] & 0xFC) | (800 >> 8));
    at_end.resize(800 * 256, '\0');
    dir.write("end.ssd", at_end);
    // Catalogues that declare 1023 sectors on a side of 800 and in an MMB image.
    dir.write("d.dsd", interleave(image_with({}, "", 800), image_with({}, "", 1023)));
    std::string beeb(8192, '\0');
    for (int i = 0; i < 511; ++i)
        beeb[16 * (i + 1) + 15] = '\xF0';
    beeb[16 + 15] = '\x0F';
    beeb += image_with({}, "", 1023);
    dir.write("beeb.mmb", beeb);

    const outcome r = run_vasket(dir, {"-check", "full.ssd", "end.ssd", "d.dsd", "beeb.mmb"});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "full.ssd: sound\n"
                     "end.ssd: sound\n"
                     "d.dsd:0: sound\n"
                     "d.dsd:2: sector count 1023 is more than the 800 sectors this kind of image holds\n"
                     "beeb.mmb:0: sector count 1023 is more than the 800 sectors this kind of image holds\n");
    EXPECT_EQ(run_vasket(dir, {"-check", "full.ssd", "end.ssd"}).status, 0);
}

// Names that differ only after a zero byte are different names, and every byte is shown.
TEST(Check, EveryByteOfANameIsShown)
{
    scratch_dir dir;
    dir.write("z.ssd", image_with({{'$', std::string("A\0B", 3), 0, 0, "1"},
                                   {'$', std::string("A\0C", 3), 0, 0, "2"},
                                   {'$', std::string("AB\0\0\0\0\0", 7), 0, 0, "3"}}));

    const outcome check = run_vasket(dir, {"-check", "z.ssd"});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, "z.ssd: file $.AB\\x00\\x00\\x00\\x00\\x00 (slot 0) has bytes outside printable ASCII in its name\n"
                         "z.ssd: file $.A\\x00C (slot 1) has bytes outside printable ASCII in its name\n"
                         "z.ssd: file $.A\\x00B (slot 2) has bytes outside printable ASCII in its name\n");

    const json_value all = parse_json(run_vasket(dir, {"-json", "z.ssd"}).out, true);
    ASSERT_EQ(all.size(), 1u);
    const json_value& files = all.at(0).at("files");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files.at(0).at("name").string(), std::string("$.AB\0\0\0\0\0", 9));
    EXPECT_EQ(files.at(1).at("name").string(), std::string("$.A\0C", 5));
    EXPECT_EQ(files.at(2).at("name").string(), std::string("$.A\0B", 5));
}

TEST(Check, NamesThatDifferOnlyInLetterCaseAreTheSameNameForEveryLetter)
{
    // Each pair holds other letters, so that every letter A-Z is compared in
    // both cases; the upper-case name of pair k is files[2k], in slot 9 - 2k.
    const std::vector<std::string> upper{"ABCDEFG", "HIJKLMN", "OPQRSTU", "VWXYZ", "ZAP"};
    std::vector<test_file> files;
    for (const std::string& u : upper) {
        std::string l = u;
        for (char& c : l)
            c = static_cast<char>(c - 'A' + 'a');
        files.push_back({'$', u, 0, 0, "u"});
        files.push_back({'$', l, 0, 0, "l"});
    }
    scratch_dir dir;
    dir.write("x.ssd", image_with(files));

    const outcome r = run_vasket(dir, {"-check", "x.ssd"});

    std::string expected;
    for (int k = 4; k >= 0; --k)
        expected += "x.ssd: file $." + files[2 * static_cast<std::size_t>(k)].name + " (slot " +
                    std::to_string(9 - 2 * k) + ") has the same name as $." +
                    files[2 * static_cast<std::size_t>(k) + 1].name + " (slot " + std::to_string(8 - 2 * k) + ")\n";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expected);
}

TEST(Check, ThousandsOfImagesInOneRun)
{
    // More names than a process may hold open files at once.
    scratch_dir dir;
    dir.write("a.ssd", image_with({{'$', "A", 0, 0, "a"}}));
    std::vector<std::string> args = {"-check"};
    std::string expected;
    for (int i = 0; i < 1500; ++i) {
        args.push_back("a.ssd");
        expected += "a.ssd: sound\n";
    }
    const outcome r = run_vasket(dir, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
}

TEST(Check, WithoutAnImageNameTheRunEndsInOneLine)
{
    scratch_dir dir;
    for (const char* option : {"-check", "-json"}) {
        SCOPED_TRACE(option);
        const outcome r = run_vasket(dir, {option});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "No image list given\n");
        EXPECT_EQ(r.err, "");
        // Typed at the prompt, the option word has no list either; nothing more is asked.
        const outcome typed = run_vasket(dir, {}, std::string(option) + "\n");
        EXPECT_EQ(typed.status, 1);
        EXPECT_EQ(typed.out, "Which option?No image list given\n");
    }
}

TEST(Json, AnArrayWithAnObjectPerImageAlsoForOneThatCannotBeOpened)
{
    scratch_dir dir;
    dir.write("e.ssd", image_with({}, "EMPTY"));
    const outcome r = run_vasket(dir, {"-json", "e.ssd", "missing.ssd"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "[\n"
              "{\"name\": \"e.ssd\", \"file\": \"e.ssd\", \"side\": null, \"number\": null, \"title\": \"EMPTY\", "
              "\"boot_option\": 0, \"sectors\": 800,\n"
              " \"files\": [],\n"
              " \"problems\": []},\n"
              "{\"name\": \"missing.ssd\", \"file\": \"missing.ssd\", \"side\": null, \"number\": null, "
              "\"title\": null, \"boot_option\": null, \"sectors\": null,\n"
              " \"files\": [],\n"
              " \"problems\": [\"cannot be opened\"]}\n"
              "]\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(run_vasket(dir, {"-json", "e.ssd"}).status, 0);
}

TEST(Json, ReadBackItAgreesWithTheListingOfEachImage)
{
    scratch_dir dir;
    dir.write("g.ssd", image_with({{'$', "ELITE", 0x31900, 0x38023, pattern(3000, 1), true},
                                   {'B', "DATA", 0x3000, 0, "data"},
                                   {'$', "EMPTY", 0, 0, ""}},
                                  "GAMES DISC", 800, 3));
    // Files past track 0 on both sides; the sides are listed from their own images.
    const std::string side0 = image_with(
        {{'$', "S0A", 0x1900, 0x1900, pattern(4000, 2)}, {'$', "S0B", 0, 0, pattern(6000, 3)}}, "SIDE ZERO", 800, 1);
    const std::string side1 =
        image_with({{'$', "S1A", 0x0E00, 0x0E03, pattern(9000, 4)}, {'A', "S1B", 0x2000, 0x2000, pattern(300, 5)}},
                   "SIDE ONE", 800, 2);
    dir.write("side0.ssd", side0);
    dir.write("side1.ssd", side1);
    dir.write("d.dsd", interleave(side0, side1));
    dir.write("damaged.ssd", damaged_image());
    // A title with a quote, a backslash and a byte above 127; names with such bytes.
    dir.write("names.ssd",
              image_with({{'$', "CAF\xE9", 0, 0, "1"}, {'\x7E', "\xC0\xFF", 0, 0, "2"}, {'$', "Q\"B\\", 0, 0, "3"}},
                         "T\"\\\xE9\x80"));
    // An MMB file with two formatted images, 0 and 2: the table (entry of image i at
    // 16 (i + 1), its status in byte 15), image i at 8192 + 204800 i; cut after image 2.
    std::string beeb(8192, '\0');
    for (int i = 0; i < 511; ++i)
        beeb[16 * (i + 1) + 15] = '\xF0';
    beeb[16 + 15] = beeb[48 + 15] = '\x0F';
    beeb += dir.read("g.ssd");
    beeb.resize(8192 + 2 * 204800, '\0');
    beeb += side1;
    dir.write("beeb.mmb", beeb);

    const std::vector<std::string> images = {"g.ssd", "d.dsd", "damaged.ssd", "names.ssd", "beeb.mmb"};
    std::vector<std::string> args = {"-json"};
    args.insert(args.end(), images.begin(), images.end());
    const outcome r = run_vasket(dir, args);
    EXPECT_EQ(r.status, 1); // damaged.ssd and names.ssd have problems
    EXPECT_EQ(r.err, "");

    const json_value all = parse_json(r.out, true);
    ASSERT_EQ(all.size(), 7u);
    const struct {
        const char* name;
        const char* listed_as;
        long side;
        long number = -1;
    } expected[] = {{"g.ssd", "g.ssd", -1},
                    {"d.dsd:0", "side0.ssd", 0},
                    {"d.dsd:2", "side1.ssd", 1},
                    {"damaged.ssd", "damaged.ssd", -1},
                    {"names.ssd", "names.ssd", -1},
                    {"beeb.mmb:0", "g.ssd", -1, 0},
                    {"beeb.mmb:2", "side1.ssd", -1, 2}};
    std::string problems;
    for (std::size_t i = 0; i < 7; ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(e.name);
        const json_value& image = all.at(i);
        EXPECT_EQ(image.at("name").string(), e.name);
        EXPECT_EQ(image.at("file").string(), std::string(e.name).substr(0, std::string(e.name).find(':')));
        if (e.side < 0) {
            EXPECT_TRUE(image.at("side").is_null());
        } else {
            EXPECT_EQ(image.at("side").number(), e.side);
        }
        if (e.number < 0) {
            EXPECT_TRUE(image.at("number").is_null());
        } else {
            EXPECT_EQ(image.at("number").number(), e.number);
        }
        expect_agrees(image, listed(dir, "-crc", e.listed_as));
        problems += problem_lines(image);
    }
    // The problems are those -check reports.
    args[0] = "-check";
    EXPECT_EQ(problems, run_vasket(dir, args).out);
    EXPECT_EQ(all.at(4).at("title").string(), "T\"\\\xE9\x80");
    EXPECT_EQ(problem_lines(all.at(4)),
              "names.ssd: file ~.\\xC0\\xFF (slot 1) has bytes outside printable ASCII in its name\n"
              "names.ssd: file $.CAF\\xE9 (slot 2) has bytes outside printable ASCII in its name\n");
}

TEST(Json, AFileTheImageCutsShortHasNoCrcAndTheRestIsStillGiven)
{
    scratch_dir dir;
    std::string img = image_with({{'$', "LOW", 0x1900, 0, "abc"}, {'$', "HIGH", 0, 0, pattern(1000, 6)}}, "CUT");
    img.resize(768 + 500); // HIGH, at sector 3, needs 1768 bytes
    dir.write("cut.ssd", img);

    const outcome r = run_vasket(dir, {"-json", "cut.ssd"});
    EXPECT_EQ(r.status, 1);
    const json_value all = parse_json(r.out, true);
    ASSERT_EQ(all.size(), 1u);
    expect_agrees(all.at(0), listed(dir, "-c", "cut.ssd"), false);
    EXPECT_TRUE(all.at(0).at("files").at(0).at("crc").is_null());
    EXPECT_EQ(all.at(0).at("files").at(1).at("crc").string(), "9DD6");
    EXPECT_EQ(
        problem_lines(all.at(0)),
        "cut.ssd: file $.HIGH (slot 0) runs past the end of the image: it needs 1768 bytes, the image holds 1268\n");
    EXPECT_EQ(run_vasket(dir, {"-crc", "cut.ssd"}).status, 1);
}

TEST(Check, AnMmbFileWithoutImagesAndAnEmptyNameEachGetALine)
{
    scratch_dir dir;
    // A table of unformatted entries (status 0xF0 in byte 15 of each) and nothing after it.
    std::string blank(8192, '\0');
    for (int i = 0; i < 511; ++i)
        blank[16 * (i + 1) + 15] = '\xF0';
    dir.write("blank.mmb", blank);

    const outcome check = run_vasket(dir, {"-check", "blank.mmb", ""});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, "blank.mmb: holds no formatted image\n: cannot be opened\n");

    const outcome json = run_vasket(dir, {"-json", "blank.mmb"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, "[]\n");
    EXPECT_EQ(parse_json(json.out, true).size(), 0u);
}
