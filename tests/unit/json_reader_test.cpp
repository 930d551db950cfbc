// The strict JSON reader of the tests: a -json test can only catch a fault of the
// writer if the reader refuses what is not JSON.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/json_reader.h"

TEST(JsonReader, RefusesWhatIsNotJson)
{
    // Several of these are texts a lenient number or word parser would take in part: strtod reads
    // "1." whole and the 1 of "1e". The list also holds text after a complete value and a repeated
    // key.
    const char* refused[] = {"",
                             "[1,]",
                             "{\"a\": 1,}",
                             "[1 2]",
                             "{\"a\" 1}",
                             "{a: 1}",
                             "\"a\nb\"",
                             "\"\\x41\"",
                             "\"\\u00G0\"",
                             "[01]",
                             "[1.]",
                             "[-]",
                             "[1e]",
                             "nul",
                             "[1] [2]",
                             "\"open",
                             "{\"a\": 1, \"a\": 2}",
                             "[True]",
                             "'a'"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parse_json(text), std::runtime_error);
    }
    // The bytes C3 A9 are é in UTF-8. With true as the second argument, such raw bytes inside a
    // string must be refused.
    EXPECT_THROW(parse_json("\"caf\xC3\xA9\"", true), std::runtime_error);
}

TEST(JsonReader, ReadsValuesAndGivesEscapedBytesBack)
{
    const json_value v = parse_json(
        " {\"n\": [0, -12, 3.5e+2], \"s\": \"a\\\"\\\\\\/\\n\\u00e9\\u0000\", \"t\": true, \"f\": false, \"z\": null,"
        " \"o\": {}, \"a\": []}\n");
    EXPECT_EQ(v.at("n").at(1).number(), -12);
    // text keeps the number as it was spelled; comparing values would not tell 3.5e+2 from 350.
    EXPECT_EQ(v.at("n").at(2).text, "3.5e+2");
    EXPECT_EQ(v.at("s").string(), std::string("a\"\\/\n\xE9\0", 7));
    EXPECT_TRUE(v.at("t").boolean);
    EXPECT_FALSE(v.at("f").boolean);
    EXPECT_TRUE(v.at("z").is_null());
    EXPECT_EQ(v.at("o").size(), 0u);
    EXPECT_EQ(v.at("a").size(), 0u);
    EXPECT_THROW(v.at("missing"), std::runtime_error);
}
