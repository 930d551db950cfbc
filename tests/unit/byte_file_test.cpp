// The host file layer: an end of file and a read the host refuses are told apart.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "host/byte_file.h"
#include "support/scratch_dir.h"

using vasket::byte_file;

TEST(ByteFile, AReadTheHostRefusesIsAFailureNamingTheFileAndAShortFileIsItsEnd)
{
    // The process's own memory file refuses a read at offset 0 (nothing is
    // mapped there) with EIO, as a failing disc would.
    const std::string refusing = "/proc/self/mem";
    byte_file mem(refusing, byte_file::mode::read);
    if (!mem)
        GTEST_SKIP() << refusing << " cannot be opened here";
    std::array<std::uint8_t, 512> bytes{};
    const auto failure_of = [&](auto read) -> std::string {
        try {
            read();
        } catch (const vasket::read_failure& f) {
            return f.file;
        }
        return "no failure";
    };
    EXPECT_EQ(failure_of([&] { mem.read_at(0, bytes); }), refusing);
    EXPECT_EQ(failure_of([&] { mem.get_at(0); }), refusing);
    EXPECT_EQ(failure_of([&] { mem.seek(0), mem.read(bytes); }), refusing);

    scratch_dir dir;
    dir.write("short", "abc");
    byte_file f(dir.at("short"), byte_file::mode::read);
    EXPECT_EQ(f.read_at(0, bytes), 3u);
    EXPECT_EQ(f.get_at(3), std::nullopt);
    EXPECT_EQ(f.get_at(2), std::uint8_t{'c'});
    EXPECT_EQ(f.size(), 3);
}
