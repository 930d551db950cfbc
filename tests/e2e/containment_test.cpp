// Names read from images, info files and catalogue texts decide which host
// files are written or renamed. Whatever they hold ("/", "\", "..", a leading
// "/", nothing at all), every file a command writes stays in the folder it
// works in (or in the extraction folder below it).
#include <gtest/gtest.h>

#include <filesystem>

#include "support/image_builder.h"
#include "support/run_vasket.h"

namespace {
// The names tried: each stands where a DFS name is read.
const std::vector<std::string> hostile_names = {"$./x", "$./tmp/q7", "$...", "$..", "$.", "/.x", "\\.x",
                                                "$.\\..\\x", "$./../x", "/..", ".//", "$.../.."};

// Absolute names the hostile names would reach if they were used as they stand.
void expect_no_escape()
{
    for (const char* path : {"/tmp/q7", "/tmp/q7.inf", "/x", "/x.inf"})
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
}

// Everything in the scratch folder outside the sub-folder the command ran in.
std::vector<std::string> outside_work(const scratch_dir& dir)
{
    std::vector<std::string> names;
    for (const std::string& name : dir.files())
        if (name != "work" && name.rfind("work/", 0) != 0)
            names.push_back(name);
    return names;
}

// An image whose one file has a DFS name given as directory character and name.
std::string image_named(const std::string& bbcfile_naam)
{
    std::string name7 = bbcfile_naam.size() > 2 ? bbcfile_naam.substr(2) : "";
    return image_with({{bbcfile_naam[0], name7, 0, 0, "x"}});
}
} // namespace

TEST(Containment, ExtractionKeepsEveryNameFromAnImageInItsFolder)
{
    for (const std::string& name : hostile_names) {
        for (const char* option : {"-e", "-es", "-e#", "-es#", "-ed#", "-esb"}) {
            SCOPED_TRACE(name + " " + option);
            scratch_dir dir;
            dir.make_dir("work");
            dir.write("work/i.ssd", image_named(name));
            const outcome r = run_vasket(dir, {option, "i.ssd"}, "", "work");
            EXPECT_LE(r.status, 1);
            EXPECT_EQ(outside_work(dir), std::vector<std::string>{});
            expect_no_escape();
        }
    }
}

TEST(Containment, CatalogueSplittingKeepsEveryInfoFileInTheFolder)
{
    std::string text;
    for (const std::string& name : hostile_names)
        text += name + " 1900 8023 CRC=0A3F\n";
    for (const char* option : {"-s", "-s#"}) {
        SCOPED_TRACE(option);
        scratch_dir dir;
        dir.make_dir("work");
        dir.write("work/cat.txt", text);
        const outcome r = run_vasket(dir, {option, "cat.txt"}, "", "work");
        EXPECT_LE(r.status, 1);
        EXPECT_EQ(outside_work(dir), std::vector<std::string>{});
        expect_no_escape();
        for (const std::string& file : dir.files())
            EXPECT_EQ(file.find('/', 5), std::string::npos) << file; // nothing in sub-folders of work either
    }
}

TEST(Containment, CleanupAndXbeebKeepEveryHostNameInTheFolder)
{
    for (const std::string& name : hostile_names) {
        for (const char* option : {"-y", "-x"}) {
            SCOPED_TRACE(name + " " + option);
            scratch_dir dir;
            dir.make_dir("work");
            dir.make_dir("work/sub");
            dir.write("work/GAME", "abc");
            dir.write("work/GAME.inf", name + " 1900 8023 CRC=9DD6");
            // Answer any clash question by skipping, so only the chosen name can move the file.
            const outcome r = run_vasket(dir, {option, "GAME"}, "s\ns\n", "work");
            EXPECT_LE(r.status, 1);
            EXPECT_EQ(outside_work(dir), std::vector<std::string>{});
            EXPECT_FALSE(dir.exists("work/sub/x"));
            expect_no_escape();
            // The archive's bytes are still somewhere in the folder.
            bool found = false;
            for (const std::string& file : dir.files())
                found = found || (std::filesystem::is_regular_file(dir.at(file)) && dir.read(file) == "abc");
            EXPECT_TRUE(found);
        }
    }
}
