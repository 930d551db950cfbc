// Faults from outside, across the commands: a file-size limit (as a full disc),
// read-only folders, inputs that are directories or empty, standard input
// closed at each prompt. Whatever fails, the run ends with a message and exit
// status 1, and every file that existed before is as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "support/image_builder.h"
#include "support/run_vasket.h"

namespace {
using file_map = std::map<std::string, std::string>;

// A two-file image, as the inputs of the image commands.
std::string games()
{
    // ELITE has 3000 bytes, more than the 1024-byte limit used below, so extracting it cannot
    // succeed there, while the 3 bytes of DATA would fit.
    return image_with({{'$', "ELITE", 0x1900, 0x8023, std::string(3000, 'e')}, {'A', "DATA", 0, 0, "abc"}}, "GAMES");
}

// A DDOS side with volume A at track 1 holding one file of 3000 bytes.
std::string ddos_side()
{
    // Four tracks of 18 sectors of 256 bytes, 18432 in all, start as zeros. Only the two catalogue
    // sectors and two single bytes are set after that.
    std::string img(4608 * 4, '\0');
    const std::string vol = image_with({{'$', "FILE", 0, 0, ""}}, "", 18);
    img.replace(0, 512, vol.substr(0, 512));
    // In a DFS catalogue, byte 5 of the second sector holds the number of files times 8, so 8 at
    // offset 256 + 5 means one file.
    img[261] = 8;
    // 4104 is 16 * 256 + 8, so this is byte 8 of sector 16, which gives the track where volume A
    // begins.
    img[4104] = 1;
    return img;
}

// A Watford 62-file image with one file in its second catalogue.
std::string watford()
{
    std::string img = image_with({{'$', "ONE", 0, 0, std::string(3000, '1')}});
    // The second catalogue follows the first two sectors, so it starts at 512 and its file count
    // lies at 512 + 261 = 773. The 8 counts one file, as in the first catalogue.
    img[512 + 261] = 8;
    return img;
}

void write_all(const scratch_dir& dir, const file_map& files)
{
    for (const auto& [name, bytes] : files)
        dir.write(name, bytes);
}

// Only the files named in the map are compared. A new file left behind by the run goes unnoticed
// here, so a test that cares must check the file list as well.
void expect_unchanged(const scratch_dir& dir, const file_map& files)
{
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(dir.read(name), bytes) << name << " changed";
}

bool ends_with(const std::string& text, const std::string& tail)
{
    // The length test has to come first: sizes are unsigned, so with a text shorter than the tail
    // the start position would wrap to a huge number and compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

TEST(FaultInjection, AFileSizeLimitIsReportedAndTheInputsSurvive)
{
    // The limit is 1024 bytes except for the new image, which lowers it to 256. The inputs are
    // sized to match: 20000 bytes split over two sides leave far more than 1024 for each.
    const struct {
        const char* what;
        std::vector<std::string> args;
        file_map inputs;
        std::string failing; // the file named in the last line
        long limit = 1024;   // every output above it meets the limit
    } cases[] = {
        {"adding", {"-ar", "x.ssd", "BIG"}, {{"x.ssd", games()}, {"BIG", std::string(5000, 'b')}, {"BIG.inf", "$.BIG 0 0"}}, "x.ssd"},
        {"compacting", {"-min", "x.ssd"}, {{"x.ssd", games()}}, "x.ssd"},
        {"extracting", {"-eb", "x.ssd"}, {{"x.ssd", games()}}, "x.$_ELITE"},
        {"splitting sides", {"-splitds", "sd", "x.dsd"}, {{"x.dsd", std::string(20000, 's')}}, "x.0"},
        {"joining sides", {"-interss", "sd", "a", "b", "c"}, {{"a", std::string(8000, 'a')}, {"b", std::string(8000, 'b')}}, "c"},
        {"DDOS volumes", {"-ddos2dfs", "x.dd"}, {{"x.dd", ddos_side()}}, "xA.bbc"},
        {"Watford split", {"-w62dfs", "x.ssd"}, {{"x.ssd", watford()}}, "x.w2"},
        {"new image", {"-new", "x.ssd"}, {}, "x.ssd", 256},
        {"size change", {"-80", "x.ssd"}, {{"x.ssd", games()}}, "x.ssd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        write_all(dir, c.inputs);
        run_options o;
        o.file_size_limit = c.limit; // inputs larger than the limit are there already; only new writes fail
        const outcome r = run_vasket_with(dir, c.args, o);
        EXPECT_EQ(r.status, 1) << r.out;
        const std::string message = "File " + c.failing + " cannot be written\n";
        const std::string archive_message = "Archive file " + c.failing + " cannot be written, skipping file\n";
        // The commands word this failure in two ways and may print other lines around it, so
        // either text is accepted anywhere in the output.
        EXPECT_TRUE(r.out.find(message) != std::string::npos || r.out.find(archive_message) != std::string::npos)
            << r.out;
        // The label is a char pointer, and making it a string compares the text instead of the
        // addresses. Both commands work on x.ssd itself, so only its first 512 bytes, the two
        // catalogue sectors, are held to the old content.
        if (std::string(c.what) == "adding" || std::string(c.what) == "size change") {
            // The image keeps its catalogue: no entry for bytes that are not there.
            EXPECT_EQ(dir.read("x.ssd").substr(0, 512), games().substr(0, 512));
            // The size change has no BIG among its inputs, and at() would throw for a missing key,
            // so count() is asked first and an empty text is expected instead.
            EXPECT_EQ(dir.read("BIG"), c.inputs.count("BIG") ? c.inputs.at("BIG") : "");
        } else if (std::string(c.what) == "compacting") {
            EXPECT_EQ(dir.read("x.ssd%"), games()); // the backup holds the old image whole
        } else {
            // These commands write to names that are not among their inputs, so each input must
            // match byte for byte. For the new image the map is empty and nothing is compared.
            expect_unchanged(dir, c.inputs);
        }
    }
}

TEST(FaultInjection, AReadOnlyFolderIsReportedAndTheInputsSurvive)
{
    const struct {
        const char* what;
        std::vector<std::string> args;
        file_map inputs;
        // This is the whole output, blank lines included, not a part searched for as in the test
        // above.
        std::string out;
    } cases[] = {
        {"extraction", {"-e", "x.ssd"}, {{"x.ssd", games()}}, "File x.cat cannot be created\n"},
        {"compaction", {"-min", "x.ssd"}, {{"x.ssd", games()}}, "File x.ssd cannot be renamed to x.ssd%\n"},
        {"splitting sides", {"-splitds", "sd", "x.dsd"}, {{"x.dsd", std::string(6000, 's')}},
         " x.dsd > x.0 + x.1\n\nFile x.0 cannot be opened\n\n"},
        {"Watford split", {"-w62dfs", "x.ssd"}, {{"x.ssd", watford()}}, "File x.w2 cannot be opened\n\n"},
        {"new image", {"-new", "y.ssd"}, {}, "File y.ssd cannot be opened\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        write_all(dir, c.inputs);
        run_options o;
        o.unprivileged = true; // the folder belongs to root and is not writable for the run
        const outcome r = run_vasket_with(dir, c.args, o);
        // The check follows the first run but precedes any judgement of its result. GTEST_SKIP
        // returns from the whole test, so no later case runs either.
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to run the tool as another user";
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        expect_unchanged(dir, c.inputs);
        // The inputs were just found intact and none of them is empty, so an equal count means the
        // run added no file. For the new image the folder must still be empty.
        EXPECT_EQ(dir.files().size(), c.inputs.size());
    }
}

TEST(FaultInjection, InputsThatAreDirectoriesOrEmptyAreRefusedInOneLine)
{
    const struct {
        std::vector<std::string> args;
        // Most refusals give 1, but three cases end with 0: -ddos2dfs and -s on the empty file,
        // and -icrc on the directory, which it skips with a message.
        int status;
        std::string out;
    } cases[] = {
        {{"-c", "d"}, 1, "File d cannot be opened\n\n"},
        {{"-c", "empty"}, 1, "nothing on the diskimage\n\n"},
        {{"-e", "empty"}, 1, "nothing on the diskimage\n\n"},
        {{"-min", "d"}, 1, "File d cannot be opened\n\n"},
        {{"-min", "empty"}, 1, "nothing on the diskimage\n\n"},
        {{"-d", "d", "X"}, 1, "File d cannot be opened\n\n"},
        {{"-d", "empty", "X"}, 1, "Nothing on the diskimage\n\n"},
        {{"-a", "d", "empty"}, 1, "File d cannot be opened\n\n"},
        {{"-80", "d"}, 1, "File d cannot be opened\n\n"},
        {{"-ddos2dfs", "d"}, 1, "File d cannot be opened\n\n"},
        {{"-ddos2dfs", "empty"}, 0, "\n"},
        {{"-w62dfs", "d"}, 1, "Failed to open watford 62 file image\n"},
        {{"-splitds", "sd", "d"}, 1, " d > d.0 + d.1\n\nFile d cannot be opened\n\n"},
        {{"-interss", "sd", "d", "empty", "out"}, 1, "File d cannot be opened\n\n"},
        {{"-s", "d"}, 1, ""},
        {{"-s", "empty"}, 0, ""},
        {{"-icrc", "d"}, 0, "Info file d.inf cannot be opened, skipping file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        scratch_dir dir;
        // Both names exist in every case, so a command can be given either of them, or both as
        // with -interss.
        dir.make_dir("d");
        dir.write("empty", "");
        const outcome r = run_vasket(dir, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(dir.read("empty"), "");
    }
}

TEST(FaultInjection, ClosedStandardInputAtEachPromptEndsTheRun)
{
    // The prompts do not end their line, so the message begins with a newline of its own.
    const std::string ended = "\nno answer: standard input has ended\n";
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{}, "Which option?" + ended},
        {{"-c"}, "Name of the bbc disk image?" + ended},
        {{"-interss"}, "Single density (sd) or double density (dd)?" + ended},
        {{"-interss", "sd"}, "Name of the disk image for side 0?" + ended},
        {{"-splitds", "sd"}, "Name of the interleaved diskdump?" + ended},
        {{"-ddos2dfs"}, "Name of the DD bbc diskimage?" + ended},
        {{"-s"}, "Name of the catalogue to be split?" + ended},
        {{"-e", "g.ssd"}, "bestand g.$_ELITE -> g.$_ELITE:\n"
                          "  overwrite/rename new file/rename existing file/skip?(o/n/e/s)" + ended},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        scratch_dir dir;
        dir.write("g.ssd", games());
        // This is the name that extracting ELITE from g.ssd would write to, so -e has to ask what
        // to do with the existing file.
        dir.write("g.$_ELITE", "old");
        run_options o;
        o.no_stdin = true;
        const outcome r = run_vasket_with(dir, c.args, o);
        EXPECT_EQ(r.status, 1);
        // Only the end is compared, which leaves open what a command prints before its prompt.
        EXPECT_TRUE(ends_with(r.out, c.out)) << r.out;
        // A question without an answer must not be taken as leave to overwrite or rename.
        EXPECT_EQ(dir.read("g.$_ELITE"), "old");
        EXPECT_EQ(dir.read("g.ssd"), games());
    }
}
