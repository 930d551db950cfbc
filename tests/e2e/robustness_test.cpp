// Faults from outside: output that cannot be written, closed input, files
// that are not what they claim, terminals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/image_builder.h"
#include "support/run_vasket.h"

TEST(Robustness, StandardOutputThatCannotBeWrittenFailsTheRun)
{
    scratch_dir dir;
    dir.write("e.ssd", image_with({{'$', "A", 0, 0, "a"}}));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-H"}, {"-c", "e.ssd"}}) {
        SCOPED_TRACE(args[0]);
        run_options o;
        o.stdout_path = "/dev/full";
        const outcome r = run_vasket_with(dir, args, o);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "vasket: standard output could not be written\n");
    }
}

// A standard stream closed when the run begins must not be taken by the image:
// messages would then be written into it, or answers read from its bytes.
TEST(Robustness, AClosedStandardStreamNeverReachesTheImage)
{
    // Six thousand "o" bytes from sector 2 on: read as an answer, they would say "overwrite".
    const std::string img = image_with({{'$', "ELITE", 0, 0, std::string(6000, 'o')}});
    std::vector<std::string> many_missing{"-a", "g.ssd"};
    for (int i = 0; i < 150; ++i)
        many_missing.push_back("missing" + std::to_string(i)); // more than a buffer of messages
    const struct {
        const char* what;
        std::vector<std::string> args;
        bool no_stdin;
        bool no_stdout;
        std::string err;
    } cases[] = {
        {"answer read with standard input closed", {"-e", "g.ssd"}, true, false, ""},
        {"messages written with standard output closed", many_missing, false, true,
         "vasket: standard output could not be written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        dir.write("g.ssd", img);
        dir.write("g.$_ELITE", "old");
        run_options o;
        o.no_stdin = c.no_stdin;
        o.no_stdout = c.no_stdout;
        const outcome r = run_vasket_with(dir, c.args, o);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(dir.read("g.ssd") == img) << "the image changed";
        EXPECT_TRUE(dir.read("g.$_ELITE") == "old") << "the old archive file changed";
    }
}

TEST(Robustness, ClosedStandardInputAtAPromptEndsTheRun)
{
    scratch_dir dir;
    run_options o;
    o.no_stdin = true;
    const outcome r = run_vasket_with(dir, {}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Which option?\nno answer: standard input has ended\n");
}

TEST(Robustness, AHugeSparseImageIsNotReadWhole)
{
    scratch_dir dir;
    // 2 GB of holes with an empty catalogue: the listing reads only the catalogue.
    const int fd = open(dir.at("huge.ssd").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 2L * 1024 * 1024 * 1024), 0);
    close(fd);
    const outcome r = run_vasket(dir, {"-crc", "huge.ssd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\nDisk :(no name)\n0 sectors on disk\nbootoption: none\n"
                     "File       Load   Exec  Length Access  startsector\nTotal 0 bytes\n");
}

TEST(Robustness, ControlCharactersAreShownAsQuestionMarksOnATerminalOnly)
{
    scratch_dir dir;
    std::string img = image_with({{'$', "A\x1b" "B", 0, 0, ""}}, "T\x1b]0;x\x07");
    dir.write("t.ssd", img);
    const std::string plain = "\nDisk :T\x1b]0;x\x07\n800 sectors on disk\nbootoption: none\n"
                              "File       Load   Exec  Length Access  startsector\n"
                              "$.A\x1b" "B          0      0      0             2\n\n1 file\nTotal 0 bytes\n";

    // Into a file the bytes go as stored.
    EXPECT_EQ(run_vasket(dir, {"-c", "t.ssd"}).out, plain);

    // On a terminal they are shown as "?".
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0)
            _exit(126);
        const std::string bin = vasket_binary();
        execl(bin.c_str(), bin.c_str(), "-c", "t.ssd", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string seen;
    char buf[512];
    for (;;) {
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        seen.append(buf, static_cast<std::size_t>(n));
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    close(master);
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
    std::string expected = plain;
    for (char& c : expected)
        if (c == '\x1b' || c == '\x07')
            c = '?';
    // The terminal turns each line end into CR LF.
    std::string crlf;
    for (const char c : expected)
        crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(seen, crlf);
}

TEST(Robustness, NamedPipesNeverMakeARunWait)
{
    scratch_dir dir;
    ASSERT_EQ(mkfifo(dir.at("pipe").c_str(), 0644), 0);
    dir.write("GAME", "abc");
    ASSERT_EQ(mkfifo(dir.at("GAME.inf").c_str(), 0644), 0);
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"-c", "pipe"}, 1, "File pipe cannot be opened\n\n"},
        {{"-a", "pipe", "GAME"}, 1, "File pipe cannot be opened\n\n"},
        {{"-icrc", "GAME"}, 0, "Info file GAME.inf cannot be opened, skipping file\n"},
        {{"-s", "pipe"}, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const outcome r = run_vasket(dir, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
    }
}
