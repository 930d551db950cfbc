// The console word reader and the file CRC.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "commands/BBC_CRC.h"
#include "host/console.h"

namespace {
// A stream over `text`, as standard input would deliver it.
struct memory_input {
    explicit memory_input(std::string t) : text(std::move(t)), f(fmemopen(text.data(), text.size(), "r")) {}
    ~memory_input() { std::fclose(f); }
    std::string text;
    std::FILE* f;
};

std::uint16_t crc_of(const std::string& bytes)
{
    std::uint16_t crc = 0;
    for (const char c : bytes)
        crc = vasket::bbc_crc_step(crc, static_cast<std::uint8_t>(c));
    return crc;
}
} // namespace

TEST(ReadWord, TheRestOfALongerWordStartsTheNextAnswer)
{
    memory_input in("  double\n games.ssd");
    EXPECT_EQ(vasket::read_word(2, in.f), "do");
    EXPECT_EQ(vasket::read_word(50, in.f), "uble");
    EXPECT_EQ(vasket::read_word(50, in.f), "games.ssd");
    EXPECT_EQ(vasket::read_word(50, in.f), std::nullopt);
}

TEST(ReadWord, AWordOfExactlyTheLimitLeavesItsDelimiter)
{
    memory_input in("ab cd");
    EXPECT_EQ(vasket::read_word(2, in.f), "ab");
    EXPECT_EQ(vasket::read_word(2, in.f), "cd");
}

TEST(ReadWord, EmptyOrBlankInputGivesNothing)
{
    memory_input blank(" \n\t ");
    EXPECT_EQ(vasket::read_word(50, blank.f), std::nullopt);
    memory_input empty("");
    EXPECT_EQ(vasket::read_word(50, empty.f), std::nullopt);
}

TEST(ReadAnswerLetter, SkipsWhiteSpaceAndLeavesTheRest)
{
    memory_input in("\n  n newname");
    EXPECT_EQ(vasket::read_answer_letter(in.f), 'n');
    EXPECT_EQ(vasket::read_word(49, in.f), "newname");
    EXPECT_EQ(vasket::read_answer_letter(in.f), std::nullopt);
}

TEST(FileCrc, KnownValues)
{
    EXPECT_EQ(crc_of(""), 0x0000);
    EXPECT_EQ(crc_of("abc"), 0x9DD6);
    EXPECT_EQ(crc_of("123456789"), 0x31C3);
}

// The table-driven CRC must give the bit-by-bit values for every length (the
// table steps and the bytes left over) and every way of cutting the bytes
// into pieces, from any value carried in.
TEST(FileCrc, TableStepsAgreeWithTheBitByBitDefinition)
{
    std::mt19937 random(1021);
    std::vector<std::uint8_t> bytes(1200);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());

    for (std::size_t length = 0; length <= bytes.size(); length += (length < 300 ? 1 : 37)) {
        const std::span<const std::uint8_t> all(bytes.data(), length);
        std::uint16_t expected = 0;
        for (const std::uint8_t b : all)
            expected = vasket::bbc_crc_step(expected, b);
        EXPECT_EQ(vasket::bbc_crc(0, all), expected) << "length " << length;
        // A value carried in enters long runs as it does short ones.
        std::uint16_t carried = 0xA55A;
        for (const std::uint8_t b : all)
            carried = vasket::bbc_crc_step(carried, b);
        EXPECT_EQ(vasket::bbc_crc(0xA55A, all), carried) << "length " << length << " from A55A";

        std::uint16_t pieces = 0;
        for (std::size_t at = 0; at < length;) {
            const std::size_t piece = std::min<std::size_t>(length - at, 1 + random() % 13);
            pieces = vasket::bbc_crc(pieces, all.subspan(at, piece));
            at += piece;
        }
        EXPECT_EQ(pieces, expected) << "length " << length << " in pieces";
    }
}
