// The option word: from the command line or the console, refused words, and
// the prompts of the front end.
#include <gtest/gtest.h>

#include "support/image_builder.h"
#include "support/run_vasket.h"

namespace {
// The listing begins with its own newline and the console prompts end without one, so the tests
// below can join a prompt and this text directly.
const std::string empty_listing = "\nDisk :(no name)\n800 sectors on disk\nbootoption: none\n"
                                  "File       Load   Exec  Length Access  startsector\n"
                                  "Total 0 bytes\n";
}

TEST(Dispatch, VersionAndOverview)
{
    scratch_dir dir;
    const outcome v = run_vasket(dir, {"-V"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, " vasket 0.95-beta 5-dos\n\n");
    const outcome h = run_vasket(dir, {"-H", "ignored"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out, golden("command_overview.txt"));
}

TEST(Dispatch, RefusedOptionWordsPrintTheSummary)
{
    // No x.ssd is made in the folder, so an accepted word would end in "cannot be opened". The
    // summary shows that the word is refused before the image is looked for.
    for (const char* word : {"-E", "-Crc", "-dx", "-eq", "-ax", "-arx", "-V2", "-c2", "-news", "foo", "-", ""}) {
        SCOPED_TRACE(word);
        scratch_dir dir;
        const outcome r = run_vasket(dir, {word, "x.ssd"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, golden("bad_option.txt"));
        EXPECT_EQ(r.err, "");
    }
}

TEST(Dispatch, LettersSAndDTogetherAreRefusedOnStandardError)
{
    // The order of s and d makes no difference, and other letters may stand before or between
    // them, as in -e#sd and -esbd.
    for (const char* word : {"-esd", "-eds", "-e#sd", "-eqsd", "-esbd"}) {
        SCOPED_TRACE(word);
        scratch_dir dir;
        const outcome r = run_vasket(dir, {word, "x.ssd"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "sd = bad option\n");
    }
}

TEST(Dispatch, AcceptedLetterWordsReachTheImage)
{
    // Each accepted word gets as far as opening the (missing) image.
    for (const char* word : {"-e", "-e#br", "-es#", "-ed", "-eb", "-c", "-crc", "-min", "-40", "-80", "-max"}) {
        SCOPED_TRACE(word);
        scratch_dir dir;
        const outcome r = run_vasket(dir, {word, "none.ssd"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "File none.ssd cannot be opened\n\n");
    }
}

TEST(Dispatch, OptionWordAndImageNameAskedAtTheConsole)
{
    scratch_dir dir;
    dir.write("e.ssd", image_with({}));
    const outcome v = run_vasket(dir, {}, "-V\n");
    EXPECT_EQ(v.status, 0);
    // The space before vasket belongs to the version text, as in the first test; the prompt stops
    // at its question mark.
    EXPECT_EQ(v.out, "Which option? vasket 0.95-beta 5-dos\n\n");

    const outcome c = run_vasket(dir, {}, "-c\ne.ssd\n");
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.out, "Which option?Name of the bbc disk image?" + empty_listing);

    // Blanks before the name are skipped, and the end of input closes the name just as a newline
    // would.
    const outcome named = run_vasket(dir, {"-c"}, "  e.ssd");
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(named.out, "Name of the bbc disk image?" + empty_listing);
}

TEST(Dispatch, TypedOptionWordIsCutAtTwentyCharacters)
{
    // The 21st character starts the image name.
    scratch_dir dir;
    dir.write("Xe.ssd", image_with({}));
    // The dash and the letters c fill the twenty characters. The expected output has no image
    // prompt: the word is refused before a name is asked for.
    const outcome r = run_vasket(dir, {}, "-cccccccccccccccccccXe.ssd\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Which option?" + golden("bad_option.txt"));
}

TEST(Dispatch, EndOfInputAtAPromptEndsTheRun)
{
    scratch_dir dir;
    const outcome none = run_vasket(dir, {}, "");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "Which option?\nno answer: standard input has ended\n");

    // Blanks and a newline are no answer; they are skipped, and the input then ends.
    const outcome image = run_vasket(dir, {"-c"}, "   \n");
    EXPECT_EQ(image.status, 1);
    EXPECT_EQ(image.out, "Name of the bbc disk image?\nno answer: standard input has ended\n");
}

TEST(Dispatch, LongArgumentsAreTakenWhole)
{
    scratch_dir dir;
    // A shortened name would match no file in the folder, so the listing appears only if all 120
    // characters reach the open.
    const std::string name(120, 'n');
    dir.write(name, image_with({}));
    const outcome r = run_vasket(dir, {"-c", name});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, empty_listing);
}
