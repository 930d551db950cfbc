// -title, -opt, -lock, -unlock and -ren through the built binary, on a .ssd and on
// both sides of a .dsd: the catalogue bytes each one changes, typed from the
// layout, and every other byte of the file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/edit_support.h"
#include "support/image_builder.h"
#include "support/run_vasket.h"

namespace {

// Lowest on the disc first, so the slots run backwards: $.Elite2 is slot 0,
// B.DATA slot 1, A.ELITE slot 2, $.ELITE slot 3, $.!BOOT slot 4. $.ELITE ends in
// the second track, so that a side's later tracks are part of every image.
const std::vector<test_file> files = {
    {'$', "!BOOT", 0, 0, "*RUN ELITE\r"},
    {'$', "ELITE", 0x1900, 0x8023, std::string(3000, 'e')},
    {'A', "ELITE", 0x3000, 0x3000, "a"},
    {'B', "DATA", 0, 0, "b", true},
    {'$', "Elite2", 0xFF1900, 0xFF8023, "2"},
};
// Offset 15 + 8n: the directory byte of slot n.
constexpr std::size_t dir_byte(int slot)
{
    // Slot n's entry begins at 8 + 8n with seven name bytes, so its eighth byte is the directory:
    // slot 0 gives 15, slot 3 gives 39. Bit 7 of that byte is the lock flag, the lower bits the
    // directory letter.
    return 15 + 8 * static_cast<std::size_t>(slot);
}

// Built from `files`, so it must stay below it: namespace-scope objects of one source file are
// initialised in the order they are defined. The old title fills all 12 characters, so a shorter
// new title that left old text behind would show. 800 sectors and boot option 1 make byte 262
// 0x13.
const std::string disc = image_with(files, "OLD TITLE 12", 800, 1);
// The side that a command on the other side must leave alone.
const std::string other_side = image_with({{'$', "OTHER", 0, 0, std::string(2600, 'o')}}, "SIDE TWO", 400, 2);


// The image names a command is tried on: the .ssd, and each side of a .dsd
// (side 0 without a selector, :0; side 1 as drive 2 or 1).
const struct target {
    // The image argument as typed, selector included. The host file behind it is d.ssd or d.dsd.
    const char* name;
    // Chooses in file_for which half of the pair holds the image under test.
    int side; // -1: the .ssd
} targets[] = {{"d.ssd", -1}, {"d.dsd", 0}, {"d.dsd:0", 0}, {"d.dsd:2", 1}, {"d.dsd:1", 1}};

// Called with the image before and again with the image after the command. The other half of a
// .dsd is `other_side` both times, so comparing whole files also proves that the unselected side
// kept its bytes.
std::string file_for(const target& t, const std::string& side_image)
{
    if (t.side < 0)
        return side_image;
    return t.side == 0 ? interleave(side_image, other_side) : interleave(other_side, side_image);
}

// Runs `word IMAGE args...` on every target whose side holds `before`, and
// expects the status, the output and `after` in that side's place.
void expect_on_every_side(const std::string& word, const std::vector<std::string>& args, const std::string& before,
                          const std::string& after, int status, const std::string& out)
{
    // One `out` has to fit all five targets, so only messages that don't contain the image name
    // can be tested through here. Each target gets a new directory and starts from `before`,
    // whatever the previous run wrote.
    for (const target& t : targets) {
        SCOPED_TRACE(t.name);
        scratch_dir dir;
        // The selector belongs to the argument, not to the host file: d.dsd:2 is written and read
        // back as d.dsd.
        const std::string file = t.side < 0 ? "d.ssd" : "d.dsd";
        dir.write(file, file_for(t, before));
        std::vector<std::string> argv{word, t.name};
        argv.insert(argv.end(), args.begin(), args.end());

        const outcome r = run_vasket(dir, argv);

        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(r.err, "");
        // Compares the whole file, so a changed length or a stray byte far from the catalogue
        // fails as well.
        EXPECT_EQ(dir.read(file), file_for(t, after));
        // The image must be the only file left, so a command that leaves a temporary or backup
        // copy beside it fails.
        EXPECT_EQ(dir.files(), std::vector<std::string>{file});
    }
}

// $.ZAP in slot 0, $.zap in slot 1, $.LEVEL01 in slot 2: names that differ only
// in letter case, and one whose first 7 characters a longer name holds.
const std::string cased = image_with({{'$', "LEVEL01", 0, 0, "l"}, {'$', "zap", 0, 0, "z"}, {'$', "ZAP", 0, 0, "Z"}});

// The start of what -c prints, up to the boot option line. An empty title is listed as "(no
// name)", so the empty-title case needs that text here and not a blank.
std::string listing_head(const std::string& title, int sectors, const char* boot)
{
    return "\nDisk :" + (title.empty() ? std::string("(no name)") : title) + "\n" + std::to_string(sectors) +
           " sectors on disk\nbootoption: " + boot + "\n";
}

} // namespace

TEST(Title, IsStoredInBothHalvesWithZeroBytesAfterIt)
{
    // The lengths 0, 1, 8, 11 and 12 cover both sides of the split: 8 just fills the first half
    // and leaves the second all zero, 12 fills both.
    for (const std::string title : {"", "X", "EIGHTCHR", "ELEVEN CHAR", "TWELVE CHARS"}) {
        SCOPED_TRACE(title);
        std::string after = disc; // characters 1-8 at bytes 0-7, 9-12 at 256-259
        // Character 8 (the ninth) goes to 256 and character 11 to 259. For "X", byte 0 is the
        // letter and the other eleven title bytes become zero.
        for (std::size_t i = 0; i < 12; ++i)
            after.at(i < 8 ? i : 256 + i - 8) = i < title.size() ? title[i] : '\0';
        expect_on_every_side("-title", {title}, disc, after, 0, "");

        scratch_dir dir;
        dir.write("d.ssd", disc);
        // An assertion, since a listing after a failed -title would say nothing. It ends the whole
        // test, so later titles are not tried either.
        ASSERT_EQ(run_vasket(dir, {"-title", "d.ssd", title}).status, 0);
        const outcome listed = run_vasket(dir, {"-c", "d.ssd"});
        // Only the head is compared, because the listing goes on after it. If the output is
        // shorter, substr returns what there is and the comparison fails.
        EXPECT_EQ(listed.out.substr(0, listing_head(title, 800, "*LOAD !BOOT").size()),
                  listing_head(title, 800, "*LOAD !BOOT"));
    }
}

TEST(Title, ALongerTextIsRefusedNotCut)
{
    // Thirteen characters, one more than fits. The image is expected unchanged, so the first
    // twelve must not have been written either.
    expect_on_every_side("-title", {"THIRTEEN CHAR"}, disc, disc, 1,
                         "Title THIRTEEN CHAR is longer than 12 characters\n");
}

TEST(Title, OnlyPrintableAsciiIsTaken)
{
    // A line end would break the listing; a UTF-8 character is two bytes of a
    // 12-byte field. The first byte that is not blank to ~ is named.
    const struct {
        std::string title;
        const char* byte;
    } cases[] = {
        {"A\nB", "0A"}, {"\tTAB", "09"}, {"DEL\x7F", "7F"}, {"\xC3\x84" "B", "C3"}, {"ALL\x80", "80"}, {"\xFF", "FF"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "C3"}, // 7 characters, 14 bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte);
        expect_on_every_side("-title", {c.title}, disc, disc, 1,
                             "Title holds byte " + std::string(c.byte) +
                                 ": a title takes printable ASCII only (blank to ~)\n");
    }
    std::string after = disc; // blank and ~, the ends of the range, are taken
    after.replace(0, 8, " ~ !\"#$%");
    after.replace(256, 4, std::string("&'\0\0", 4));
    expect_on_every_side("-title", {" ~ !\"#$%&'"}, disc, after, 0, "");
}

TEST(BootOption, Byte262IsWrittenAsTheSizeCommandsWriteIt)
{
    // Bits 4-5 the option, bits 0-1 (the sector count's bits 8-9; 800 sectors: 3)
    // kept, the other bits 0, whatever another tool left in them.
    const struct {
        unsigned before;
        const char* n;
        unsigned after;
    } cases[] = {
        {0x13, "0", 0x03}, {0x03, "1", 0x13}, {0x33, "2", 0x23}, {0x03, "3", 0x33},
        {0xCF, "3", 0x33}, {0xFF, "0", 0x03}, {0xDE, "2", 0x22}, {0xF3, "2", 0x23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        std::string before = disc;
        before[262] = static_cast<char>(c.before);
        std::string after = disc;
        after[262] = static_cast<char>(c.after);
        expect_on_every_side("-opt", {c.n}, before, after, 0, "");
    }

    // The listing and the index read the option that was set.
    scratch_dir dir;
    std::string before = disc;
    before[262] = static_cast<char>(0xF3);
    dir.write("d.ssd", before);
    ASSERT_EQ(run_vasket(dir, {"-opt", "d.ssd", "2"}).status, 0);
    EXPECT_EQ(run_vasket(dir, {"-c", "d.ssd"}).out.substr(0, listing_head("OLD TITLE 12", 800, "*RUN !BOOT").size()),
              listing_head("OLD TITLE 12", 800, "*RUN !BOOT"));
    EXPECT_NE(run_vasket(dir, {"-json", "d.ssd"}).out.find("\"boot_option\": 2"), std::string::npos);
}

TEST(BootOption, AnythingButZeroToThreeIsRefused)
{
    // "01" and "1 " would pass a lenient number parser, so the argument has to be exactly one
    // digit. The empty text is refused too, and leaves two blanks in the message.
    for (const char* n : {"4", "-1", "01", "", "x", "1 "}) {
        SCOPED_TRACE(n);
        expect_on_every_side("-opt", {n}, disc, disc, 1, "Boot option " + std::string(n) + " is not 0, 1, 2 or 3\n");
    }
}

TEST(Lock, SetsAndClearsBitSevenOfTheDirectoryByteInAnyDirectory)
{
    // Locking adds 0x80 to the directory byte: 'A' 0x41 becomes 0xC1, '$' 0x24 becomes 0xA4.
    // Unlocking takes it off: 'B' 0xC2 becomes 0x42. A bare name means directory $, so e* reaches
    // $.Elite2 and $.ELITE but not A.ELITE, while #.* takes every directory. Patterns ignore
    // letter case, and a file matched by two arguments is reported once.
    const struct {
        const char* word;
        std::vector<std::string> list;
        std::vector<std::pair<int, unsigned>> changed; // slot, directory byte
        std::string out;
    } cases[] = {
        {"-lock", {"A.ELITE", "!BOOT"}, {{2, 0xC1}, {4, 0xA4}}, "File A.ELITE locked\nFile $.!BOOT locked\n"},
        {"-lock", {"B.DATA"}, {}, "File B.DATA locked\n"}, // locked already: nothing to write
        {"-unlock", {"B.DATA"}, {{1, 0x42}}, "File B.DATA unlocked\n"},
        {"-unlock", {"ELITE"}, {}, "File $.ELITE unlocked\n"},
        {"-lock", {"#.ELITE"}, {{2, 0xC1}, {3, 0xA4}}, "File A.ELITE locked\nFile $.ELITE locked\n"},
        {"-lock", {"e*", "ELITE"}, {{0, 0xA4}, {3, 0xA4}}, "File $.Elite2 locked\nFile $.ELITE locked\n"},
        {"-unlock",
         {"#.*"},
         {{1, 0x42}},
         "File $.Elite2 unlocked\nFile B.DATA unlocked\nFile A.ELITE unlocked\nFile $.ELITE unlocked\n"
         "File $.!BOOT unlocked\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word + testing::PrintToString(c.list));
        std::string after = disc;
        for (const auto& [slot, byte] : c.changed)
            after[dir_byte(slot)] = static_cast<char>(byte);
        // Status 0 also where `changed` is empty: asking for a state the file already has is a
        // success, with the same message as a real change.
        expect_on_every_side(c.word, c.list, disc, after, 0, c.out);
    }
}

TEST(Lock, NamesThatMatchNothingAreReportedAndTheRestIsDone)
{
    std::string after = disc;
    after[dir_byte(3)] = static_cast<char>(0xA4);
    // A pattern is shown whole, and a name too long for the DFS is refused.
    expect_on_every_side("-lock", {"NONE", "ELITE", "Z.*", "elit", "ELITE###", "ELITE2XY"}, disc, after, 1,
                         "File $.ELITE locked\n"
                         "No file $.NONE on the diskimage\n"
                         "No file Z.* on the diskimage\n"
                         "No file $.elit on the diskimage\n"
                         "No file $.ELITE### on the diskimage\n"
                         "Name $.ELITE2XY is not a DFS name: it has more than 7 characters\n");
}

TEST(Lock, ANameFindsItsFileAsTheDfsFindsIt)
{
    // The letter case given first, else the first file that differs only in
    // letter case; a name longer than 7 characters is refused, never cut.
    const struct {
        const char* word;
        std::string name;
        int slot; // the slot whose flag changes; -1: none
        std::string out;
        int status;
    } cases[] = {
        {"-lock", "zap", 1, "File $.zap locked\n", 0},
        {"-lock", "ZAP", 0, "File $.ZAP locked\n", 0},
        {"-lock", "Zap", 0, "File $.ZAP locked\n", 0},
        {"-lock", "level01", 2, "File $.LEVEL01 locked\n", 0},
        {"-lock", "LEVEL01X", -1, "Name $.LEVEL01X is not a DFS name: it has more than 7 characters\n", 1},
        {"-unlock", "$.LEVEL01XY", -1, "Name $.LEVEL01XY is not a DFS name: it has more than 7 characters\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word + (" " + c.name));
        std::string after = cased;
        if (c.slot >= 0)
            after[dir_byte(c.slot)] = static_cast<char>(0xA4);
        expect_on_every_side(c.word, {c.name}, cased, after, c.status, c.out);
    }
}

TEST(Lock, ANameGivenTwiceNamesItsFileBothTimes)
{
    // ELITE and $.ELITE are the same name. All three arguments count as found, so there is no "No
    // file" line and the status stays 0, but the file is reported once.
    std::string after = disc;
    after[dir_byte(3)] = static_cast<char>(0xA4);
    expect_on_every_side("-lock", {"ELITE", "ELITE", "$.ELITE"}, disc, after, 0, "File $.ELITE locked\n");
}

// A rename of `before` that writes the slot's 7 name bytes and directory byte.
struct rename_case {
    std::vector<std::string> args;
    int slot;
    std::string name7;
    unsigned directory;
    std::string out;
};

void expect_renames(const std::string& before, const std::vector<rename_case>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::string after = before;
        after.replace(8 + 8 * static_cast<std::size_t>(c.slot), 7, c.name7);
        after[dir_byte(c.slot)] = static_cast<char>(c.directory);
        expect_on_every_side("-ren", c.args, before, after, 0, c.out);
    }
}

TEST(Rename, WritesTheNameAndDirectoryAndKeepsTheRestOfTheEntry)
{
    expect_renames(disc, {
        {{"ELITE", "A.GAME"}, 3, "GAME   ", 0x41, "File $.ELITE renamed to A.GAME\n"},
        {{"ELITE", "elite"}, 3, "elite  ", 0x24, "File $.ELITE renamed to $.elite\n"}, // its own name
        {{"A.ELITE", "$.LONGNAM"}, 2, "LONGNAM", 0x24, "File A.ELITE renamed to $.LONGNAM\n"},
        {{"Elite2", "z.!x~"}, 0, "!x~    ", 0x7A, "File $.Elite2 renamed to z.!x~\n"},
        {{"!BOOT", "B.BOOT"}, 4, "BOOT   ", 0x42, "File $.!BOOT renamed to B.BOOT\n"},
    });
}

TEST(Rename, OldIsFoundAsTheDfsFindsIt)
{
    expect_renames(cased, {
        {{"zap", "B.X"}, 1, "X      ", 0x42, "File $.zap renamed to B.X\n"},
        {{"Zap", "B.X"}, 0, "X      ", 0x42, "File $.ZAP renamed to B.X\n"},
        {{"level01", "NEW"}, 2, "NEW    ", 0x24, "File $.LEVEL01 renamed to $.NEW\n"},
    });
    // Cut to 7 characters, LEVEL01X would be the name of another file.
    expect_on_every_side("-ren", {"LEVEL01X", "NEW"}, cased, cased, 1,
                         "Name $.LEVEL01X is not a DFS name: it has more than 7 characters\n");
}

TEST(Rename, EveryLetterAToZIsTheSameLetterInEitherCase)
{
    const std::vector<std::string> upper{"ABCDEFG", "HIJKLMN", "OPQRSTU", "VWXYZ", "ZAP"};
    for (const bool image_upper : {true, false}) {
        std::vector<test_file> files{{'$', "OTHER", 0, 0, "o"}};
        std::vector<std::string> given;
        for (const std::string& u : upper) {
            std::string l = u;
            for (char& ch : l)
                ch = static_cast<char>(ch - 'A' + 'a');
            files.push_back({'$', image_upper ? u : l, 0, 0, "x"});
            given.push_back(image_upper ? l : u);
        }
        const std::string img = image_with(files);
        for (std::size_t i = 0; i < given.size(); ++i) {
            SCOPED_TRACE(given[i]);
            const std::string on_image = files[i + 1].name;
            expect_on_every_side("-ren", {"OTHER", given[i]}, img, img, 1,
                                 "Name $." + given[i] + " is taken by $." + on_image + " on the diskimage\n");
        }
    }
}

TEST(Rename, IsRefusedForATakenNameABadNameALockedFileAndNoFile)
{
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"ELITE", "a.elite"}, "Name a.elite is taken by A.ELITE on the diskimage\n"},
        {{"ELITE", "$.ELITE2"}, "Name $.ELITE2 is taken by $.Elite2 on the diskimage\n"},
        {{"Elite2", "!boot"}, "Name $.!boot is taken by $.!BOOT on the diskimage\n"},
        {{"B.DATA", "B.FREE"}, "File B.DATA is locked\n"},
        {{"elit", "GAME"}, "No file $.elit on the diskimage\n"},
        {{"ELITE2XY", "GAME"}, "Name $.ELITE2XY is not a DFS name: it has more than 7 characters\n"},
        {{"E*", "GAME"}, "No file $.E* on the diskimage\n"}, // OLD is never a pattern
        {{"ELITE", ""}, "Name $. is not a DFS name: it is empty\n"},
        {{"ELITE", "C."}, "Name C. is not a DFS name: it is empty\n"},
        {{"ELITE", "TOOLONGX"}, "Name $.TOOLONGX is not a DFS name: it has more than 7 characters\n"},
        {{"ELITE", "A B"}, "Name $.A B is not a DFS name: it holds a blank\n"},
        {{"ELITE", "A\x01"}, "Name $.A\x01 is not a DFS name: it holds a control character\n"},
        {{"ELITE", "GAME*"}, "Name $.GAME* is not a DFS name: it holds one of . : \" # *\n"},
        {{"ELITE", "AB.CD"}, "Name $.AB.CD is not a DFS name: it holds one of . : \" # *\n"},
        {{"ELITE", "#.X"}, "Name #.X is not a DFS name: it holds one of . : \" # *\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        expect_on_every_side("-ren", c.args, disc, disc, 1, c.out);
    }
}

TEST(CatalogueEdit, MissingArgumentsGetTheirUsageLine)
{
    // Too many arguments are refused like too few: an unquoted title of two words is not joined,
    // and -ren takes exactly two names.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"-title", "d.ssd"}, "Usage: vasket -title IMAGE TEXT\n"},
        {{"-title", "d.ssd", "TWO", "WORDS"}, "Usage: vasket -title IMAGE TEXT\n"},
        {{"-opt", "d.ssd"}, "Usage: vasket -opt IMAGE N\n"},
        {{"-lock", "d.ssd"}, "Usage: vasket -lock IMAGE DFSNAME...\n"},
        {{"-unlock", "d.ssd"}, "Usage: vasket -unlock IMAGE DFSNAME...\n"},
        {{"-ren", "d.ssd", "ELITE"}, "Usage: vasket -ren IMAGE OLD NEW\n"},
        {{"-ren", "d.ssd", "ELITE", "A", "B"}, "Usage: vasket -ren IMAGE OLD NEW\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        scratch_dir dir;
        dir.write("d.ssd", disc);
        const outcome r = run_vasket(dir, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read("d.ssd"), disc);
    }
}

TEST(CatalogueEdit, WithoutTheImageNameTheUsageLineComesBeforeAnyQuestion)
{
    // The arguments after the image are never asked for, so asking for the
    // image could not make the run work.
    scratch_dir dir;
    dir.write("d.ssd", disc);
    const outcome typed = run_vasket(dir, {}, "-lock\nd.ssd\n");
    EXPECT_EQ(typed.status, 1);
    EXPECT_EQ(typed.out, "Which option?Usage: vasket -lock IMAGE DFSNAME...\n");

    const struct {
        const char* word;
        const char* usage;
    } cases[] = {
        {"-title", "Usage: vasket -title IMAGE TEXT\n"},        {"-opt", "Usage: vasket -opt IMAGE N\n"},
        {"-lock", "Usage: vasket -lock IMAGE DFSNAME...\n"},    {"-unlock", "Usage: vasket -unlock IMAGE DFSNAME...\n"},
        {"-ren", "Usage: vasket -ren IMAGE OLD NEW\n"},           {"-cdir", "Usage: vasket -cdir IMAGE ADFSNAME...\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const outcome r = run_vasket(dir, {c.word}, "d.ssd\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.usage);
    }
    EXPECT_EQ(dir.read("d.ssd"), disc);
}

TEST(CatalogueEdit, WhatWasDoneIsToldOnlyOnceTheCatalogueIsWritten)
{
    // Side 1's catalogue starts at byte 2560, where the file-size limit makes
    // every write fail, as on a full disc; a name that names no file is still
    // reported.
    const std::string before = interleave(other_side, disc);
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"-lock", "d.dsd:2", "ELITE"}, "File d.dsd cannot be written\n"},
        {{"-lock", "d.dsd:2", "NONE", "ELITE"}, "No file $.NONE on the diskimage\nFile d.dsd cannot be written\n"},
        {{"-unlock", "d.dsd:2", "B.DATA"}, "File d.dsd cannot be written\n"},
        {{"-ren", "d.dsd:2", "ELITE", "GAME"}, "File d.dsd cannot be written\n"},
        {{"-title", "d.dsd:2", "NEW"}, "File d.dsd cannot be written\n"},
        {{"-opt", "d.dsd:2", "3"}, "File d.dsd cannot be written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        scratch_dir dir;
        dir.write("d.dsd", before);
        const outcome r = run_vasket_with_file_limit(dir, c.args, 2560);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read("d.dsd"), before);
    }
}

TEST(CatalogueEdit, TitleAndBootOptionOfTheImageThatNewMakes)
{
    // -new writes the catalogue alone: 512 bytes, 800 sectors, option 3.
    scratch_dir dir;
    ASSERT_EQ(run_vasket(dir, {"-new", "n.ssd"}).status, 0);
    std::string expected = dir.read("n.ssd");
    ASSERT_EQ(expected.size(), 512u);

    const outcome titled = run_vasket(dir, {"-title", "n.ssd", "NINE CHARS"});
    const outcome opted = run_vasket(dir, {"-opt", "n.ssd", "1"});

    EXPECT_EQ(titled.status, 0);
    EXPECT_EQ(opted.status, 0);
    EXPECT_EQ(titled.out + opted.out, "");
    expected.replace(0, 8, "NINE CHA");
    expected.replace(256, 4, std::string("RS\0\0", 4));
    put_bytes(expected, 262, {0x13, 0x20});
    EXPECT_EQ(dir.read("n.ssd"), expected);
    EXPECT_EQ(run_vasket(dir, {"-c", "n.ssd"}).out.substr(0, listing_head("NINE CHARS", 800, "*LOAD !BOOT").size()),
              listing_head("NINE CHARS", 800, "*LOAD !BOOT"));
}

TEST(CatalogueEdit, ImagesWithoutAUsableCatalogueAreRefused)
{
    // Byte 261 holds eight times the number of files, 40 for this disc. 12 is no multiple of 8, so
    // it can't be a file count.
    std::string damaged = disc;
    damaged[261] = 12;
    // The catalogue takes two sectors, 512 bytes, so 511 is one byte short. In a .dsd the sides
    // alternate by tracks of 2560 bytes: a file of 2560 holds nothing of side 1, and 2560 + 511
    // cuts its catalogue one byte short.
    const struct {
        const char* what;
        std::string name;
        std::string file;
        std::string contents;
        std::string out;
    } cases[] = {
        {"no such image", "none.ssd", "d.ssd", disc, "File none.ssd cannot be opened\n\n"},
        {"short image", "d.ssd", "d.ssd", disc.substr(0, 511), "nothing on the diskimage\n\n"},
        {"damaged count byte", "d.ssd", "d.ssd", damaged, "bad diskimage (fileno byte)\n"},
        {"side 1 missing", "d.dsd:2", "d.dsd", disc.substr(0, 2560), "nothing on the diskimage\n\n"},
        {"side 1 short", "d.dsd:2", "d.dsd", interleave(disc, "").substr(0, 2560 + 511),
         "nothing on the diskimage\n\n"},
        {"damaged side 1", "d.dsd:2", "d.dsd", interleave(disc, damaged), "bad diskimage (fileno byte)\n"},
        {"selector on a .ssd", "d.ssd:2", "d.ssd", disc,
         "File d.ssd is not a double-sided image: no side can be chosen\n"},
        {"side 3", "d.dsd:3", "d.dsd", interleave(disc, disc),
         "File d.dsd has no side 3: drive 0 is side 0, drive 2 (or 1) side 1\n"},
        // A table of zero bytes: every image is read-only.
        {"container", "d.mmb", "d.mmb", std::string(8192 + 204800, '\0'),
         "File d.mmb is an MMB file: name one of its images, as in d.mmb:0\n"},
        {"read-only image", "d.mmb:0", "d.mmb", std::string(8192 + 204800, '\0'), "Image d.mmb:0 is read-only\n"},
    };
    for (const auto& c : cases) {
        // The arguments are ones that would succeed on `disc`, so the refusal can only come from
        // the image. Only the first list spells out its type: the element type is deduced from it,
        // and the other braced lists are converted to it.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"-title", c.name, "T"}, {"-opt", c.name, "0"}, {"-lock", c.name, "ELITE"},
              {"-unlock", c.name, "B.DATA"}, {"-ren", c.name, "ELITE", "GAME"}}) {
            // The inner parentheses are needed: they make a std::string first, whereas c.what + "
            // " would add two pointers and not compile.
            SCOPED_TRACE(c.what + (" " + args[0]));
            scratch_dir dir;
            dir.write(c.file, c.contents);
            const outcome r = run_vasket(dir, args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, c.out);
            EXPECT_EQ(dir.read(c.file), c.contents);
        }
    }
}

TEST(CatalogueEdit, NewOptionWordsAreExactAndTakeNoOlderWord)
{
    for (const char* word : {"-Title", "-titles", "-op", "-LOCK", "-locks", "-unl", "-rename", "-help", "--Help",
                             "--versions"}) {
        SCOPED_TRACE(word);
        scratch_dir dir;
        dir.write("d.ssd", disc);
        const outcome r = run_vasket(dir, {word, "d.ssd", "X"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, golden("bad_option.txt"));
        EXPECT_EQ(dir.read("d.ssd"), disc);
    }
}

TEST(Help, VersionIsTheBannerAndHelpNamesEveryCommand)
{
    scratch_dir dir;
    // --version: the version of the package and the manual page; -V keeps its banner.
    const outcome v = run_vasket(dir, {"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "vasket 0.95\n");
    EXPECT_EQ(run_vasket(dir, {"-V"}).out, " vasket 0.95-beta 5-dos\n\n");

    const outcome h = run_vasket(dir, {"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.err, "");
    // Each command's usage starts a line of its own, its explanation after it.
    for (const char* usage :
         {"-c IMAGE", "-crc IMAGE", "-e[s|d][#][b][r] IMAGE [DFSNAME...]", "-a[b][r] IMAGE ARCHIVE...",
          "-d IMAGE [DFSNAME...]", "-new IMAGE", "-40|-80|-max IMAGE", "-min IMAGE", "-title IMAGE TEXT",
          "-opt IMAGE N", "-lock IMAGE DFSNAME...", "-unlock IMAGE DFSNAME...", "-ren IMAGE OLD NEW",
          "-check IMAGE...", "-json IMAGE...", "-interss sd|dd SIDE0 SIDE1 OUTPUT", "-splitds sd|dd IMAGE",
          "-ddos2dfs IMAGE", "-w62dfs IMAGE", "-icrc ARCHIVE...", "-y ARCHIVE...", "-s[#] TEXT", "-x ARCHIVE...",
          "-xcrc", "-V, --version", "-H", "--help", "-c MMBFILE", "-mnew MMBFILE", "-mput MMBFILE N IMAGE",
          "-mget MMBFILE N IMAGE", "-mlock|-munlock MMBFILE N", "-mrm MMBFILE N", "-mdrive MMBFILE D N"}) {
        SCOPED_TRACE(usage);
        const std::string line = "\n  " + std::string(usage);
        EXPECT_TRUE(h.out.find(line + " ") != std::string::npos || h.out.find(line + "\n") != std::string::npos);
    }
    EXPECT_NE(h.out.find("game.dsd:2"), std::string::npos);
    EXPECT_NE(h.out.find("beeb.mmb:12"), std::string::npos);
    EXPECT_EQ(h.out.back(), '\n');
}
