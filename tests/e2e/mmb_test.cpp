// MMB files through the built binary: the table listing of -c, the blank file
// of -mnew and the slot commands, on small files cut after their last image
// and on a sparse extended file of two chunks. Every expected byte is typed
// from the layout: an 8192-byte table (drive bytes 0-7, byte 8 the chunks, the
// 16-byte entry of image i at 16 (i + 1), its status in the entry's byte 15),
// then image i at 8192 + i x 204800; a chunk is 104660992 bytes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/image_builder.h"
#include "support/json_reader.h"
#include "support/run_vasket.h"

namespace {
// An entry is 16 bytes and the table has 512 of them: the first holds the header and the other 511
// the images, so 512 x 16 = 8192.
constexpr long table = 8192;
// One side of 800 sectors of 256 bytes. An image given to the helpers below may be shorter than
// this.
constexpr long slot_bytes = 204800;
// The distance from one chunk's table to the next, 8192 + 511 x 204800 = 104660992. Sixteen chunks
// come to 1674575872 bytes, which still fits a signed 32-bit long.
constexpr long chunk = table + 511 * slot_bytes;

// One image as a test wants it to stand in the file. The title goes into the table entry only: it
// is not taken from the catalogue inside the image bytes, so a test that wants the two to agree
// has to give the same title twice, and a test of stale titles gives two different ones.
struct slot {
    int n;
    unsigned status;
    std::string title;
    std::string image; // the bytes in the file from the image's start on
};

// A one-chunk MMB file: the table, then each image given at its place, zero
// bytes between them; the file ends after the last image's bytes as given.
std::string mmb_with(const std::vector<slot>& slots, std::array<int, 4> drives = {0, 1, 2, 3})
{
    // Byte 8 stays zero, which stands for a single chunk; a test that wants more chunks sets that
    // byte itself.
    std::string f(table, '\0');
    // The low bytes of the four drive numbers come first, in bytes 0-3, and the high bytes follow
    // in bytes 4-7. Image 300 is 0x12C, so drive 3 set to 300 gives 0x2C in byte 3 and 0x01 in
    // byte 7.
    for (int d = 0; d < 4; ++d) {
        f[d] = static_cast<char>(drives[d] & 0xFF);
        f[4 + d] = static_cast<char>(drives[d] >> 8);
    }
    // A zero status byte would mean a read-only image, so a table left at zero would show 511
    // locked images. The blank state needs F0 in byte 15 of the entries, and it must be set before
    // the given slots put their own status there.
    for (int i = 0; i < 511; ++i)
        f[16 * (i + 1) + 15] = '\xF0';
    // Slots are put in as listed. If two name the same image, the later entry replaces the earlier
    // one's title and status, and its bytes go over the earlier bytes.
    for (const slot& s : slots) {
        const std::size_t entry = 16 * (static_cast<std::size_t>(s.n) + 1);
        // Clears the title field first, so that a short title ends in zero bytes even where an
        // earlier slot of the list had already filled the field.
        f.replace(entry, 12, std::string(12, '\0'));
        // The count replaced equals the length put in, at most 12, so the string keeps its size
        // and the entries behind do not move. A title longer than 12 characters is cut.
        f.replace(entry, std::min<std::size_t>(s.title.size(), 12), s.title.substr(0, 12));
        f[entry + 15] = static_cast<char>(s.status);
        // Image 3, for example, starts at 8192 + 3 x 204800 = 622592.
        const std::size_t at = table + static_cast<std::size_t>(s.n) * slot_bytes;
        // The file grows to the image's start even when the image is empty, because replace needs
        // a position inside the string or at its end. A slot with no bytes therefore still sets
        // the file size: image 300 with an empty image makes the file 8192 + 300 x 204800 =
        // 61448192 bytes long.
        if (f.size() < at + s.image.size())
            f.resize(at + s.image.size(), '\0');
        f.replace(at, s.image.size(), s.image);
    }
    return f;
}

// The image as a whole slot holds it, with zero bytes up to 204800. A longer string would be cut
// to that size, so tests of images that are too large do not go through here.
std::string padded(std::string image)
{
    image.resize(slot_bytes, '\0');
    return image;
}

// A DFS image with a title and one file.
std::string disc(const std::string& title, const std::string& data)
{
    // The title given here lands in the image's own catalogue. It is the one the commands compare
    // with the table title or copy into the table.
    return image_with({{'$', "FILE", 0x1900, 0x8023, data}}, title);
}

// A sparse file: each piece at its offset, zero bytes (holes) between them.
void write_sparse(const scratch_dir& dir, const std::string& name, const std::vector<std::pair<long, std::string>>& pieces)
{
    // Mode wb empties a file of that name, so the pieces alone decide the contents.
    std::FILE* f = std::fopen(dir.at(name).c_str(), "wb");
    // A fatal assertion leaves this helper but not the test that called it, and it compiles here
    // because the helper returns nothing.
    ASSERT_NE(f, nullptr);
    // Seeking past the end and writing there leaves a gap that reads as zero bytes. The end of the
    // piece that reaches furthest is the file's size, so two tables 104660992 bytes apart can be
    // written without writing the images between them.
    for (const auto& [offset, bytes] : pieces) {
        std::fseek(f, offset, SEEK_SET);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    }
    std::fclose(f);
}

// Reads part of a file, so that tests on files of several chunks need not load them whole. If the
// file ends early or cannot be opened, the string comes back shorter or empty, and the comparison
// in the test fails on that.
std::string read_range(const scratch_dir& dir, const std::string& name, long offset, long count)
{
    std::ifstream in(dir.at(name), std::ios::binary);
    in.seekg(offset);
    std::string bytes(static_cast<std::size_t>(count), '\0');
    in.read(bytes.data(), count);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The columns match the lines of the listing: the number in four places, two spaces, the title in
// twelve places, two spaces, then the access.
const std::string column_header = "Image Title         Access\n";

// The text after the last image line, beginning with the blank line that sets it off. The count
// takes in read-write and read-only images but not invalid ones, and a count of 0 has the plural,
// "0 formatted images".
std::string footer(std::array<int, 4> d, int formatted)
{
    return "\nAt start-up: drive 0 image " + std::to_string(d[0]) + ", drive 1 image " + std::to_string(d[1]) +
           ", drive 2 image " + std::to_string(d[2]) + ", drive 3 image " + std::to_string(d[3]) + "\n" +
           std::to_string(formatted) + " formatted image" + (formatted == 1 ? "" : "s") + "\n";
}
} // namespace

// Every image that is not unformatted has a line; a status that is neither
// formatted nor unformatted is named with its value.
TEST(MmbListing, OneLinePerImageInUseThenTheDrivesAndTheCount)
{
    // The statuses cover read-write, read-only, unformatted and two invalid values, and image 4
    // has an empty title. Image 2 keeps a title in its entry but must not be listed, since its
    // status is F0.
    scratch_dir dir;
    // Image 300 is formatted in the table, but the file ends long before it.
    dir.write("Beeb.MMB", mmb_with({{0, 0x0F, "GAMES", disc("GAMES", "abc")},
                                    {1, 0x00, "ELITE DISC 1", ""},
                                    {2, 0xF0, "OLD", ""},
                                    {3, 0xFF, "BAD", ""},
                                    {4, 0x0F, "", ""},
                                    {5, 0x3C, "ODD", ""},
                                    {300, 0x0F, "LATE", ""}},
                                   {4, 300, 0, 511}));
    // Because of image 300, mmb_with made a file of 61448192 bytes. Here it is cut to 8792, the
    // table and 600 bytes of image 0, so the lines for the later images can come from the table
    // alone.
    dir.write("Beeb.MMB", dir.read("Beeb.MMB").substr(0, table + 600));

    // Drive 3 names image 511, one past the last image of this file. The listing shows the number
    // as it stands and still ends with status 0; it is -check that calls this damage.
    const outcome r = run_vasket(dir, {"-c", "Beeb.MMB"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The count is 4, from images 0, 1, 4 and 300. Images 3 and 5 have a line because they are not
    // unformatted, but they do not count as formatted.
    EXPECT_EQ(r.out, "MMB file Beeb.MMB, 511 images\n" + column_header +
                         "   0  GAMES         read-write\n"
                         "   1  ELITE DISC 1  read-only\n"
                         "   3  BAD           invalid, status FF\n"
                         "   4                read-write\n"
                         "   5  ODD           invalid, status 3C\n"
                         " 300  LATE          read-write\n" +
                         footer({4, 300, 0, 511}, 4));
}

// The listing must number images on across chunks, 511 to a chunk, and must take the number of
// chunks from the tables the file really holds when its header announces more.
TEST(MmbListing, ExtendedFileListsEveryChunkWhoseTableItHolds)
{
    scratch_dir dir;
    // Byte 8 says three chunks; the file ends after the second table, so the third
    // chunk's images do not exist. The second table's first 16 bytes are unused.
    std::string first(table, '\0');
    // The length is given because the string has zero bytes inside; without it the string would
    // end at the first of them. A2 in byte 8 announces three chunks, as A1 announces two and AF
    // sixteen.
    first.replace(0, 9, std::string("\x00\x01\x02\x03\x00\x00\x00\x00\xA2", 9));
    // The first 16 bytes of a later table are filled with 0F. If they were read as an entry, its
    // status byte would say read-write and an extra image would turn up in the listing.
    std::string second(table, '\0');
    second.replace(0, 16, std::string(16, '\x0F'));
    for (int i = 0; i < 511; ++i)
        first[16 * (i + 1) + 15] = second[16 * (i + 1) + 15] = '\xF0';
    // The three entries are put in after the loop above, which would otherwise write F0 over their
    // status bytes.
    first.replace(16, 16, std::string("FIRST\0\0\0\0\0\0\0\0\0\0\x0F", 16));
    second.replace(16, 16, std::string("SECOND\0\0\0\0\0\0\0\0\0\x00", 16));             // image 511
    // Position 490 in the table is the chunk's image 489, as position 0 is the header. Its number
    // in the file is 511 + 489 = 1000, which also fills the four places of the number column.
    second.replace(16 * 490, 16, std::string("THIRD\0\0\0\0\0\0\0\0\0\0\x0F", 16));      // image 511 + 489
    write_sparse(dir, "x.mmb", {{0, first}, {chunk, second}});

    const outcome r = run_vasket(dir, {"-c", "x.mmb"});
    EXPECT_EQ(r.status, 0);
    // Three chunks are 3 x 511 = 1533 images and two are 1022. The short file gets a line of its
    // own under the heading, while the status stays 0.
    EXPECT_EQ(r.out, "MMB file x.mmb, 1022 images\n"
                     "Cut short: the header announces 3 chunks (1533 images), the file holds the tables of 2 "
                     "(1022 images)\n" +
                         column_header +
                         "   0  FIRST         read-write\n"
                         " 511  SECOND        read-only\n"
                         "1000  THIRD         read-write\n" +
                         footer({0, 1, 2, 3}, 3));
}

// The table has to be there in full. These refusals go to standard output with status 1, and
// nothing of a listing comes before them.
TEST(MmbListing, AFileThatEndsInsideItsTableOrCannotBeOpenedIsRefused)
{
    scratch_dir dir;
    // 8191 bytes, one short of a whole table, is the longest file that must still be refused.
    dir.write("cut.mmb", mmb_with({{0, 0x0F, "GAMES", ""}}).substr(0, table - 1));
    const struct { const char* name; const char* message; } cases[] = {
        {"cut.mmb", "File cut.mmb is no MMB file: it ends inside its table\n"},
        {"none.mmb", "File none.mmb cannot be opened\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const outcome r = run_vasket(dir, {"-c", c.name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.message);
    }
}

// The size, the table and the image area are each checked against the layout, and then the
// program's own listing is asked to agree with them.
TEST(MmbNew, BlankFileIsFullSizeWithTheDrivesAndEveryImageUnformatted)
{
    scratch_dir dir;
    const outcome r = run_vasket(dir, {"-mnew", "blank.mmb"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // A wrong size ends the test here, before the long read of the image area.
    ASSERT_EQ(dir.size("blank.mmb"), chunk);

    // Drives 0 to 3 start with images 0 to 3. Their numbers fit the low bytes, so bytes 4-7 stay
    // zero, and so does byte 8, since there is one chunk.
    std::string expected_table(table, '\0');
    expected_table[1] = 1;
    expected_table[2] = 2;
    expected_table[3] = 3;
    for (int i = 0; i < 511; ++i)
        expected_table[16 * (i + 1) + 15] = '\xF0';
    EXPECT_EQ(read_range(dir, "blank.mmb", 0, table), expected_table);
    // The images: zero bytes to the end, read a megabyte at a time.
    std::ifstream in(dir.at("blank.mmb"), std::ios::binary);
    // The table was compared above and its status bytes are not zero, so the search for bytes
    // other than zero starts behind it.
    in.seekg(table);
    std::string piece(1 << 20, '\0');
    long zeros = 0;
    // The last read asks for more than is left and so fails, yet it delivers bytes; testing gcount
    // as well lets the loop body look at them. The area of 104652800 bytes gives 99 full pieces
    // and a last one of 843776.
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        // A short read leaves the bytes of the piece before it in the rest of the buffer, so the
        // search is limited to what was just read.
        ASSERT_EQ(piece.substr(0, got).find_first_not_of('\0'), std::string::npos)
            << "a byte that is not zero in the megabyte after offset " << table + zeros;
        zeros += static_cast<long>(got);
        // A short piece can only be the last one.
        if (got < piece.size())
            break;
    }
    // The total shows that the loop really went through the whole area. Without it, a read that
    // delivered nothing would pass as well.
    EXPECT_EQ(zeros, 511 * slot_bytes);

    const outcome listing = run_vasket(dir, {"-c", "blank.mmb"});
    EXPECT_EQ(listing.status, 0);
    EXPECT_EQ(listing.out, "MMB file blank.mmb, 511 images\n" + column_header + footer({0, 1, 2, 3}, 0));
}

// Both names have to be turned down before anything is written: one would overwrite a file, the
// other would make an MMB file under a name the slot commands refuse.
TEST(MmbNew, AnExistingFileOrANameWithoutMmbIsRefused)
{
    scratch_dir dir;
    // Four bytes that are no MMB file at all: it is the name being taken that counts, not what the
    // file holds.
    dir.write("b.mmb", "keep");
    const struct { const char* name; const char* message; } cases[] = {
        {"b.mmb", "File b.mmb already exists\n"},
        {"b.ssd", "File b.ssd is no MMB file: its name does not end in .mmb\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const outcome r = run_vasket(dir, {"-mnew", c.name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.message);
    }
    // The directory still holds one file, so the refused name b.ssd was not created either.
    EXPECT_EQ(dir.files(), std::vector<std::string>{"b.mmb"});
    EXPECT_EQ(dir.read("b.mmb"), "keep");
}

// Each case compares the whole file with one built by mmb_with, so a stray byte in another slot or
// another entry fails the test along with a wrong slot.
TEST(MmbPut, AnImageGoesIntoItsSlotPaddedAndItsEntryTakesTheTitle)
{
    const std::string games = disc("GAMES", "abc");
    const std::string old = disc("OLD", std::string(700, 'o'));
    const std::string elite = disc("ELITE DISC 2", std::string(300, 'e')); // title across bytes 0-7 and 256-259
    // Slot 3 lies past the end, so the file must grow over the rest of slot 1 and the whole of
    // slot 2 with zero bytes. In slot 1 the old image had a file of 700 bytes and the new one has
    // 300, so the old bytes behind it are gone only if the padding is written too.
    const struct {
        const char* what;
        const char* slot;
        std::string expected;
    } cases[] = {
        {"an unformatted slot past the end of the file", "3",
         mmb_with({{0, 0x0F, "GAMES", games}, {1, 0x0F, "OLD", padded(old)}, {3, 0x0F, "ELITE DISC 2", padded(elite)}})},
        {"a read-write image is replaced", "1",
         mmb_with({{0, 0x0F, "GAMES", games}, {1, 0x0F, "ELITE DISC 2", padded(elite)}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        // Image 1 is given without padding, so the file ends inside slot 1 before the command
        // runs.
        dir.write("b.mmb", mmb_with({{0, 0x0F, "GAMES", games}, {1, 0x0F, "OLD", old}}));
        dir.write("elite.ssd", elite);

        const outcome r = run_vasket(dir, {"-mput", "b.mmb", c.slot, "elite.ssd"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, std::string(" elite.ssd > b.mmb:") + c.slot + "\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(dir.read("b.mmb"), c.expected);
        EXPECT_EQ(dir.read("elite.ssd"), elite);
    }
}

// Slot 2 is free in this file, so the cases that name it with a bad source are refused because of
// the source. The others fail on the slot, the number, the MMB file or the count of arguments.
TEST(MmbPut, RefusalsLeaveTheFileAsItWas)
{
    scratch_dir dir;
    const std::string before = mmb_with({{0, 0x00, "LOCKED", disc("LOCKED", "l")}, {1, 0x0F, "OPEN", disc("OPEN", "o")}});
    dir.write("b.mmb", before);
    dir.write("ok.ssd", disc("OK", "k"));
    std::string big = disc("BIG", "b");
    // 204801 bytes, one more than a slot holds.
    big.resize(slot_bytes + 1, '\0');
    dir.write("big.ssd", big);
    // One byte short of the two sectors, 512 bytes, that a catalogue takes.
    dir.write("tiny.ssd", disc("TINY", "t").substr(0, 511));
    // The bytes are a single-sided image of exactly one slot's size, so neither size nor content
    // stands in the way; the name ending in .dsd is what makes it double-sided.
    dir.write("two.dsd", padded(disc("TWO", "2")));
    // Here it is the sector count in the catalogue, 1023, that goes beyond the 800 sectors of a
    // slot.
    dir.write("max.ssd", image_with({}, "MAX", 1023));
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-mput", "b.mmb", "0", "ok.ssd"}, "Image b.mmb:0 is read-only\n"},
        {{"-mput", "b.mmb", "511", "ok.ssd"}, "File b.mmb has no image 511: its last image is 510\n"},
        {{"-mput", "b.mmb", "x", "ok.ssd"}, "Image number x is not a number\n"},
        {{"-mput", "b.mmb", "2", "big.ssd"}, "File big.ssd is larger than an MMB image (204800 bytes)\n"},
        {{"-mput", "b.mmb", "2", "tiny.ssd"}, "File tiny.ssd has no catalogue: it is shorter than 512 bytes\n"},
        {{"-mput", "b.mmb", "2", "two.dsd"}, "File two.dsd is a double-sided image: a slot holds one side\n"},
        {{"-mput", "b.mmb", "2", "max.ssd"}, "File max.ssd has 1023 sectors: an MMB image holds 800\n"},
        {{"-mput", "b.mmb", "2", "none.ssd"}, "File none.ssd cannot be opened\n\n"},
        {{"-mput", "b.mmb", "2", "b.mmb"}, "File b.mmb is the MMB file itself\n"},
        {{"-mput", "b.mmb", "2"}, "Usage: -mput mmbfile N image\n"},
        {{"-mput", "ok.ssd", "2", "b.mmb"}, "File ok.ssd is no MMB file: its name does not end in .mmb\n"},
        {{"-mput", "none.mmb", "2", "ok.ssd"}, "File none.mmb cannot be opened\n\n"},
    };
    // The cases share one directory because none of them may change it. Comparing the file after
    // each run names the case that did.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const outcome r = run_vasket(dir, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.message);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(dir.read("b.mmb"), before);
    }
    EXPECT_EQ(dir.read("ok.ssd"), disc("OK", "k"));
}

// One image is locked and fills its slot, the other is cut off by the end of the file. The first
// must give 204800 bytes and the second just the bytes that are there, without padding.
TEST(MmbGet, AnImageComesOutAsTheBytesItsSlotHolds)
{
    scratch_dir dir;
    const std::string locked = disc("LOCKED", std::string(5000, 'l'));
    const std::string cut = disc("CUT", std::string(1000, 'c'));
    // Image 1 is the last, and the file ends inside it: it comes out short.
    const std::string before = mmb_with({{0, 0x00, "LOCKED", padded(locked)}, {1, 0x0F, "CUT", cut}});
    dir.write("b.mmb", before);

    // Status 00 keeps an image from being changed, not from being read, so a locked image can be
    // taken out.
    const outcome r0 = run_vasket(dir, {"-mget", "b.mmb", "0", "zero.ssd"});
    EXPECT_EQ(r0.status, 0);
    EXPECT_EQ(r0.out, " b.mmb:0 > zero.ssd\n");
    EXPECT_EQ(dir.read("zero.ssd"), padded(locked));

    const outcome r1 = run_vasket(dir, {"-mget", "b.mmb", "1", "one.ssd"});
    EXPECT_EQ(r1.status, 0);
    EXPECT_EQ(dir.read("one.ssd"), cut);
    EXPECT_EQ(dir.read("b.mmb"), before);
}

// Getting and putting must be each other's reverse, in the table as well as in the slot, because
// -mput writes the entry anew with the title it finds in the catalogue.
TEST(MmbGet, AnImageTakenOutAndPutBackLeavesTheFileAsItWas)
{
    scratch_dir dir;
    // Every image is padded here because -mput fills a whole slot. Table titles and catalogue
    // titles agree for the same reason: a stale title would not survive the way back.
    const std::string before =
        mmb_with({{0, 0x0F, "A", padded(disc("A", "a"))}, {1, 0x0F, "GAMES", padded(disc("GAMES", std::string(9000, 'g')))},
                  {2, 0x0F, "C", padded(disc("C", "c"))}});
    dir.write("b.mmb", before);
    EXPECT_EQ(run_vasket(dir, {"-mget", "b.mmb", "1", "games.ssd"}).status, 0);
    EXPECT_EQ(run_vasket(dir, {"-mput", "b.mmb", "1", "games.ssd"}).status, 0);
    EXPECT_EQ(dir.read("b.mmb"), before);
}

TEST(MmbGet, RefusalsWriteNothing)
{
    scratch_dir dir;
    const std::string before = mmb_with({{0, 0x0F, "A", disc("A", "a")}});
    dir.write("b.mmb", before);
    dir.write("taken.ssd", "keep");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-mget", "b.mmb", "0", "taken.ssd"}, "File taken.ssd already exists\n"},
        {{"-mget", "b.mmb", "2", "new.ssd"}, "Image b.mmb:2 is unformatted\n"},
        {{"-mget", "b.mmb", "600", "new.ssd"}, "File b.mmb has no image 600: its last image is 510\n"},
        {{"-mget", "b.mmb", "0", "new.dsd"}, "File new.dsd would not be read as a single-sided image\n"},
        {{"-mget", "b.mmb", "0", "new.MMB"}, "File new.MMB would not be read as a single-sided image\n"},
        {{"-mget", "b.mmb", "0"}, "Usage: -mget mmbfile N image\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const outcome r = run_vasket(dir, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.message);
    }
    // No new.ssd, new.dsd or new.MMB is left in the directory. The extra parentheses keep the
    // comma in the braces from being taken as one between macro arguments.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"b.mmb", "taken.ssd"}));
    EXPECT_EQ(dir.read("taken.ssd"), "keep");
    EXPECT_EQ(dir.read("b.mmb"), before);
}

// The four cases are made of two that change the status and two that ask for the state the image
// already has. The latter also end with status 0 and leave the file the same.
TEST(MmbLock, LockAndUnlockChangeOnlyTheStatusByte)
{
    const std::string a = disc("A", "a");
    // Image 1 is not padded, so the file ends inside its slot; a change of its status must not
    // make the file longer.
    const std::string b = disc("B", "b");
    const struct {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"-mlock", "b.mmb", "0"}, mmb_with({{0, 0x00, "A", padded(a)}, {1, 0x00, "B", b}})},
        {{"-munlock", "b.mmb", "1"}, mmb_with({{0, 0x0F, "A", padded(a)}, {1, 0x0F, "B", b}})},
        {{"-mlock", "b.mmb", "1"}, mmb_with({{0, 0x0F, "A", padded(a)}, {1, 0x00, "B", b}})},
        {{"-munlock", "b.mmb", "0"}, mmb_with({{0, 0x0F, "A", padded(a)}, {1, 0x00, "B", b}})},
    };
    // A fresh file for each case, so that the order of the cases has no part in the result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[2]);
        scratch_dir dir;
        dir.write("b.mmb", mmb_with({{0, 0x0F, "A", padded(a)}, {1, 0x00, "B", b}}));
        const outcome r = run_vasket(dir, c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.read("b.mmb"), c.expected);
    }
}

// Only the 16 bytes of the entry change: the title goes to zero bytes and the status to F0. The
// image bytes are left where they are, and -mrestore relies on that to bring an image back.
TEST(MmbRemove, TheEntryBecomesBlankAndTheImageBytesStay)
{
    scratch_dir dir;
    const std::string games = padded(disc("GAMES", "g"));
    dir.write("b.mmb", mmb_with({{0, 0x0F, "GAMES", games}, {1, 0x0F, "NEXT", disc("NEXT", "n")}}));

    const outcome r = run_vasket(dir, {"-mrm", "b.mmb", "0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("b.mmb"), mmb_with({{0, 0xF0, "", games}, {1, 0x0F, "NEXT", disc("NEXT", "n")}}));
    // The removed image has no line any more and is not counted, though its bytes are still in the
    // file.
    EXPECT_EQ(run_vasket(dir, {"-c", "b.mmb"}).out,
              "MMB file b.mmb, 511 images\n" + column_header + "   1  NEXT          read-write\n" + footer({0, 1, 2, 3}, 1));
}

// The steps run on one file, one after another, so each expected table also shows that the drives
// set before kept their numbers.
TEST(MmbDrive, ADriveGetsAnImageInBothItsBytes)
{
    scratch_dir dir;
    // Image 300 is formatted; the file ends before it, which a drive number does not mind.
    dir.write("b.mmb", mmb_with({{0, 0x0F, "A", disc("A", "a")}, {1, 0x00, "LOCKED", ""}, {300, 0x0F, "LATE", ""}}));
    // Drive 3 goes from 300 to 0 in the last step. Both bytes have to be written: if the high byte
    // 01 stayed behind, the drive would name image 256. The second step leaves drives 0 and 1 on
    // the same image, which is allowed.
    const struct {
        std::vector<std::string> args;
        std::array<int, 4> drives;
    } steps[] = {
        {{"-mdrive", "b.mmb", "3", "300"}, {0, 1, 2, 300}},
        {{"-mdrive", "b.mmb", "0", "1"}, {1, 1, 2, 300}}, // a read-only image may be a drive's
        {{"-mdrive", "b.mmb", "3", "0"}, {1, 1, 2, 0}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.args[2] + " " + s.args[3]);
        const outcome r = run_vasket(dir, s.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.read("b.mmb"),
                  mmb_with({{0, 0x0F, "A", disc("A", "a")}, {1, 0x00, "LOCKED", ""}, {300, 0x0F, "LATE", ""}}, s.drives));
    }
}

// The statuses 00, 0F, FF and 3C and the unformatted rest of the table give one image for each
// kind of refusal. A refusal must be a single line on standard output, with nothing on standard
// error.
TEST(MmbSlots, ReadOnlyUnformattedAndMissingImagesAreRefusedInOneLine)
{
    scratch_dir dir;
    const std::string before = mmb_with({{0, 0x00, "LOCKED", disc("L", "l")},
                                         {1, 0x0F, "OPEN", disc("O", "o")},
                                         {3, 0xFF, "GONE", ""},
                                         {4, 0x3C, "ODD", ""}});
    dir.write("b.mmb", before);
    // Image 510 is the last of the file and is refused as unformatted, while 511 does not exist.
    // The eleven-digit number does not fit 32 bits and must come back in the message as it was
    // typed, not wrapped round to some image that exists.
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string message;
    } cases[] = {
        {{"-mrm", "b.mmb", "0"}, "", "Image b.mmb:0 is read-only\n"},
        // A status that is no other is named with its value.
        {{"-mlock", "b.mmb", "3"}, "", "Image b.mmb:3 is invalid, status FF\n"},
        {{"-mget", "b.mmb", "4", "x.ssd"}, "", "Image b.mmb:4 is invalid, status 3C\n"},
        {{"-c", "b.mmb:3"}, "", "Image b.mmb:3 is invalid, status FF\n"},
        {{"-mrm", "b.mmb", "2"}, "", "Image b.mmb:2 is unformatted\n"},
        {{"-mlock", "b.mmb", "2"}, "", "Image b.mmb:2 is unformatted\n"},
        {{"-munlock", "b.mmb", "510"}, "", "Image b.mmb:510 is unformatted\n"},
        {{"-munlock", "b.mmb", "511"}, "", "File b.mmb has no image 511: its last image is 510\n"},
        {{"-mlock", "b.mmb", "99999999999"}, "", "File b.mmb has no image 99999999999: its last image is 510\n"},
        {{"-mdrive", "b.mmb", "1", "2"}, "", "Image b.mmb:2 is unformatted\n"},
        {{"-mdrive", "b.mmb", "4", "1"}, "", "Drive 4 is not 0, 1, 2 or 3\n"},
        {{"-mdrive", "b.mmb", "1"}, "", "Usage: -mdrive mmbfile D N\n"},
        {{"-mrm", "b.mmb"}, "", "Usage: -mrm mmbfile N\n"},
        // One argument too many: nothing of the list is done.
        {{"-mlock", "b.mmb", "1", "1"}, "", "Usage: -mlock mmbfile N\n"},
        {{"-mdrive", "b.mmb", "0", "1", "x"}, "", "Usage: -mdrive mmbfile D N\n"},
        {{"-mget", "b.mmb", "1", "x.ssd", "y.ssd"}, "", "Usage: -mget mmbfile N image\n"},
        {{"-mnew", "b.mmb", "c.mmb"}, "", "Usage: -mnew mmbfile\n"},
        {{"-mrm", "b.ssd", "1"}, "", "File b.ssd is no MMB file: its name does not end in .mmb\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + ": " + c.message);
        const outcome r = run_vasket(dir, c.args, c.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.message);
        EXPECT_EQ(r.err, "");
        // The file is compared after each run, so a command that writes first and refuses
        // afterwards is caught.
        EXPECT_EQ(dir.read("b.mmb"), before);
    }
}

// Most cases have a name waiting on standard input. The expected output has no question in it,
// which shows that the arguments were counted first and the name was not asked for.
TEST(MmbSlots, AMissingArgumentGivesTheUsageLineBeforeAnyQuestion)
{
    // Only the MMB file is ever asked for; without it the rest is missing too.
    scratch_dir dir;
    const std::string before = mmb_with({{1, 0x0F, "OPEN", disc("O", "o")}});
    dir.write("b.mmb", before);
    // -mrecat and -mnew can go on with a file name alone, so these two do ask, and fail because
    // the input has ended. The case without arguments asks for the option, and the usage line
    // follows on the same line since the answer's line break is not part of the output. With b.ssd
    // the missing argument is reported ahead of the wrong name.
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string out;
    } cases[] = {
        {{"-mput"}, "b.mmb\n", "Usage: -mput mmbfile N image\n"},
        {{"-mget"}, "b.mmb\n", "Usage: -mget mmbfile N image\n"},
        {{"-mlock"}, "b.mmb\n", "Usage: -mlock mmbfile N\n"},
        {{"-munlock"}, "", "Usage: -munlock mmbfile N\n"},
        {{"-mextend"}, "b.mmb\n", "Usage: -mextend mmbfile chunks\n"},
        {{"-mrestore", "b.mmb"}, "", "Usage: -mrestore mmbfile N\n"},
        {{"-mrecat"}, "", "Name of the MMB file?\nno answer: standard input has ended\n"},
        {{"-mrm"}, "b.mmb\n", "Usage: -mrm mmbfile N\n"},
        {{"-mdrive"}, "b.mmb\n", "Usage: -mdrive mmbfile D N\n"},
        {{}, "-mrm\nb.mmb\n", "Which option?Usage: -mrm mmbfile N\n"},
        {{"-mput", "b.ssd", "1"}, "", "Usage: -mput mmbfile N image\n"},
        {{"-mnew"}, "", "Name of the MMB file?\nno answer: standard input has ended\n"}, // a name is all it needs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + " " + c.input);
        const outcome r = run_vasket(dir, c.args, c.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read("b.mmb"), before);
        EXPECT_EQ(dir.files(), std::vector<std::string>{"b.mmb"});
    }
}

// Image 600 is put in, read, renamed, locked, given to a drive and taken out again, and the bytes
// are checked at offsets worked out by hand. A command that used the first chunk's table or left
// out the second table's 8192 bytes would miss them.
TEST(MmbSlots, ImagesOfTheSecondChunkOfAnExtendedFileUseItsOwnTable)
{
    scratch_dir dir;
    // Two chunks (byte 8 = 0xA1); the file ends after the second table. Image 600 is
    // image 89 of chunk 1: entry at chunk + 16 x 90, bytes at chunk + 8192 + 89 x 204800.
    std::string first(table, '\0');
    first.replace(0, 9, std::string("\x00\x01\x02\x03\x00\x00\x00\x00\xA1", 9));
    std::string second(table, '\0');
    for (int i = 0; i < 511; ++i)
        first[16 * (i + 1) + 15] = second[16 * (i + 1) + 15] = '\xF0';
    // The file ends at 104669184, right behind the second table, so slot 600 lies past its end.
    write_sparse(dir, "x.mmb", {{0, first}, {chunk, second}});
    const std::string img = disc("SECOND CHUNK", std::string(2000, 's'));
    dir.write("img.ssd", img);
    // Position 90 in the table, since image 89 comes behind the 16 unused bytes: 104660992 + 1440
    // = 104662432.
    const long entry = chunk + 16 * 90;
    // 104660992 + 8192 + 89 x 204800 = 122896384.
    const long start = chunk + table + 89 * slot_bytes;

    EXPECT_EQ(run_vasket(dir, {"-mput", "x.mmb", "600", "img.ssd"}).out, " img.ssd > x.mmb:600\n");
    // The file grows just to the end of the slot that was written, not to the end of the chunk.
    EXPECT_EQ(dir.size("x.mmb"), start + slot_bytes);
    // A title of 12 characters fills its field. Three zero bytes and the status make up the 16.
    EXPECT_EQ(read_range(dir, "x.mmb", entry, 16), std::string("SECOND CHUNK\0\0\0\x0F", 16));
    EXPECT_EQ(read_range(dir, "x.mmb", start, slot_bytes), padded(img));

    // The image commands find the image there too.
    EXPECT_EQ(run_vasket(dir, {"-crc", "x.mmb:600"}).out, run_vasket(dir, {"-crc", "img.ssd"}).out);
    EXPECT_EQ(run_vasket(dir, {"-ren", "x.mmb:600", "FILE", "RENAMED"}).status, 0);
    // The first file's name stands 8 bytes into the catalogue: seven characters, then the
    // directory character. RENAMED uses all seven, so no spaces show.
    EXPECT_EQ(read_range(dir, "x.mmb", start + 8, 8), "RENAMED$");
    // The name is put back because the image taken out below is compared with the original bytes.
    EXPECT_EQ(run_vasket(dir, {"-ren", "x.mmb:600", "RENAMED", "FILE"}).status, 0);

    // From here on the image is locked. Giving it to a drive and taking it out must still work,
    // and the status byte read below must be 00.
    EXPECT_EQ(run_vasket(dir, {"-mlock", "x.mmb", "600"}).status, 0);
    EXPECT_EQ(run_vasket(dir, {"-mdrive", "x.mmb", "2", "600"}).status, 0);
    EXPECT_EQ(run_vasket(dir, {"-mget", "x.mmb", "600", "back.ssd"}).status, 0);
    EXPECT_EQ(dir.read("back.ssd"), padded(img));
    EXPECT_EQ(read_range(dir, "x.mmb", entry + 15, 1), std::string(1, '\0'));

    // Chunk 0 is untouched but for the drive bytes: 600 = 0x258.
    std::string expected_first = first;
    // Drive 2 has its low byte at 2 and its high byte at 6. Image numbers are counted through the
    // whole file, so the drive gets 600 and not 89, and the bytes stand in the first table.
    expected_first[2] = 0x58;
    expected_first[6] = 0x02;
    EXPECT_EQ(read_range(dir, "x.mmb", 0, table), expected_first);
    EXPECT_EQ(run_vasket(dir, {"-c", "x.mmb"}).out, "MMB file x.mmb, 1022 images\n" + column_header +
                                                         " 600  SECOND CHUNK  read-only\n" + footer({0, 1, 600, 3}, 1));
    // With two chunks the last image is 2 x 511 - 1 = 1021.
    EXPECT_EQ(run_vasket(dir, {"-mrm", "x.mmb", "1022"}).out, "File x.mmb has no image 1022: its last image is 1021\n");

    // Image 1000, of four digits, is image 489 of chunk 1, and an image command edits it there.
    const long entry_1000 = chunk + 16 * 490;
    const long start_1000 = chunk + table + 489 * slot_bytes;
    ASSERT_EQ(run_vasket(dir, {"-mput", "x.mmb", "1000", "img.ssd"}).status, 0);
    // -title has two places to change: the entry in the second table and the catalogue in the
    // slot. The reads below look at both.
    EXPECT_EQ(run_vasket(dir, {"-title", "x.mmb:1000", "THOUSAND"}).status, 0);
    EXPECT_EQ(read_range(dir, "x.mmb", entry_1000, 16), std::string("THOUSAND\0\0\0\0\0\0\0\x0F", 16));
    EXPECT_EQ(read_range(dir, "x.mmb", start_1000, 8), "THOUSAND");
    // The title was SECOND CHUNK, with its last four letters in bytes 256-259. THOUSAND has eight
    // letters, so those four bytes must go to zero.
    EXPECT_EQ(read_range(dir, "x.mmb", start_1000 + 256, 4), std::string(4, '\0'));
    const std::string listed = run_vasket(dir, {"-crc", "x.mmb:1000"}).out;
    // The titles differ now, so the two listings are compared behind them: one from the line that
    // begins with 800, the other from its character 20.
    EXPECT_EQ(listed.substr(listed.find("\n800 ") + 1), run_vasket(dir, {"-crc", "img.ssd"}).out.substr(20));
}

TEST(MmbSlots, EachTableChangeIsOneWriteToTheFile)
{
    // strace shows the writes to the MMB file's descriptor; a kill between two
    // writes of one change would leave half of it.
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace cannot trace here";
    // A status is one byte, an entry 16, the drive numbers 8 and a title 12, and each of these
    // changes must go out in one piece. For -mput the order matters as well: the slot is marked
    // unformatted before its bytes are written, and the full entry comes last. For -mextend the
    // header byte comes last, so that the header does not announce a chunk whose table is not yet
    // there.
    const struct {
        std::vector<std::string> args;
        long first;   // bytes of the first write to the MMB file
        long last;    // and of the last
        int writes;   // how many there are; 0: not counted (the image's bytes)
    } cases[] = {
        {{"-mlock", "b.mmb", "1"}, 1, 1, 1},
        {{"-munlock", "b.mmb", "0"}, 1, 1, 1},
        {{"-mrm", "b.mmb", "1"}, 16, 16, 1},
        {{"-mdrive", "b.mmb", "2", "1"}, 8, 8, 1},
        {{"-mput", "b.mmb", "1", "ok.ssd"}, 1, 16, 0}, // marked unformatted first, the entry last
        {{"-mput", "b.mmb", "1", "b.mmb:0"}, 1, 16, 0},
        {{"-mrestore", "b.mmb", "2"}, 16, 16, 1},
        {{"-mrecat", "b.mmb"}, 12, 12, 1},
        {{"-mextend", "b.mmb", "2"}, 8192, 1, 3}, // the new table, the room of its images, byte 8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        scratch_dir dir;
        // One file serves all cases: image 1 has a table title that differs from its catalogue,
        // which gives -mrecat one title to write, and image 2 is unformatted over a sound
        // catalogue, which gives -mrestore something to restore.
        dir.write("b.mmb", mmb_with({{0, 0x00, "A", padded(disc("A", "a"))},
                                     {1, 0x0F, "OLD", padded(disc("B", "b"))},
                                     {2, 0xF0, "", padded(disc("C", "c"))}}));
        dir.write("ok.ssd", disc("OK", "k"));
        // LeakSanitizer, where the binary has it, cannot work under a tracer.
        std::string command = "cd '" + dir.path() + "' && ASAN_OPTIONS=detect_leaks=0 strace -qq -s 0 " +
                              "-e trace=openat,write,close -o '" + dir.outside("trace") + "' '" + vasket_binary() + "'";
        // The arguments go to the shell without quotes, so those in the table above must not
        // contain spaces or characters the shell acts on.
        for (const std::string& a : c.args)
            command += " " + a;
        // strace ends with the status of the program it traced, so zero here means that the
        // command did its work and was not refused.
        ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0);

        std::ifstream trace(dir.outside("trace"));
        // An open that failed shows a result of -1, which the digits do not match, so only a
        // descriptor that was really given is taken.
        const std::regex open_line(R"(^openat\(AT_FDCWD, "b\.mmb", .*\) = (\d+))");
        // The second number is the size the program asked to write, the call's last argument.
        const std::regex write_line(R"(^write\((\d+), .*, (\d+)\)\s+= )");
        const std::regex close_line(R"(^close\((\d+)\))");
        // The descriptor of b.mmb while it is open, empty otherwise. The system gives a closed
        // number out again, so it has to be forgotten at the close; else writes to another file
        // would be counted as writes to the MMB file.
        std::string fd;
        std::vector<long> sizes;
        for (std::string line; std::getline(trace, line);) {
            std::smatch m;
            if (std::regex_search(line, m, open_line))
                fd = m[1];
            else if (!fd.empty() && std::regex_search(line, m, write_line) && m[1] == fd)
                sizes.push_back(std::stol(m[2]));
            else if (!fd.empty() && std::regex_search(line, m, close_line) && m[1] == fd)
                fd.clear();
        }
        // front and back must not be called on an empty vector, so a trace without writes ends the
        // test here.
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.front(), c.first);
        EXPECT_EQ(sizes.back(), c.last);
        if (c.writes > 0) {
            EXPECT_EQ(static_cast<int>(sizes.size()), c.writes);
        }
    }
}

TEST(MmbSlots, AWriteThatFailsIsReportedAndLeavesNoFileOrImageHalfMade)
{
    // A file-size limit stops the writes as a full disc would.
    const std::string a = padded(disc("A", "a"));
    const std::string old = disc("OLD", "o");
    // 8192 + 204800 + 100000 = 312992. Slot 1 runs from 212992 to 417792, so the table and slot 0
    // are within the limit and the write to slot 1 stops on the way.
    const long limit = table + slot_bytes + 100000; // inside slot 1
    {
        scratch_dir dir;
        dir.write("b.mmb", mmb_with({{0, 0x0F, "A", a}, {1, 0x0F, "OLD", old}}));
        // The file in the image is 150000 bytes long, so the limit cuts into its data and not
        // merely into the padding.
        dir.write("new.ssd", padded(disc("NEW", std::string(150000, 'n'))));
        run_options limited;
        limited.file_size_limit = limit;
        const outcome r = run_vasket_with(dir, {"-mput", "b.mmb", "1", "new.ssd"}, limited);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "File b.mmb cannot be written\n");
        // The slot was marked unformatted before its bytes were written, and stays so.
        const std::string after = dir.read("b.mmb");
        // How much of the slot was written before the failure is left open; the file just cannot
        // have passed the limit.
        EXPECT_LE(static_cast<long>(after.size()), limit);
        // The title OLD is still in the entry, since marking the slot changes the status byte
        // alone. The empty image makes mmb_with end the expected file exactly at the start of slot
        // 1.
        EXPECT_EQ(after.substr(0, table + slot_bytes), mmb_with({{0, 0x0F, "A", a}, {1, 0xF0, "OLD", ""}}));
        EXPECT_EQ(run_vasket(dir, {"-c", "b.mmb"}).out,
                  "MMB file b.mmb, 511 images\n" + column_header + "   0  A             read-write\n" + footer({0, 1, 2, 3}, 1));
    }
    // These two commands make a new file, and the part that could be written must not stay behind.
    // The limit of 100000 bytes lies above a table and below an image, so -mnew fails among its
    // images and -mget inside the one it copies.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-mnew", "new.mmb"}, "File new.mmb cannot be written\n"},
        {{"-mget", "b.mmb", "0", "out.ssd"}, "File out.ssd cannot be written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        scratch_dir dir;
        dir.write("b.mmb", mmb_with({{0, 0x0F, "A", a}}));
        run_options limited;
        limited.file_size_limit = 100000;
        const outcome r = run_vasket_with(dir, c.args, limited);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.message);
        EXPECT_EQ(dir.files(), std::vector<std::string>{"b.mmb"});
    }
}

// The words tried are a capital letter, longer words, a shorter one and the bare beginning. All
// must end as an unknown option, without asking anything or making x.ssd.
TEST(MmbSlots, OnlyTheExactWordsAreSlotCommands)
{
    for (const char* word : {"-Mnew", "-mput2", "-mge", "-mlocked", "-mrmx", "-mdrives", "-m"}) {
        SCOPED_TRACE(word);
        scratch_dir dir;
        dir.write("b.mmb", mmb_with({{0, 0x0F, "A", disc("A", "a")}}));
        const outcome r = run_vasket(dir, {word, "b.mmb", "0", "x.ssd"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, golden("bad_option.txt"));
        EXPECT_EQ(dir.files(), std::vector<std::string>{"b.mmb"});
    }
}

namespace {
// Images 0 and 1 read-write with files past track 0, image 2 read-only, the
// rest unformatted; the file ends after image 2.
std::string three_images()
{
    // The titles in the catalogues equal those given to the table at the end, as -check would
    // otherwise not call the images sound. Padding makes the file 8192 + 3 x 204800 = 622592 bytes
    // long, and the tests rely on these offsets.
    const std::string zero = image_with({{'$', "ELITE", 0x1900, 0x8023, std::string(3000, 'e')},
                                         {'A', "DATA", 0, 0, "abc"}, {'$', "BIG", 0, 0, std::string(9000, 'b')}},
                                        "ZERO", 800, 3);
    const std::string one = image_with({{'$', "ONE", 0, 0, std::string(5000, '1')}, {'B', "TWO", 0, 0, "22"}}, "ONE");
    const std::string two = image_with({{'$', "RO", 0, 0, "r"}}, "TWO");
    return mmb_with({{0, 0x0F, "ZERO", padded(zero)}, {1, 0x0F, "ONE", padded(one)}, {2, 0x00, "TWO", padded(two)}});
}
} // namespace

// The property that ties the images of an MMB file to image files: a command on
// beeb.mmb:1 gives what it gives on the image taken out with -mget, put back
// with -mput; and nothing outside image 1 and its table entry changes.
TEST(MmbImages, ACommandOnAnImageDoesWhatItDoesOnThatImageTakenOut)
{
    // -title changes the table as well as the catalogue. It is done directly in one directory, and
    // by -mput from the image's catalogue in the other, so both ways must lead to the same entry.
    const struct {
        const char* what;
        std::vector<std::string> args; // IMAGE stands for the image name
    } cases[] = {
        {"list", {"-crc", "IMAGE"}},
        {"add", {"-a", "IMAGE", "NEW"}},
        {"delete", {"-d", "IMAGE", "$.ONE"}},
        {"compact", {"-min", "IMAGE"}},
        {"title", {"-title", "IMAGE", "RETITLED"}},
        {"boot option", {"-opt", "IMAGE", "2"}},
        {"lock", {"-lock", "IMAGE", "#.*"}},
        {"rename", {"-ren", "IMAGE", "B.TWO", "C.THREE"}},
    };
    const std::string beeb = three_images();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both directories start with the same files. In one the command works on beeb.mmb:1; in
        // the other the image is taken out, changed as a file of its own and put back.
        scratch_dir in_place, taken_out;
        for (const scratch_dir* d : {&in_place, &taken_out}) {
            d->write("beeb.mmb", beeb);
            d->write("NEW", std::string(4000, 'n'));
            d->write("NEW.inf", "$.NEW 1900 8023");
        }
        // with_image puts the image's name where IMAGE stands, so both runs differ in that name
        // alone.
        const outcome r = run_vasket(in_place, with_image(c.args, "beeb.mmb:1"));

        ASSERT_EQ(run_vasket(taken_out, {"-mget", "beeb.mmb", "1", "x.ssd"}).status, 0);
        const outcome alone = run_vasket(taken_out, with_image(c.args, "x.ssd"));
        ASSERT_EQ(run_vasket(taken_out, {"-mput", "beeb.mmb", "1", "x.ssd"}).status, 0);

        EXPECT_EQ(r.status, alone.status);
        EXPECT_EQ(r.out, alone.out);
        // The strongest check: the two MMB files must be equal byte for byte. The comparisons
        // after it show that both are also right outside image 1, where they could be wrong in the
        // same way.
        EXPECT_EQ(in_place.read("beeb.mmb"), taken_out.read("beeb.mmb"));
        const std::string after = in_place.read("beeb.mmb");
        // Bytes 0-15 are the header and 16-31 the entry of image 0.
        EXPECT_EQ(after.substr(0, 32), beeb.substr(0, 32)) << "the drives and image 0's entry";
        // Bytes 32-47, image 1's entry, are left out. The image bytes on the right come from the
        // changed file itself, so this line compares the rest of the table and nothing else.
        EXPECT_EQ(after.substr(48), beeb.substr(48).substr(0, table - 48) + after.substr(table))
            << "the table after image 1's entry";
        EXPECT_EQ(after.substr(table, slot_bytes), beeb.substr(table, slot_bytes)) << "image 0";
        EXPECT_EQ(after.substr(table + 2 * slot_bytes), beeb.substr(table + 2 * slot_bytes)) << "image 2";
        if (std::string(c.what) == "compact") {
            // Compacting leaves a copy of the image as it was, a whole slot of 204800 bytes.
            EXPECT_EQ(in_place.read("beeb.mmb.1%"), beeb.substr(table + slot_bytes, slot_bytes));
        }
    }
}

// Image 2 is locked, image 3 unformatted and 600 past the end. The other cases name no image, ask
// for a change that a slot does not allow or give a selector that is not a number.
TEST(MmbImages, ImagesThatCannotBeChangedAreRefusedAndTheFileKept)
{
    const std::string beeb = three_images();
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"-d", "beeb.mmb:2", "RO"}, "Image beeb.mmb:2 is read-only\n"},
        {{"-a", "beeb.mmb:2", "NEW"}, "Image beeb.mmb:2 is read-only\n"},
        {{"-title", "beeb.mmb:2", "X"}, "Image beeb.mmb:2 is read-only\n"},
        {{"-min", "beeb.mmb:2"}, "Image beeb.mmb:2 is read-only\n"},
        {{"-c", "beeb.mmb:3"}, "Image beeb.mmb:3 is unformatted\n"},
        {{"-a", "beeb.mmb:3", "NEW"}, "Image beeb.mmb:3 is unformatted\n"},
        {{"-c", "beeb.mmb:600"}, "File beeb.mmb has no image 600: its last image is 510\n"},
        {{"-crc", "beeb.mmb"}, "File beeb.mmb is an MMB file: name one of its images, as in beeb.mmb:0\n"},
        {{"-80", "beeb.mmb:1"}, "Image beeb.mmb:1 keeps its size: an MMB image holds 800 sectors\n"},
        {{"-new", "beeb.mmb"}, "File beeb.mmb is an MMB file: -mnew makes a blank one, -mput puts an image into it\n"},
        {{"-a", "none.mmb:0", "NEW"}, "File none.mmb cannot be opened\n\n"},
        // Image numbers with any number of digits, shown without leading zeros.
        {{"-c", "beeb.mmb:000000000003"}, "Image beeb.mmb:3 is unformatted\n"},
        {{"-c", "beeb.mmb:1234567"}, "File beeb.mmb has no image 1234567: its last image is 510\n"},
        {{"-crc", "beeb.mmb:00123456789012"}, "File beeb.mmb has no image 123456789012: its last image is 510\n"},
        {{"-check", "beeb.mmb:0000600"}, "beeb.mmb:600: File beeb.mmb has no image 600: its last image is 510\n"},
        // Words that are no image number.
        {{"-c", "beeb.mmb:x7"}, "Selector \"x7\" of beeb.mmb is not an image number\n"},
        {{"-d", "beeb.mmb:-1", "RO"}, "Selector \"-1\" of beeb.mmb is not an image number\n"},
        {{"-c", "beeb.mmb:1 "}, "Selector \"1 \" of beeb.mmb is not an image number\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Each case has a directory of its own with NEW and its .inf file in it, so that the
        // adding commands have something to add and the image is the reason for the refusal.
        scratch_dir dir;
        dir.write("beeb.mmb", beeb);
        dir.write("NEW", "n");
        dir.write("NEW.inf", "$.NEW 0 0");
        const outcome r = run_vasket(dir, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read("beeb.mmb"), beeb);
        // Adding to an MMB file that does not exist must not create it.
        EXPECT_FALSE(dir.exists("none.mmb"));
    }
    // A read-only image is still read.
    scratch_dir dir;
    dir.write("beeb.mmb", beeb);
    // The same image 2 that refused the changes above.
    EXPECT_EQ(run_vasket(dir, {"-c", "beeb.mmb:2"}).status, 0);
}

TEST(MmbImages, LeadingZerosNameTheSameImage)
{
    scratch_dir dir;
    dir.write("beeb.mmb", three_images());
    const outcome plain = run_vasket(dir, {"-crc", "beeb.mmb:1"});
    // Without this, two runs that fail with the same message would count as equal.
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(run_vasket(dir, {"-crc", "beeb.mmb:0000000000001"}).out, plain.out);
    // The answer gives the number without its leading zeros, as the messages do.
    EXPECT_EQ(run_vasket(dir, {"-check", "beeb.mmb:0000000000001"}).out, "beeb.mmb:1: sound\n");
}

// FAT and exFAT, where MMB files live, take no ":" in a name.
TEST(MmbImages, TheBackupOfACompactedImageIsAnImageFileOfAPlainName)
{
    scratch_dir dir;
    const std::string beeb = three_images();
    dir.write("beeb.mmb", beeb);
    const std::string before = run_vasket(dir, {"-crc", "beeb.mmb:1"}).out;

    // The number is typed as 001, and the backup is still named after image 1, so the same image
    // cannot get backups under several names.
    const outcome r = run_vasket(dir, {"-min", "beeb.mmb:001"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"beeb.mmb", "beeb.mmb.1%"}));
    // The copy is the slot as it was before compacting, all 204800 bytes.
    EXPECT_EQ(dir.read("beeb.mmb.1%"), beeb.substr(table + slot_bytes, slot_bytes));
    // It is read as the single-sided image it is.
    EXPECT_EQ(run_vasket(dir, {"-crc", "beeb.mmb.1%"}).out, before);
    EXPECT_EQ(run_vasket(dir, {"-check", "beeb.mmb.1%"}).out, "beeb.mmb.1%: sound\n");
}

// Image 0 is not the last: a file that runs past its end is cut there, and the
// bytes of image 1 after it are never taken for the file's.
TEST(MmbImages, AFileRunningPastItsImageStopsAtTheImagesEnd)
{
    // Twenty sectors of data. The catalogue entry is changed below so that the file starts near
    // the end of the image.
    std::string zero = image_with({{'$', "PAST", 0, 0, std::string(20 * 256, 'p')}}, "ZERO");
    // The file starts at sector 790 (0x316): 10 of its 20 sectors are in the image.
    zero[256 + 8 + 6] = static_cast<char>((zero[256 + 8 + 6] & 0xFC) | 3);
    // The low eight bits of the start sector; the two high bits were set to 3 in the byte before,
    // leaving that byte's other six bits alone. 3 x 256 + 22 = 790.
    zero[256 + 8 + 7] = 0x16;
    // Keeps the catalogue's two sectors and drops the data, which image_with had put at the file's
    // old place, then fills the slot up with zero bytes.
    zero = padded(zero.substr(0, 512));
    // 790 x 256 = 202240, and ten sectors more are 204800, exactly the end of the slot.
    zero.replace(790 * 256, 10 * 256, std::string(10 * 256, 'p'));
    // Image 1 follows directly, and its bytes are not the letter p, so the comparison at the end
    // would show if any of them were taken for the file's.
    const std::string one = padded(image_with({{'$', "ONE", 0, 0, std::string(5000, '1')}}, "ONE"));

    scratch_dir dir;
    dir.write("beeb.mmb", mmb_with({{0, 0x0F, "ZERO", zero}, {1, 0x0F, "ONE", one}}));

    const outcome crc = run_vasket(dir, {"-crc", "beeb.mmb:0"});
    EXPECT_EQ(crc.status, 1);
    EXPECT_TRUE(crc.out.ends_with("unexpected end of the diskimage at file $.PAST\n\n")) << crc.out;

    const outcome e = run_vasket(dir, {"-e", "beeb.mmb:0"});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.out, "unexpected end of the diskimage at file $.PAST\n\n");
    // The ten sectors that lie inside the image are written, 2560 bytes, although the run ends
    // with status 1.
    EXPECT_EQ(dir.read("beeb.0.$_PAST"), std::string(10 * 256, 'p'));
}

// The names of the extracted files carry the image's number, as in beeb.1, so that files from two
// images of one MMB file do not meet under one name.
TEST(MmbImages, ExtractionNamesTheFilesAfterTheImageAndKeepsTheFile)
{
    scratch_dir dir;
    const std::string beeb = three_images();
    dir.write("beeb.mmb", beeb);

    const outcome r = run_vasket(dir, {"-er", "beeb.mmb:1"});

    EXPECT_EQ(r.status, 0);
    // -er reports that it keeps the MMB file, and the last comparison shows that it is unchanged.
    EXPECT_EQ(r.out, "MMB file beeb.mmb kept, it holds other images\n");
    EXPECT_EQ(dir.read("beeb.1.$_ONE"), std::string(5000, '1'));
    EXPECT_EQ(dir.read("beeb.1.B_TWO"), "22");
    EXPECT_TRUE(dir.exists("beeb.1.cat"));
    EXPECT_EQ(dir.read("beeb.mmb"), beeb);
}

// A title of 12 characters is the longest the table's field takes. In the catalogue it is split,
// eight characters at the start of the first sector and four at the start of the second, and both
// places are read back.
TEST(MmbImages, ANewTitleIsKeptInTheTable)
{
    scratch_dir dir;
    const std::string beeb = three_images();
    dir.write("beeb.mmb", beeb);

    EXPECT_EQ(run_vasket(dir, {"-title", "beeb.mmb:0", "TWELVE CHARS"}).status, 0);

    const std::string after = dir.read("beeb.mmb");
    EXPECT_EQ(after.substr(16, 16), std::string("TWELVE CHARS\0\0\0\x0F", 16));
    EXPECT_EQ(after.substr(table, 8), "TWELVE C");
    EXPECT_EQ(after.substr(table + 256, 4), "HARS");
}

TEST(MmbImages, ATitleTheCatalogueHoldsAlreadyIsStillPutInTheTable)
{
    // Another tool left the table behind the catalogue: -title brings it in step.
    scratch_dir dir;
    // The table says STALE TITLE while the catalogue in the slot already says NEW.
    const std::string before = mmb_with({{1, 0x0F, "STALE TITLE", padded(disc("NEW", "n"))}});
    dir.write("b.mmb", before);

    // The title asked for equals the one in the catalogue, so a command that looked there alone
    // would find nothing to do.
    const outcome r = run_vasket(dir, {"-title", "b.mmb:1", "NEW"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    std::string after = before;
    // Image 1's title field starts at byte 32. All 12 bytes are expected anew, so that no letters
    // of the longer old title stay behind the new one.
    after.replace(32, 12, std::string("NEW\0\0\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(dir.read("b.mmb"), after);
}

// The name of the MMB file stands for its formatted images, and the unformatted ones are passed
// over without a word. An unformatted image named by itself is an error, gets its own line and
// makes the status 1.
TEST(MmbImages, CheckTakesEveryFormattedImage)
{
    scratch_dir dir;
    dir.write("beeb.mmb", three_images());

    const outcome r = run_vasket(dir, {"-check", "beeb.mmb", "beeb.mmb:7"});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "beeb.mmb:0: sound\nbeeb.mmb:1: sound\nbeeb.mmb:2: sound\n"
                     "beeb.mmb:7: Image beeb.mmb:7 is unformatted\n");
}

// The damage of a table: each kind gives its line, naming the file, and the
// run ends with status 1; a drive naming an unformatted image and the status
// FF are no damage. The file here: images 0 and 1 formatted, the rest of the
// table as each case changes it.
TEST(MmbCheck, EachDamageOfTheTableGivesItsLine)
{
    const std::string games = padded(disc("GAMES", "g"));
    const std::string other = padded(disc("OTHER", "o"));
    // Builds the two sound images and adds the slots of the case behind them. The added slots come
    // last, so one with number 0 or 1 would take the place of a sound image.
    const auto file = [&](std::vector<slot> more, std::array<int, 4> drives = {0, 1, 2, 3}) {
        std::vector<slot> slots{{0, 0x0F, "GAMES", games}, {1, 0x00, "OTHER", other}};
        slots.insert(slots.end(), more.begin(), more.end());
        return mmb_with(slots, drives);
    };
    // The title field holds GAMES, a zero byte and then an X. A comparison that stopped at the
    // zero would call it equal to the catalogue title, so this case asks for the bytes behind it
    // too.
    std::string zero_after = file({});
    zero_after.replace(16, 12, std::string("GAMES\0X\0\0\0\0\0", 12));
    std::string announces_16 = file({});
    announces_16[8] = '\xAF';
    // The lines of the two images. Damage to the header, the drives or a status comes before them
    // and does not keep the images from being called sound.
    const std::string sound_lines = "b.mmb:0: sound\nb.mmb:1: sound\n";
    const struct {
        const char* what;
        std::string mmb;
        std::string lines;
    } cases[] = {
        {"sound, drive 3 on an unformatted image, image 7 invalid", file({{7, 0xFF, "GONE", ""}}), sound_lines},
        {"a drive past the last image", file({}, {0, 1, 511, 1000}),
         "b.mmb: drive 2 names image 511, past the last image 510\n"
         "b.mmb: drive 3 names image 1000, past the last image 510\n" + sound_lines},
        {"statuses of no meaning", file({{4, 0x3C, "ODD", ""}, {9, 0x01, "", ""}}),
         "b.mmb: image 4 has status 3C, which is none of 00, 0F, F0 and FF\n"
         "b.mmb: image 9 has status 01, which is none of 00, 0F, F0 and FF\n" + sound_lines},
        {"titles that differ", mmb_with({{0, 0x0F, "STALE TITLE", games}, {1, 0x00, "", other}}),
         "b.mmb:0: table title \"STALE TITLE\" differs from the catalogue title \"GAMES\"\n"
         "b.mmb:1: table title \"\" differs from the catalogue title \"OTHER\"\n"},
        {"a byte after a zero in the table title", zero_after,
         "b.mmb:0: table title \"GAMES\\x00X\" differs from the catalogue title \"GAMES\"\n"
         "b.mmb:1: sound\n"},
        {"a header announcing 16 chunks over one", announces_16,
         "b.mmb: the header announces 16 chunks (8176 images), the file holds the table of 1 (511 images)\n" +
             sound_lines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        dir.write("b.mmb", c.mmb);
        const outcome r = run_vasket(dir, {"-check", "b.mmb"});
        EXPECT_EQ(r.out, c.lines);
        // The status is 0 just for the case whose output is the two sound lines and nothing more.
        EXPECT_EQ(r.status, c.lines == sound_lines ? 0 : 1);
        // -check reports damage and does not mend it.
        EXPECT_EQ(dir.read("b.mmb"), c.mmb);
    }
}

// A file cut inside its second table, and one whose byte 8 announces 16 chunks
// over two: -c says so, -check reports it and ends with status 1. An image
// named alone is checked without the table's own damage.
TEST(MmbCheck, AFileThatHoldsFewerTablesThanItsHeaderAnnouncesSaysSo)
{
    std::string first(table, '\0');
    std::string second(table, '\0');
    for (int i = 0; i < 511; ++i)
        first[16 * (i + 1) + 15] = second[16 * (i + 1) + 15] = '\xF0';
    // Eight bytes, so that byte 8 is left for the cases, which set it in turn.
    first.replace(0, 8, std::string("\x00\x01\x02\x03\x00\x00\x00\x00", 8));
    first.replace(16, 16, std::string("GAMES\0\0\0\0\0\0\0\0\0\0\x0F", 16));
    const std::string games = disc("GAMES", "g");
    // In the first case the second table is there for 100 of its 8192 bytes, which makes it no
    // table at all: the file counts as one chunk. In the second case it is whole and counts,
    // though the header announces far more.
    const struct {
        const char* what;
        char byte8;
        long second_bytes; // how much of the second table the file holds
        std::string announced;
    } cases[] = {
        {"three chunks, cut inside the second table", '\xA2', 100,
         "the header announces 3 chunks (1533 images), the file holds the table of 1 (511 images)"},
        {"sixteen chunks over two", '\xAF', table,
         "the header announces 16 chunks (8176 images), the file holds the tables of 2 (1022 images)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        first[8] = c.byte8;
        // The image goes in behind the first table, the second table at the start of chunk 1. The
        // last piece sets the end of the file.
        write_sparse(dir, "x.mmb", {{0, first}, {table, games}, {chunk, second.substr(0, c.second_bytes)}});
        const int images = c.second_bytes == table ? 1022 : 511;

        const outcome listing = run_vasket(dir, {"-c", "x.mmb"});
        EXPECT_EQ(listing.status, 0);
        EXPECT_EQ(listing.out, "MMB file x.mmb, " + std::to_string(images) + " images\nCut short: " + c.announced +
                                   "\n" + column_header + "   0  GAMES         read-write\n" + footer({0, 1, 2, 3}, 1));

        const outcome check = run_vasket(dir, {"-check", "x.mmb"});
        EXPECT_EQ(check.status, 1);
        EXPECT_EQ(check.out, "x.mmb: " + c.announced + "\nx.mmb:0: sound\n");
        // The same image without its file's damage: one line and status 0.
        const outcome one = run_vasket(dir, {"-check", "x.mmb:0"});
        EXPECT_EQ(one.status, 0);
        EXPECT_EQ(one.out, "x.mmb:0: sound\n");
    }
}

// -json gives each image of an MMB file its table entry's status and title, the
// file's drives and the table's damage; the exit status is that of -check.
TEST(MmbCheck, JsonGivesTheTableOfEachImage)
{
    scratch_dir dir;
    // Two faults lie in the table itself, drive 2 on image 600 and the status 3C of image 3, and
    // one lies with image 0, whose table title is stale.
    dir.write("b.mmb", mmb_with({{0, 0x0F, "STALE", padded(disc("GAMES", "g"))},
                                 {2, 0x00, "OTHER", padded(disc("OTHER", "o"))},
                                 {3, 0x3C, "", ""}},
                                {2, 0, 600, 3}));
    // The file's name gives images 0 and 2, its two formatted ones, and the two images named alone
    // follow in the order of the arguments. That makes four objects.
    const outcome r = run_vasket(dir, {"-json", "b.mmb", "b.mmb:1", "b.mmb:3"});
    EXPECT_EQ(r.status, 1);
    const json_value all = parse_json(r.out, true);
    ASSERT_EQ(all.size(), 4u);
    // The table's two problems go with the images that came from the file's name. Images named
    // alone have none of them, but being unformatted or invalid is a problem of their own.
    const struct {
        const char* name;
        const char* status;
        const char* title;
        std::size_t problems;
        std::size_t table_problems;
    } expected[] = {
        {"b.mmb:0", "read-write", "STALE", 1, 2},
        {"b.mmb:2", "read-only", "OTHER", 0, 2},
        {"b.mmb:1", "unformatted", "", 1, 0},
        {"b.mmb:3", "invalid, status 3C", "", 1, 0},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        const json_value& image = all.at(i);
        EXPECT_EQ(image.at("name").string(), expected[i].name);
        EXPECT_EQ(image.at("status").string(), expected[i].status);
        EXPECT_EQ(image.at("table_title").string(), expected[i].title);
        ASSERT_EQ(image.at("drives").size(), 4u);
        // The number is given as the header holds it, although no such image exists in the file.
        EXPECT_EQ(image.at("drives").at(2).number(), 600);
        EXPECT_EQ(image.at("problems").size(), expected[i].problems);
        EXPECT_EQ(image.at("table_problems").size(), expected[i].table_problems);
    }
    EXPECT_EQ(all.at(0).at("problems").at(0).string(),
              "table title \"STALE\" differs from the catalogue title \"GAMES\"");
    EXPECT_EQ(all.at(0).at("table_problems").at(0).string(), "drive 2 names image 600, past the last image 510");
    EXPECT_EQ(all.at(0).at("table_problems").at(1).string(),
              "image 3 has status 3C, which is none of 00, 0F, F0 and FF");
}

// The damage of a table without a formatted image to carry it: -json gives
// one object for the file, its problems the lines -check prints.
TEST(MmbCheck, JsonGivesTheDamageOfATableWithoutAFormattedImage)
{
    scratch_dir dir;
    // The entry of image 3 is invalid and the rest are unformatted, so no image is left that could
    // carry the problems of the table.
    dir.write("b.mmb", mmb_with({{3, 0x3C, "", ""}}, {0, 1, 2, 600}));
    const outcome check = run_vasket(dir, {"-check", "b.mmb"});
    EXPECT_EQ(check.out, "b.mmb: drive 3 names image 600, past the last image 510\n"
                         "b.mmb: image 3 has status 3C, which is none of 00, 0F, F0 and FF\n"
                         "b.mmb: holds no formatted image\n");
    EXPECT_EQ(check.status, 1);
    const outcome r = run_vasket(dir, {"-json", "b.mmb"});
    EXPECT_EQ(r.status, 1);
    const json_value all = parse_json(r.out, true);
    // One object, named after the file since there is no image to name.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.at(0).at("name").string(), "b.mmb");
    EXPECT_EQ(all.at(0).at("file").string(), "b.mmb");
    // The two lines of damage without the file name in front. The third line of -check, about no
    // formatted image, is not among them.
    ASSERT_EQ(all.at(0).at("problems").size(), 2u);
    EXPECT_EQ(all.at(0).at("problems").at(0).string(), "drive 3 names image 600, past the last image 510");
    EXPECT_EQ(all.at(0).at("problems").at(1).string(), "image 3 has status 3C, which is none of 00, 0F, F0 and FF");
}

namespace {
// A blank table of a chunk after the first: its first 16 bytes zero, every
// image unformatted.
std::string blank_later_table()
{
    // The loop starts at position 1, so the first 16 bytes stay zero: drives and chunk count are
    // held by the first table alone.
    std::string t(table, '\0');
    for (int i = 0; i < 511; ++i)
        t[16 * (i + 1) + 15] = '\xF0';
    return t;
}

// Bytes of the file the disc holds, from its allocated blocks.
long allocated(const scratch_dir& dir, const std::string& name)
{
    // The size of a file counts its holes; the blocks do not. st_blocks is in units of 512 bytes
    // whatever the block size of the file system, and a file that cannot be looked up gives -1.
    struct stat st {};
    return stat(dir.at(name).c_str(), &st) == 0 ? static_cast<long>(st.st_blocks) * 512 : -1;
}
} // namespace

// The old file ends after image 0, so growing also has to fill up the first chunk before the
// second table can stand in its place.
TEST(MmbExtend, GrowingToTwoChunksAddsABlankTableAndTheRoomAndChangesNothingElse)
{
    scratch_dir dir;
    // One chunk, cut after image 0.
    const std::string before = mmb_with({{0, 0x0F, "GAMES", padded(disc("GAMES", "g"))}}, {0, 1, 2, 3});
    dir.write("b.mmb", before);

    const outcome r = run_vasket(dir, {"-mextend", "b.mmb", "2"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // Built in the order of the layout: the header byte for two chunks, zero bytes to the end of
    // chunk 0, the blank table, and zero bytes to the end of chunk 1, 209321984 bytes in all.
    std::string expected = before;
    expected[8] = '\xA1';
    expected.resize(chunk, '\0');
    expected += blank_later_table();
    expected.resize(2 * chunk, '\0');
    // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print both, hundreds of
    // megabytes, if they differed.
    EXPECT_TRUE(dir.read("b.mmb") == expected) << "the file is not the old one with a blank second chunk";

    // The same count again changes nothing; the images of chunk 1 can be used.
    EXPECT_EQ(run_vasket(dir, {"-mextend", "b.mmb", "2"}).status, 0);
    EXPECT_EQ(dir.size("b.mmb"), 2 * chunk);
    dir.write("x.ssd", disc("LAST", "l"));
    // The last image of two chunks, number 510 of chunk 1, whose entry is the last 16 bytes of the
    // second table.
    EXPECT_EQ(run_vasket(dir, {"-mput", "b.mmb", "1021", "x.ssd"}).status, 0);
    EXPECT_EQ(read_range(dir, "b.mmb", chunk + 16 * 511, 16), std::string("LAST\0\0\0\0\0\0\0\0\0\0\0\x0F", 16));
}

TEST(MmbExtend, GrowingToSixteenChunksPutsEachTableInItsPlaceAndTheRoomIsAHole)
{
    scratch_dir dir;
    ASSERT_EQ(run_vasket(dir, {"-mnew", "b.mmb"}).status, 0);
    // Not every file system leaves holes. If the blank file of about 100 megabytes takes less than
    // 10 on the disc, this one does, and the check further down makes sense.
    const bool holes = allocated(dir, "b.mmb") < 10 * 1024 * 1024;
    const std::string first = read_range(dir, "b.mmb", 0, table);

    const outcome r = run_vasket(dir, {"-mextend", "b.mmb", "16"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // 16 x 104660992 = 1674575872 bytes, too many to read whole, so the test looks at chosen
    // places instead.
    EXPECT_EQ(dir.size("b.mmb"), 16 * chunk);
    std::string expected_first = first;
    expected_first[8] = '\xAF';
    EXPECT_EQ(read_range(dir, "b.mmb", 0, table), expected_first);
    // The first added table, one in the middle and the last. A wrong distance between chunks adds
    // up and shows most clearly at 15.
    for (const int c : {1, 7, 15}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(read_range(dir, "b.mmb", c * chunk, table), blank_later_table());
        // The bytes on either side of the table are those of images: zero.
        EXPECT_EQ(read_range(dir, "b.mmb", c * chunk - 4096, 4096), std::string(4096, '\0'));
        EXPECT_EQ(read_range(dir, "b.mmb", c * chunk + table, 4096), std::string(4096, '\0'));
    }
    if (holes) {
        EXPECT_LT(allocated(dir, "b.mmb"), 10 * 1024 * 1024) << "the room of the images takes room on the disc";
    }
    const outcome listing = run_vasket(dir, {"-c", "b.mmb"});
    // 16 x 511 = 8176 images. The column heading follows at once, so there is no line about a file
    // cut short.
    EXPECT_TRUE(listing.out.starts_with("MMB file b.mmb, 8176 images\nImage Title")) << listing.out;
    EXPECT_EQ(run_vasket(dir, {"-check", "b.mmb"}).out, "b.mmb: holds no formatted image\n");
}

// The count asked for is the one the header already announces. The command must go by what the
// file holds, or it would find nothing to do.
TEST(MmbExtend, AFileCutShortIsGivenTheTablesItLacks)
{
    scratch_dir dir;
    // Byte 8 announces three chunks; the file ends inside the second table.
    std::string first = mmb_with({{0, 0x0F, "GAMES", disc("GAMES", "g")}});
    first[8] = '\xA2';
    // The second table is there for 500 bytes, which agree with a blank table, and the third is
    // missing.
    write_sparse(dir, "b.mmb", {{0, first}, {chunk, blank_later_table().substr(0, 500)}});

    EXPECT_EQ(run_vasket(dir, {"-mextend", "b.mmb", "3"}).status, 0);
    EXPECT_EQ(dir.size("b.mmb"), 3 * chunk);
    // The header and image 0 stay as they were; byte 8 is already right for three chunks.
    EXPECT_EQ(read_range(dir, "b.mmb", 0, static_cast<long>(first.size())), first);
    EXPECT_EQ(read_range(dir, "b.mmb", chunk, table), blank_later_table());
    EXPECT_EQ(read_range(dir, "b.mmb", 2 * chunk, table), blank_later_table());
    const outcome check = run_vasket(dir, {"-check", "b.mmb"});
    EXPECT_EQ(check.status, 0);
    // No line about missing tables any more, and status 0.
    EXPECT_EQ(check.out, "b.mmb:0: sound\n");
}

// A file is not made smaller, and bytes that are already where a new table would go are not
// written over. The rest are bad counts, names or files.
TEST(MmbExtend, RefusalsLeaveTheFileAsItWas)
{
    scratch_dir dir;
    std::string two = mmb_with({{0, 0x0F, "A", disc("A", "a")}});
    two[8] = '\xA1';
    write_sparse(dir, "two.mmb", {{0, two}, {chunk, blank_later_table()}});
    // Byte 8 says one chunk, and the file holds another table after it.
    std::string more = blank_later_table();
    more.replace(16, 16, std::string("KEEP ME\0\0\0\0\0\0\0\0\x0F", 16));
    // Chunk 0 says in its byte 8 that it is alone, yet a table with an image entry, KEEP ME,
    // stands where chunk 1 would begin. Growing the file would blank that entry.
    write_sparse(dir, "one.mmb", {{0, mmb_with({})}, {chunk, more}});
    dir.write("cut.mmb", mmb_with({}).substr(0, 100));
    // 17 and 0 lie just outside the range of 1 to 16, and 2x must not be read as 2.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-mextend", "two.mmb", "1"}, "File two.mmb holds 2 chunks: it cannot shrink to 1\n"},
        {{"-mextend", "two.mmb", "17"}, "Chunk count 17: an MMB file holds 1 to 16 chunks\n"},
        {{"-mextend", "two.mmb", "0"}, "Chunk count 0: an MMB file holds 1 to 16 chunks\n"},
        {{"-mextend", "two.mmb", "2x"}, "Chunk count 2x: an MMB file holds 1 to 16 chunks\n"},
        {{"-mextend", "one.mmb", "3"},
         "File one.mmb holds bytes where the table of chunk 1 goes: they are not written over\n"},
        {{"-mextend", "cut.mmb", "2"}, "File cut.mmb is no MMB file: it ends inside its table\n"},
        {{"-mextend", "two.mmb"}, "Usage: -mextend mmbfile chunks\n"},
        {{"-mextend", "two.mmb", "3", "4"}, "Usage: -mextend mmbfile chunks\n"},
        {{"-mextend", "x.ssd", "2"}, "File x.ssd is no MMB file: its name does not end in .mmb\n"},
        {{"-mextend", "none.mmb", "2"}, "File none.mmb cannot be opened\n\n"},
    };
    // Both files are kept for comparison. They are sparse but more than 100 megabytes long, so
    // they are compared once after the loop, and without printing them.
    const std::string two_before = dir.read("two.mmb"), one_before = dir.read("one.mmb");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const outcome r = run_vasket(dir, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.message);
    }
    EXPECT_TRUE(dir.read("two.mmb") == two_before);
    EXPECT_TRUE(dir.read("one.mmb") == one_before);
    EXPECT_EQ(dir.size("cut.mmb"), 100);
    EXPECT_FALSE(dir.exists("none.mmb"));
}

// -mrm clears the title, so the title that comes back can only be the one in the image's
// catalogue. It fills all 12 characters, which shows that both parts of the catalogue title are
// put together.
TEST(MmbRestore, ARemovedImageComesBackWithTheEntryItHadBefore)
{
    scratch_dir dir;
    const std::string games = padded(disc("GAMES DISC 1", std::string(3000, 'g')));
    const std::string before = mmb_with({{0, 0x0F, "A", padded(disc("A", "a"))}, {1, 0x0F, "GAMES DISC 1", games}});
    dir.write("b.mmb", before);

    // Without a removal that worked, the file would equal its old state whatever -mrestore did.
    ASSERT_EQ(run_vasket(dir, {"-mrm", "b.mmb", "1"}).status, 0);
    const outcome r = run_vasket(dir, {"-mrestore", "b.mmb", "1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("b.mmb"), before);

    // An invalid entry over sound bytes comes back too, with the catalogue's title.
    dir.write("b.mmb", mmb_with({{0, 0x0F, "A", padded(disc("A", "a"))}, {1, 0xFF, "WRONG", games}}));
    // The entry said WRONG, with status FF; both are replaced from the catalogue and the file
    // equals the first one again.
    EXPECT_EQ(run_vasket(dir, {"-mrestore", "b.mmb", "1"}).status, 0);
    EXPECT_EQ(dir.read("b.mmb"), before);
}

// Images 0 and 1 are in use and have nothing to restore. Images 2 to 4 are unformatted, but what
// their slots hold is no catalogue, each for a different reason.
TEST(MmbRestore, OnlyAnImageNotFormattedWithASoundCatalogueIsRestored)
{
    scratch_dir dir;
    std::string odd_count = disc("ODD", "o");
    // Byte 5 of the catalogue's second sector, 256 + 5 = 261, counts eight for each file, so 3
    // cannot be a count.
    odd_count[261] = 3;
    // Slot 2 is all zero, so its sector count is 0. Slot 4 has no bytes, and the file ends exactly
    // where it would start.
    const std::string before = mmb_with({{0, 0x0F, "A", padded(disc("A", "a"))},
                                         {1, 0x00, "B", padded(disc("B", "b"))},
                                         {2, 0xF0, "", std::string(slot_bytes, '\0')},
                                         {3, 0xF0, "", padded(odd_count)},
                                         {4, 0xF0, "", ""}});
    dir.write("b.mmb", before);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-mrestore", "b.mmb", "0"}, "Image b.mmb:0 is read-write: only an image that is not formatted can be restored\n"},
        {{"-mrestore", "b.mmb", "1"}, "Image b.mmb:1 is read-only: only an image that is not formatted can be restored\n"},
        {{"-mrestore", "b.mmb", "2"},
         "Image b.mmb:2 holds no sound catalogue: sector count 0 is below 2, the catalogue's own sectors\n"},
        {{"-mrestore", "b.mmb", "3"}, "Image b.mmb:3 holds no sound catalogue: count byte 3 is not a multiple of 8\n"},
        {{"-mrestore", "b.mmb", "4"},
         "Image b.mmb:4 holds no sound catalogue: shorter than 512 bytes (0 bytes): no catalogue\n"},
        {{"-mrestore", "b.mmb", "511"}, "File b.mmb has no image 511: its last image is 510\n"},
        {{"-mrestore", "b.mmb"}, "Usage: -mrestore mmbfile N\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const outcome r = run_vasket(dir, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.message);
        EXPECT_EQ(dir.read("b.mmb"), before);
    }
}

// The titles in the slots are taken as right and copied to the table. The cases are a title that
// agrees, one that is different, one missing in the table, one empty in the catalogue, and one of
// a locked image.
TEST(MmbRecat, TitlesThatDifferTakeTheCatalogueTitleAndOnlyTheirBytesChange)
{
    scratch_dir dir;
    const std::string a = padded(disc("AGREES", "a"));
    const std::string b = padded(disc("NEW TITLE", "b"));
    const std::string c = padded(disc("FROM BLANK", "c"));
    const std::string d = padded(disc("", "d"));
    const std::string e = padded(disc("LOCKED ONE", "e"));
    dir.write("b.mmb", mmb_with({{0, 0x0F, "AGREES", a},
                                 {1, 0x0F, "OLD TITLE", b},
                                 {2, 0x0F, "", c},
                                 {3, 0x0F, "STALE", d},
                                 {5, 0x00, "LOCKED", e},
                                 {6, 0xF0, "GONE", ""}}));

    const outcome r = run_vasket(dir, {"-mrecat", "b.mmb"});
    EXPECT_EQ(r.status, 0);
    // The locked image 5 gets its title as well, since the change is to the table and not to the
    // image. Image 6 is unformatted: it has no line, and its old title GONE stays.
    EXPECT_EQ(r.out, "Image b.mmb:1: table title \"OLD TITLE\" becomes \"NEW TITLE\"\n"
                     "Image b.mmb:2: table title \"\" becomes \"FROM BLANK\"\n"
                     "Image b.mmb:3: table title \"STALE\" becomes \"\"\n"
                     "Image b.mmb:5: table title \"LOCKED\" becomes \"LOCKED ONE\"\n");
    EXPECT_EQ(dir.read("b.mmb"), mmb_with({{0, 0x0F, "AGREES", a},
                                           {1, 0x0F, "NEW TITLE", b},
                                           {2, 0x0F, "FROM BLANK", c},
                                           {3, 0x0F, "", d},
                                           {5, 0x00, "LOCKED ONE", e},
                                           {6, 0xF0, "GONE", ""}}));

    // Once they agree nothing is said, nothing written, and -check finds them sound.
    const outcome again = run_vasket(dir, {"-mrecat", "b.mmb"});
    // Running it a second time shows that the titles written are the ones the command reads back.
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(run_vasket(dir, {"-check", "b.mmb"}).status, 0);
}

TEST(MmbRecat, AnImageWithoutACatalogueKeepsItsTitleAndTheRunEndsWithStatusOne)
{
    scratch_dir dir;
    // Image 1 is formatted; the file ends 100 bytes into it.
    const std::string before = mmb_with({{0, 0x0F, "OLD", padded(disc("NEW", "n"))}, {1, 0x0F, "CUT", "cut bytes"}});
    dir.write("b.mmb", before);
    const outcome r = run_vasket(dir, {"-mrecat", "b.mmb"});
    EXPECT_EQ(r.status, 1);
    // Image 0 is still put right, so one image without a catalogue does not stop the run; it shows
    // in the status.
    EXPECT_EQ(r.out, "Image b.mmb:0: table title \"OLD\" becomes \"NEW\"\n"
                     "Image b.mmb:1 holds no catalogue: its table title stays\n");
    EXPECT_EQ(dir.read("b.mmb"), mmb_with({{0, 0x0F, "NEW", padded(disc("NEW", "n"))}, {1, 0x0F, "CUT", "cut bytes"}}));
    EXPECT_EQ(run_vasket(dir, {"-mrecat", "b.mmb", "x"}).out, "Usage: -mrecat mmbfile\n");
}

// -mput takes every image name the image commands take; the slot receives the
// bytes -splitds or -mget give for that image, padded to 204800.
TEST(MmbPut, AnImageOfAnyNameGoesInAsTheBytesTheOtherCommandsGiveForIt)
{
    // The two sides differ in title, length and content, so a mix-up of sides cannot go unseen.
    const std::string side0 = image_with({{'$', "ZERO", 0, 0, std::string(4000, '0')}}, "SIDE ZERO");
    const std::string side1 = image_with({{'$', "ONE", 0, 0, std::string(6000, '1')}}, "SIDE ONE");
    const std::string seven = disc("SEVEN", std::string(2500, '7'));
    const std::string mine = padded(disc("MINE", "m"));
    // The number behind a .dsd name is a drive: 0 is the first side and 2 the second, which
    // -splitds writes to g.0 and g.1. The title is the one the table entry must then show.
    const struct {
        const char* source;
        std::vector<std::string> gives; // the command that gives the bytes
        const char* given;              // and the file it writes
        const char* title;
    } cases[] = {
        {"g.dsd:2", {"-splitds", "sd", "g.dsd"}, "g.1", "SIDE ONE"},
        {"g.dsd:0", {"-splitds", "sd", "g.dsd"}, "g.0", "SIDE ZERO"},
        {"g.dsd%:2", {"-splitds", "sd", "g.dsd%"}, "g.1", "SIDE ONE"}, // the backup -min keeps
        {"other.mmb:7", {"-mget", "other.mmb", "7", "out.ssd"}, "out.ssd", "SEVEN"},
        {"plain.ssd", {}, "plain.ssd", "SIDE ZERO"},
        {"b.mmb:0", {"-mget", "b.mmb", "0", "out.ssd"}, "out.ssd", "MINE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        scratch_dir dir;
        dir.write("g.dsd", interleave(side0, side1));
        dir.write("g.dsd%", interleave(side0, side1));
        // The source image is locked in its own file, which does not matter for reading it.
        dir.write("other.mmb", mmb_with({{7, 0x00, "SEVEN", seven}}));
        dir.write("plain.ssd", side0);
        // Slot 3 is in use and read-write, so the new image replaces an old one. Image 0 must
        // stay, even where it is itself the source.
        const std::string before = mmb_with({{0, 0x0F, "MINE", mine}, {3, 0x0F, "OLD", padded(disc("OLD", "o"))}});
        dir.write("b.mmb", before);

        const outcome r = run_vasket(dir, {"-mput", "b.mmb", "3", c.source});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, std::string(" ") + c.source + " > b.mmb:3\n");
        if (!c.gives.empty()) {
            ASSERT_EQ(run_vasket(dir, c.gives).status, 0);
        }
        // The expected slot comes from the file the other command wrote, so the test holds the two
        // commands to the same bytes.
        EXPECT_EQ(dir.read("b.mmb"), mmb_with({{0, 0x0F, "MINE", mine}, {3, 0x0F, c.title, padded(dir.read(c.given))}}));
    }
}

// Every case aims at slot 0, which is read-write and would take an image; the source's name is
// what fails.
TEST(MmbPut, ImageNamesThatGiveNoImageForASlotAreRefused)
{
    scratch_dir dir;
    const std::string before = mmb_with({{0, 0x0F, "MINE", padded(disc("MINE", "m"))}});
    dir.write("b.mmb", before);
    dir.write("g.dsd", interleave(disc("S0", "0"), disc("S1", "1")));
    dir.write("plain.ssd", disc("P", "p"));
    // An image cannot be put onto itself. A .dsd file needs a side to be chosen and has no side 3,
    // while for a single-sided file a choice of side is an error, even though the file alone would
    // be accepted.
    const struct {
        const char* source;
        std::string message;
    } cases[] = {
        {"b.mmb:0", "Image b.mmb:0 is slot 0 itself\n"},
        {"b.mmb:4", "Image b.mmb:4 is unformatted\n"},
        {"b.mmb:511", "File b.mmb has no image 511: its last image is 510\n"},
        {"g.dsd", "File g.dsd is a double-sided image: a slot holds one side\n"},
        {"g.dsd:3", "File g.dsd has no side 3: drive 0 is side 0, drive 2 (or 1) side 1\n"},
        {"plain.ssd:2", "File plain.ssd is not a double-sided image: no side can be chosen\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const outcome r = run_vasket(dir, {"-mput", "b.mmb", "0", c.source});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.message);
        EXPECT_EQ(dir.read("b.mmb"), before);
    }
}
