// Writing a file in place of another: what stands under the names meanwhile.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "host/byte_file.h"
#include "host/replace_file.h"
#include "support/scratch_dir.h"

using vasket::byte_file;

namespace {
// Serves both as the callback of write_replacing and for direct calls on the file of a whole_file.
// The count 3 leaves out the zero that ends the literal.
void fill_new(byte_file& out)
{
    out.write(std::span(reinterpret_cast<const std::uint8_t*>("new"), 3));
}
} // namespace

TEST(WriteReplacing, NeverWritesThroughALinkPutAtTheNameMeanwhile)
{
    // Another process keeps putting a link to `victim` at the name being written,
    // or at its temporary name, and taking it away again. Whichever way the
    // writing goes, the file the link points to is never written.
    const struct {
        const char* what;
        bool replacing; // the name holds a file, so the writing goes through name.tmp
        const char* planted;
    } cases[] = {
        {"a free name", false, "out"},
        {"the temporary name", true, "out.tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        dir.write("victim", "keep");
        const std::string out = dir.at("out");
        const std::string planted = dir.at(c.planted);
        const std::string victim = dir.at("victim");
        // Read by the planter thread while this one sets it, so it has to be atomic.
        std::atomic<bool> stop{false};
        std::thread planter([&] {
            while (!stop) {
                (void)symlink(victim.c_str(), planted.c_str());
                (void)unlink(planted.c_str());
            }
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        // Stops at the first change of victim, so that a later round cannot hide it; otherwise the
        // race runs for 300 ms.
        while (std::chrono::steady_clock::now() < until && dir.read("victim") == "keep") {
            (void)unlink(out.c_str()); // a link moved there by the rename, too
            // Has to come after the unlink: if out were still a link to victim, this write could
            // itself go through it and fail the test wrongly.
            if (c.replacing)
                dir.write("out", "old");
            (void)vasket::write_replacing(out, byte_file::mode::create, fill_new);
        }
        // Set before the join, or the planter would loop for ever. The join must come before the
        // end of the scope, since the thread uses these locals by reference and destroying a
        // joinable std::thread ends the program.
        stop = true;
        planter.join();
        EXPECT_EQ(dir.read("victim"), "keep");
    }
}

TEST(WholeFile, TheNameKeepsWhatItHadUntilTheOutputIsComplete)
{
    scratch_dir dir;
    dir.write("out", "old");
    // An unusual mode, so that finding it again afterwards shows it was carried over and did not
    // come from the defaults for a new file. chmod is not subject to the umask.
    chmod(dir.at("out").c_str(), 0604);
    {
        vasket::whole_file out(dir.at("out"));
        ASSERT_TRUE(out);
        fill_new(out.file());
        // Pushes the bytes out of the buffer, so that reading "old" next shows the new content
        // lies elsewhere and is not merely waiting to be written.
        out.file().flush();
        EXPECT_EQ(dir.read("out"), "old");
        EXPECT_TRUE(out.commit());
    }
    EXPECT_EQ(dir.read("out"), "new");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"out"});
    struct stat st {};
    ASSERT_EQ(stat(dir.at("out").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u); // the permissions of the file it replaced

    {
        // The destructor without a commit has to clear away the unfinished output, leaving out as
        // the only file.
        vasket::whole_file abandoned(dir.at("out"));
        fill_new(abandoned.file());
    } // never committed: removed
    EXPECT_EQ(dir.files(), std::vector<std::string>{"out"});
}

TEST(WholeFile, ALinkIsReplacedAndAFolderOrPipeNeverIs)
{
    scratch_dir dir;
    dir.write("target", "keep");
    std::filesystem::create_symlink("target", dir.at("link"));
    // Points to a name that does not exist. The list of files further down has no "nowhere", which
    // shows that nothing was created through the link.
    std::filesystem::create_symlink("nowhere", dir.at("dangling"));
    dir.make_dir("folder");
    // Opening a pipe for writing normally blocks until a reader comes, and there is none here, so
    // a whole_file that simply opened it would hang the test.
    ASSERT_EQ(mkfifo(dir.at("pipe").c_str(), 0644), 0);

    for (const char* name : {"link", "dangling"}) {
        SCOPED_TRACE(name);
        vasket::whole_file out(dir.at(name));
        fill_new(out.file());
        EXPECT_TRUE(out.commit());
        EXPECT_FALSE(std::filesystem::is_symlink(dir.at(name)));
        EXPECT_EQ(dir.read(name), "new");
    }
    EXPECT_EQ(dir.read("target"), "keep");
    for (const char* name : {"folder", "pipe"}) {
        SCOPED_TRACE(name);
        vasket::whole_file out(dir.at(name));
        // A refused name gives an object that tests false and whose commit fails too; the list of
        // files below shows that no temporary file stays behind.
        EXPECT_FALSE(out);
        EXPECT_FALSE(out.commit());
    }
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"dangling", "folder", "link", "pipe", "target"}));

    // A rename over the device would leave an ordinary file at its name, which the last check
    // would notice.
    vasket::whole_file device("/dev/null"); // written in place, never replaced
    fill_new(device.file());
    EXPECT_TRUE(device.commit());
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(KeepAsBackup, TheBackupIsASecondNameOfTheFileAndReplacesAnOldOne)
{
    scratch_dir dir;
    dir.write("img", "image");
    dir.write("img%", "old backup");
    EXPECT_EQ(vasket::keep_as_backup(dir.at("img"), dir.at("img%")), vasket::backup_result::done);
    // equivalent holds only if both names lead to the same file; a copy with equal bytes would
    // fail here. The image must therefore be replaced afterwards and not written in place, or the
    // backup would change with it.
    EXPECT_TRUE(std::filesystem::equivalent(dir.at("img"), dir.at("img%")));
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"img", "img%"}));

    dir.make_dir("dir%");
    // A rename cannot put a file in place of a folder, so the old name stays and the answer is
    // not_replaced. A missing source gives not_made instead. The list at the end shows that
    // neither failure leaves a stray name or loses the file inside.
    dir.write("dir%/inside", "i");
    EXPECT_EQ(vasket::keep_as_backup(dir.at("img"), dir.at("dir%")), vasket::backup_result::not_replaced);
    EXPECT_EQ(vasket::keep_as_backup(dir.at("none"), dir.at("none%")), vasket::backup_result::not_made);
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"dir%", "dir%/inside", "img", "img%"}));
}

// A name found free that another run has taken meanwhile: each way of writing
// or moving onto a name meant to be free leaves the file found there as it was,
// says why (taken, EEXIST), and leaves no temporary file behind.
TEST(FreeName, AFileThatAnotherRunPutThereIsNeverTakenOver)
{
    scratch_dir dir;
    const std::string taken = dir.at("taken");

    dir.write("taken", "theirs");
    EXPECT_EQ(vasket::write_new(taken, byte_file::mode::create, fill_new), vasket::replace_result::taken);
    EXPECT_EQ(dir.read("taken"), "theirs");
    EXPECT_EQ(vasket::write_new(dir.at("free"), byte_file::mode::create, fill_new), vasket::replace_result::done);
    EXPECT_EQ(dir.read("free"), "new");

    {
        vasket::whole_file out(taken);
        ASSERT_TRUE(out);
        fill_new(out.file());
        errno = 0;
        EXPECT_FALSE(out.commit_to_free_name());
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(dir.read("taken"), "theirs");

    // A move onto it undoes the moves made before it, too.
    dir.write("a", "a");
    dir.write("b", "b");
    vasket::rename_steps steps;
    ASSERT_TRUE(steps.move_to_free_name(dir.at("a"), dir.at("a2")));
    errno = 0;
    EXPECT_FALSE(steps.move_to_free_name(dir.at("b"), taken));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(dir.read("a"), "a");
    EXPECT_EQ(dir.read("b"), "b");
    EXPECT_EQ(dir.read("taken"), "theirs");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"a", "b", "free", "taken"}));
}
