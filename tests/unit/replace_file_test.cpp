// Writing a file in place of another: what stands under the names meanwhile.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "host/byte_file.h"
#include "host/replace_file.h"
#include "support/scratch_dir.h"

using vasket::byte_file;

namespace {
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
        std::atomic<bool> stop{false};
        std::thread planter([&] {
            while (!stop) {
                (void)symlink(victim.c_str(), planted.c_str());
                (void)unlink(planted.c_str());
            }
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until && dir.read("victim") == "keep") {
            (void)unlink(out.c_str()); // a link moved there by the rename, too
            if (c.replacing)
                dir.write("out", "old");
            (void)vasket::write_replacing(out, byte_file::mode::create, fill_new);
        }
        stop = true;
        planter.join();
        EXPECT_EQ(dir.read("victim"), "keep");
    }
}
