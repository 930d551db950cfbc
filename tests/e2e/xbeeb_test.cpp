// -x: archive files into an xbeeb directory with its __CATALOG__, through the
// built binary. CRC of "abc": 9DD6, of "old": D53F.
#include <gtest/gtest.h>

#include "archive_support.h"

namespace {
// Lines of __CATALOG__, 48 characters with the line end.
const std::string elite_line = "$.ELITE    L  FF1900 FF8023      3     CRC=9DD6\n";
const std::string old_elite = "$.ELITE         1900   8023      3     CRC=D53F\n";
const std::string other_line = "$.OTHER         1900   8023      3     CRC=D53F\n";
} // namespace

TEST(Xbeeb, ConvertsArchiveFilesIntoTheDirectory)
{
    scratch_dir dir;
    write_all(dir, {{"X1", "abc"},
                    {"X1.inf", "$.ELITE   FF1900 FF8023 Locked CRC=9DD6"},
                    {"$.A", "abc"},
                    {"$.A.inf", "$.A 0E00 0E00"},
                    {"ELITE", "abc"},
                    {"ELITE.inf", "1900 8023 CRC=9DD6"}});
    const outcome r = run_vasket(dir, {"-x", "X1", "$.A", "ELITE", "X1.inf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "renamed file X1 to $.ELITE\n");
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(elite_line.size(), 48u);
    ASSERT_EQ(old_elite.size(), 48u);
    // The headless ELITE keeps its name, with no "." in second place.
    expect_files(dir, {{"$.ELITE", "abc"},
                       {"$.A", "abc"},
                       {"ELITE", "abc"},
                       {"__CATALOG__", elite_line + "$.A              E00    E00      3     CRC=9DD6\n"
                                                    "ELITE           1900   8023      3     CRC=9DD6\n"}});

    // -xcrc checks the file lines and skips the one without ".".
    const outcome check = run_vasket(dir, {"-xcrc"});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "file $.ELITE   CRC all right\nfile $.A       CRC all right\n");

    // Converting again finds no info files.
    const outcome again = run_vasket(dir, {"-x", "$.ELITE"});
    EXPECT_EQ(again.out, "Info file $.ELITE.inf cannot be opened, skipping file\n");
}

TEST(Xbeeb, EachWrittenFormGivesItsLine)
{
    const struct {
        const char* info;
        std::string line;
        std::string data = "abc";
    } cases[] = {
        {"$.ELITE   FF1900 FF8023 Locked CRC=9DD6", elite_line},
        {"$.ELITE  FF1900  FF8023 Locked  CRC=9DD6", elite_line},
        // The clean-up form has no locked flag.
        {"$.ELITE   FF1900 FF8023  CRC=9DD6", "$.ELITE       FF1900 FF8023      3     CRC=9DD6\n"},
        // The length is the file's size in hexadecimal.
        {"$.ELITE 0 0", "$.ELITE            0      0      0     CRC=0000\n", ""},
        {"$.ELITE 0 0", "$.ELITE            0      0    101     CRC=9778\n", std::string(257, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        scratch_dir dir;
        write_all(dir, {{"X1", c.data}, {"X1.inf", c.info}});
        const outcome r = run_vasket(dir, {"-x", "X1"});
        EXPECT_EQ(r.status, 0);
        expect_files(dir, {{"$.ELITE", c.data}, {"__CATALOG__", c.line}});
    }
}

TEST(Xbeeb, ClashAnswersAndTheCatalogueRewrite)
{
    const std::string catalogue = old_elite + other_line;
    const std::string question = "bestand X1 -> $.ELITE:\n" + clash_prompt;
    const struct {
        const char* input;
        std::string out;
        file_map after;
    } cases[] = {
        {"o", question + "renamed file X1 to $.ELITE\n",
         {{"$.ELITE", "abc"},
          {"$.OTHER", "old"},
          {"__CATALOG__", other_line + elite_line},
          {"__CATALOG__%", catalogue}}},
        {"n NEW", question + "new name?renamed file X1 to $.NEW\n",
         {{"$.ELITE", "old"},
          {"$.OTHER", "old"},
          {"$.NEW", "abc"},
          {"__CATALOG__", catalogue + "$.NEW      L  FF1900 FF8023      3     CRC=9DD6\n"}}},
        {"n LONGNAME", question + "new name?renamed file X1 to $.LONGNAM\n",
         {{"$.ELITE", "old"},
          {"$.OTHER", "old"},
          {"$.LONGNAM", "abc"},
          {"__CATALOG__", catalogue + "$.LONGNAM  L  FF1900 FF8023      3     CRC=9DD6\n"}}},
        {"e B.OLD", question + "new name?renamed file X1 to $.ELITE\n",
         {{"$.ELITE", "abc"},
          {"B.OLD", "old"},
          {"$.OTHER", "old"},
          {"__CATALOG__", "B.OLD           1900   8023      3     CRC=D53F\n" + other_line + elite_line},
          {"__CATALOG__%", catalogue}}},
        {"s", question,
         {{"$.ELITE", "old"},
          {"$.OTHER", "old"},
          {"X1", "abc"},
          {"X1.inf", "$.ELITE FF1900 FF8023 L"},
          {"__CATALOG__", catalogue}}},
        // A typed name that is taken is refused: nothing changes.
        {"e OTHER", question + "new name?File $.OTHER already exists, skipping file X1\n",
         {{"$.ELITE", "old"},
          {"$.OTHER", "old"},
          {"X1", "abc"},
          {"X1.inf", "$.ELITE FF1900 FF8023 L"},
          {"__CATALOG__", catalogue}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        scratch_dir dir;
        write_all(dir, {{"$.ELITE", "old"},
                        {"$.OTHER", "old"},
                        {"X1", "abc"},
                        {"X1.inf", "$.ELITE FF1900 FF8023 L"},
                        {"__CATALOG__", catalogue}});
        const outcome r = run_vasket(dir, {"-x", "X1"}, c.input);
        // A file skipped at a refusal was asked for and not converted.
        EXPECT_EQ(r.status, c.out.find("skipping") == std::string::npos ? 0 : 1);
        EXPECT_EQ(r.out, c.out);
        expect_files(dir, c.after);
    }
}

// A line made wider than 48 characters by a wide address is handled whole: the
// line left out for answer 1 leaves no tail behind, and answer 3 renames it whole.
TEST(Xbeeb, TheRewriteHandlesWideLinesWhole)
{
    const std::string wide_elite = "$.ELITE       FFFF1900 FFFF8023      3     CRC=D53F\n";
    const std::string wide_other = "$.OTHER       FFFF1900 FFFF8023 12345678     CRC=D53F\n";
    const std::string catalogue = wide_elite + wide_other;
    const struct {
        const char* input;
        std::string after;
    } cases[] = {
        {"o", wide_other + elite_line},
        {"e B.OLD", "B.OLD         FFFF1900 FFFF8023      3     CRC=D53F\n" + wide_other + elite_line},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        scratch_dir dir;
        write_all(dir, {{"$.ELITE", "old"}, {"X1", "abc"}, {"X1.inf", "$.ELITE FF1900 FF8023 L"},
                        {"__CATALOG__", catalogue}});
        const outcome r = run_vasket(dir, {"-x", "X1"}, c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(dir.read("__CATALOG__"), c.after);
        EXPECT_EQ(dir.read("__CATALOG__%"), catalogue);
    }
}

TEST(Xbeeb, ClashWithoutCatalogue)
{
    // Answer 1 replaces the file and appends one line; answer 3 renames the
    // existing file, which gets no line.
    const struct {
        const char* input;
        file_map after;
    } cases[] = {
        {"o", {{"$.ELITE", "abc"}, {"__CATALOG__", elite_line}}},
        {"e OLD", {{"$.ELITE", "abc"}, {"$.OLD", "old"}, {"__CATALOG__", elite_line}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        scratch_dir dir;
        write_all(dir, {{"$.ELITE", "old"}, {"X1", "abc"}, {"X1.inf", "$.ELITE FF1900 FF8023 L"}});
        const outcome r = run_vasket(dir, {"-x", "X1"}, c.input);
        EXPECT_EQ(r.status, 0);
        expect_files(dir, c.after);
    }
}

TEST(Xbeeb, ALineWithoutItsFileGetsASecondLine)
{
    scratch_dir dir;
    write_all(dir, {{"X1", "abc"}, {"X1.inf", "$.ELITE FF1900 FF8023 L"}, {"__CATALOG__", old_elite}});
    const outcome r = run_vasket(dir, {"-x", "X1"});
    EXPECT_EQ(r.out, "renamed file X1 to $.ELITE\n");
    expect_files(dir, {{"$.ELITE", "abc"}, {"__CATALOG__", old_elite + elite_line}});
}

TEST(Xbeeb, NamesFromInfoFilesStayInTheCurrentDirectory)
{
    const struct {
        const char* info;
        std::string out;
        file_map after; // every file in sub/
    } cases[] = {
        {"$.a/b 1900 8023", "renamed file X1 to $.a_b\n",
         {{"sub/$.a_b", "abc"}, {"sub/__CATALOG__", "$.a_b           1900   8023      3     CRC=9DD6\n"}}},
        {"../../x 1900 8023", "renamed file X1 to .._.._x\n",
         {{"sub/.._.._x", "abc"}, {"sub/__CATALOG__", ".._.._x         1900   8023      3     CRC=9DD6\n"}}},
        {".. 1900 8023", "Archive file X1: .. is no usable host name, skipping file\n",
         {{"sub/X1", "abc"}, {"sub/X1.inf", ".. 1900 8023"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        scratch_dir dir;
        dir.make_dir("sub");
        write_all(dir, {{"sub/X1", "abc"}, {"sub/X1.inf", c.info}});
        const outcome r = run_vasket(dir, {"-x", "X1"}, "", "sub");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        file_map after = c.after;
        after["sub"] = directory;
        expect_files(dir, after);
    }
}

TEST(Xbeeb, FailuresLeaveEveryFileAsItWas)
{
    scratch_dir dir;
    const file_map before = {{"BAD", "abc"}, {"BAD.inf", "$.BAD"}, {"INFO.inf", "$.I 0 0"}};
    write_all(dir, before);
    const outcome r = run_vasket(dir, {"-x", "NOARC", "INFO", "BAD"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Archive file NOARC cannot be opened\n"
                     "Archive file INFO cannot be opened\n"
                     "Info file BAD.inf has no load and execution address, skipping file\n");
    expect_files(dir, before);

    const outcome none = run_vasket(dir, {"-x"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "No archive file list given\n");
    const outcome typed = run_vasket(dir, {}, "-x BAD\n");
    EXPECT_EQ(typed.status, 1);
    EXPECT_EQ(typed.out, "Which option?No archive file list given\n");
    expect_files(dir, before);
}

TEST(Xbeeb, ACatalogueThatCannotBeOpenedKeepsTheArchiveFile)
{
    scratch_dir dir;
    write_all(dir, {{"X1", "abc"}, {"X1.inf", "$.ELITE FF1900 FF8023 L"}});
    dir.make_dir("__CATALOG__"); // cannot be opened for appending
    const outcome r = run_vasket(dir, {"-x", "X1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "renamed file X1 to $.ELITE\n__CATALOG__ cannot be written, renamed file $.ELITE back to X1\n");
    expect_files(dir, {{"X1", "abc"}, {"X1.inf", "$.ELITE FF1900 FF8023 L"}, {"__CATALOG__", directory}});

    // A file that already bears its name was not moved, and is only kept.
    scratch_dir named;
    write_all(named, {{"$.ELITE", "abc"}, {"$.ELITE.inf", "$.ELITE FF1900 FF8023 L"}});
    named.make_dir("__CATALOG__");
    const outcome same = run_vasket(named, {"-x", "$.ELITE"});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.out, "__CATALOG__ cannot be written, $.ELITE kept\n");
    expect_files(named, {{"$.ELITE", "abc"}, {"$.ELITE.inf", "$.ELITE FF1900 FF8023 L"}, {"__CATALOG__", directory}});
}

TEST(Xbeeb, AFailureAfterAnswerOneKeepsTheFileItWasToReplace)
{
    // __CATALOG__ cannot be rewritten or appended to: a directory stands in its
    // way, or a file-size limit (as on a full disc) stops the writing. X1 goes
    // back, and $.ELITE, which it was to replace, must still be there, with its
    // line in __CATALOG__ also when the rewrite that left it out was complete.
    std::string long_catalogue = old_elite;
    for (int n = 0; n < 20; ++n)
        long_catalogue += other_line; // longer than the limit, unlike standard output
    const std::string question = "bestand X1 -> $.ELITE:\n" + clash_prompt;
    const struct {
        const char* what;
        std::string catalogue; // none when empty; a directory for `directory`
        long limit;
        std::string out;       // not captured when empty: the limit would bind there too
    } cases[] = {
        {"rewrite, file-size limit", long_catalogue, 500, question + "__CATALOG__ cannot be written, kept as it was\n"},
        {"rewrite, directory", directory, -1, question + "__CATALOG__ cannot be written, kept as it was\n"},
        {"append, file-size limit", "", 10, ""},
        {"append after the rewrite, file-size limit", old_elite + other_line, 60, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        write_all(dir, {{"$.ELITE", "old"}, {"X1", "abc"}, {"X1.inf", "$.ELITE FF1900 FF8023 L"}});
        if (c.catalogue == directory)
            dir.make_dir("__CATALOG__");
        else if (!c.catalogue.empty())
            dir.write("__CATALOG__", c.catalogue);
        run_options o;
        o.input = "o";
        o.file_size_limit = c.limit;
        if (c.out.empty())
            o.stdout_path = "/dev/null";
        const outcome r = run_vasket_with(dir, {"-x", "X1"}, o);
        EXPECT_EQ(r.status, 1);
        if (!c.out.empty()) {
            EXPECT_EQ(r.out, c.out);
        }
        file_map after = {{"$.ELITE", "old"}, {"X1", "abc"}, {"X1.inf", "$.ELITE FF1900 FF8023 L"}};
        if (!c.catalogue.empty())
            after["__CATALOG__"] = c.catalogue;
        expect_files(dir, after);
    }
}

TEST(Xbeeb, AnAppendCutShortLeavesNoHalfLine)
{
    // The limit falls inside the new line: the catalogue keeps its old lines
    // only, so that the next line appended does not run into a broken one.
    std::string catalogue;
    for (int n = 0; n < 21; ++n)
        catalogue += other_line;
    scratch_dir dir;
    write_all(dir, {{"X1", "abc"}, {"X1.inf", "$.ELITE FF1900 FF8023 L"}, {"__CATALOG__", catalogue}});
    run_options o;
    o.file_size_limit = static_cast<long>(catalogue.size()) + 12;
    const outcome r = run_vasket_with(dir, {"-x", "X1"}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "renamed file X1 to $.ELITE\n__CATALOG__ cannot be written, renamed file $.ELITE back to X1\n");
    expect_files(dir, {{"X1", "abc"}, {"X1.inf", "$.ELITE FF1900 FF8023 L"}, {"__CATALOG__", catalogue}});
}
