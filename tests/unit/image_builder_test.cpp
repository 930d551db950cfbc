// The test image builder against bytes typed from the catalogue layout.
#include <gtest/gtest.h>

#include "support/image_builder.h"

// Images from image_with are compared with bytes worked out by hand, so that tests relying on the
// builder rest on a layout checked independently of the code under test.
TEST(ImageBuilder, WritesTheLayoutByHand)
{
    const std::string img = image_with({{'A', "HELLO", 0x31900, 0x8023, "abc", true}}, "TITLEABCDEFG", 800, 3);
    ASSERT_EQ(img.size(), 768u);
    EXPECT_EQ(img.substr(0, 8), "TITLEABC");
    EXPECT_EQ(img.substr(256, 4), "DEFG");
    // The directory letter carries the locked flag in bit 7: 0x41 + 0x80 = 0xC1.
    EXPECT_EQ(img.substr(8, 8), "HELLO  \xC1");
    EXPECT_EQ(byte_of(img, 261), 8u);
    // Boot option 3 sits in bits 4 and 5, above the top sector bits: 800 = 3 * 256 + 0x20.
    EXPECT_EQ(byte_of(img, 262), 0x33u);
    EXPECT_EQ(byte_of(img, 263), 0x20u);
    // Load address 0x31900 puts its top bits, 3, at bits 2 and 3 of the seventh byte, giving 0x0C.
    EXPECT_EQ(img.substr(264, 8), std::string("\x00\x19\x23\x80\x03\x00\x0C\x02", 8));
    EXPECT_EQ(img.substr(512, 3), "abc");
    EXPECT_EQ(img.substr(515), std::string(253, '\0'));
}

TEST(ImageBuilder, FirstFileLiesLowestInTheLastSlot)
{
    const std::string img = image_with({{'$', "A", 0, 0, std::string(257, 'a')}, {'$', "B", 0, 0, "b"}});
    EXPECT_EQ(img.substr(8, 8), "B      $");
    // A's 257 bytes take sectors 2 and 3, so B starts at 4.
    EXPECT_EQ(byte_of(img, 271), 4u);
    EXPECT_EQ(img.substr(16, 8), "A      $");
    EXPECT_EQ(byte_of(img, 279), 2u);
    EXPECT_EQ(img.size(), 5u * 256);
}
