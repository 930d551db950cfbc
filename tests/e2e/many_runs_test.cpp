// Many runs of the binary on one image or MMB file at the same time, as xargs -P
// or make -j start them: every change each run reported is in the file
// afterwards, and the file is sound. The runs of a round are forked first and
// released together. A lock the test takes itself shows that a run waits for it
// and writes nothing meanwhile.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/image_builder.h"
#include "support/run_vasket.h"

namespace {

struct run_order {
    run_order(std::vector<std::string> a, std::string in = "") : args(std::move(a)), input(std::move(in)) {}
    std::vector<std::string> args;
    std::string input; // the whole of standard input
};

// A run started and not yet waited for; its output goes to files beside the folder.
struct started_run {
    pid_t pid = -1;
    std::string out_path;
    std::string err_path;
};

std::string slurp(const std::string& path)
{
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// Forks the run; it waits to exec until the pipe `gate` (its read end, then its
// write end, which the child closes) gives end of file; {-1, -1}: at once.
started_run start_run(const scratch_dir& dir, const run_order& order, int k, std::array<int, 2> gate = {-1, -1})
{
    started_run r;
    const std::string in_path = dir.outside("in." + std::to_string(k));
    r.out_path = dir.outside("out." + std::to_string(k));
    r.err_path = dir.outside("err." + std::to_string(k));
    {
        std::FILE* in = std::fopen(in_path.c_str(), "wb");
        std::fwrite(order.input.data(), 1, order.input.size(), in);
        std::fclose(in);
    }
    std::vector<std::string> store{vasket_binary()};
    store.insert(store.end(), order.args.begin(), order.args.end());
    std::vector<char*> argv;
    for (std::string& a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string cwd = dir.path();

    r.pid = fork();
    if (r.pid < 0)
        throw std::runtime_error("fork failed");
    if (r.pid == 0) {
        if (gate[0] >= 0) {
            close(gate[1]);
            char c;
            while (read(gate[0], &c, 1) > 0) {
            }
            close(gate[0]);
        }
        const int in = open(in_path.c_str(), O_RDONLY);
        const int out = open(r.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(r.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return r;
}

outcome finish_run(const started_run& r)
{
    int wstatus = 0;
    waitpid(r.pid, &wstatus, 0);
    outcome o;
    o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    o.out = slurp(r.out_path);
    o.err = slurp(r.err_path);
    return o;
}

// True while the run has not ended.
bool still_running(const started_run& r)
{
    int wstatus = 0;
    return waitpid(r.pid, &wstatus, WNOHANG) == 0;
}

// Starts every run, releases them together, and waits for all.
std::vector<outcome> run_together(const scratch_dir& dir, const std::vector<run_order>& orders)
{
    std::array<int, 2> gate{};
    if (pipe2(gate.data(), O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<started_run> runs;
    for (std::size_t k = 0; k < orders.size(); ++k) {
        runs.push_back(start_run(dir, orders[k], static_cast<int>(k), gate));
    }
    close(gate[0]);
    close(gate[1]);
    std::vector<outcome> done;
    for (const started_run& r : runs)
        done.push_back(finish_run(r));
    return done;
}

// The files of one DFS side as the catalogue lists them: name, locked flag, bytes.
struct listed_file {
    bool locked = false;
    std::string data;
    bool operator==(const listed_file&) const = default;
};

struct side_contents {
    std::string title;
    std::map<std::string, listed_file> files;
};

// Read from the catalogue layout: names at 8 + 8k, their second halves at 264 + 8k.
side_contents decode_side(const std::string& side)
{
    side_contents c;
    if (side.size() < 512)
        throw std::runtime_error("no catalogue");
    for (std::size_t i = 0; i < 12; ++i) {
        const char ch = side[i < 8 ? i : 256 + (i - 8)];
        if (ch == '\0')
            break;
        c.title += ch;
    }
    while (!c.title.empty() && c.title.back() == ' ')
        c.title.pop_back();
    const int files = static_cast<unsigned char>(side[261]) / 8;
    for (int k = 0; k < files; ++k) {
        const std::size_t s0 = 8 + 8 * static_cast<std::size_t>(k);
        const std::size_t s1 = 264 + 8 * static_cast<std::size_t>(k);
        std::string name = side.substr(s0, 7);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        const unsigned dir = static_cast<unsigned char>(side[s0 + 7]);
        const unsigned mixed = static_cast<unsigned char>(side[s1 + 6]);
        const std::size_t length = static_cast<unsigned char>(side[s1 + 4]) |
                                   static_cast<std::size_t>(static_cast<unsigned char>(side[s1 + 5])) << 8 |
                                   static_cast<std::size_t>((mixed >> 4) & 3) << 16;
        const std::size_t start = static_cast<unsigned char>(side[s1 + 7]) | static_cast<std::size_t>(mixed & 3) << 8;
        listed_file f;
        f.locked = (dir & 0x80) != 0;
        f.data = side.substr(start * 256, length);
        c.files[std::string(1, static_cast<char>(dir & 0x7F)) + "." + name] = f;
    }
    return c;
}

// Side s of an interleaved double-sided image: track t at (2t + s) x 2560.
std::string side_of_dsd(const std::string& image, int s)
{
    std::string side;
    for (std::size_t at = static_cast<std::size_t>(s) * 2560; at < image.size(); at += 2 * 2560)
        side += image.substr(at, 2560);
    return side;
}

// 3,000 bytes of its own for file k.
std::string bytes_of(int k)
{
    std::string data(3000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(k) * 31 + i / 256) & 0xFF);
    return data;
}

std::string numbered(const char* prefix, int k)
{
    char name[16];
    std::snprintf(name, sizeof name, "%s%02d", prefix, k);
    return name;
}

// Archive file NAME with its info file, in directory $.
void write_archive(const scratch_dir& dir, const std::string& name, int k)
{
    dir.write(name, bytes_of(k));
    dir.write(name + ".inf", "$." + name + " 1900 8023");
}

std::vector<test_file> numbered_files(const char* prefix, int count)
{
    std::vector<test_file> files;
    for (int k = 0; k < count; ++k)
        files.push_back({'$', numbered(prefix, k), 0x1900, 0x8023, bytes_of(k)});
    return files;
}

void expect_sound(const scratch_dir& dir, const std::string& image)
{
    const outcome check = run_vasket(dir, {"-check", image});
    EXPECT_EQ(check.status, 0) << check.out;
}

// 30 runs of -a at once, each adding its own 3,000-byte file, round after round:
// onto a missing image (made by the first run to find the name free) and onto
// one made by -new.
TEST(ManyRuns, ThirtyAddsAtOnceKeepEveryFile)
{
    scratch_dir dir;
    for (int k = 0; k < 30; ++k)
        write_archive(dir, numbered("F", k), k);
    for (int round = 0; round < 20; ++round) {
        const std::string image = "r" + std::to_string(round) + ".ssd";
        if (round % 2 == 1) {
            ASSERT_EQ(run_vasket(dir, {"-new", image}).status, 0);
        }
        std::vector<run_order> runs;
        for (int k = 0; k < 30; ++k)
            runs.push_back({{"-a", image, numbered("F", k)}});
        const std::vector<outcome> done = run_together(dir, runs);
        int made = 0;
        for (int k = 0; k < 30; ++k) {
            EXPECT_EQ(done[k].status, 0) << done[k].out << done[k].err;
            EXPECT_NE(done[k].out.find("adding file " + numbered("F", k) + "\n"), std::string::npos) << done[k].out;
            made += done[k].out.starts_with("New diskimage made\n") ? 1 : 0;
        }
        EXPECT_EQ(made, round % 2 == 0 ? 1 : 0) << "round " << round;

        const side_contents c = decode_side(dir.read(image));
        ASSERT_EQ(c.files.size(), 30u) << "round " << round;
        for (int k = 0; k < 30; ++k)
            EXPECT_EQ(c.files.at("$." + numbered("F", k)).data, bytes_of(k)) << "round " << round << " file " << k;
        expect_sound(dir, image);
    }
}

// 30 runs at once of a catalogue change, each on a file of its own.
TEST(ManyRuns, ThirtyRemovalsOrLocksAtOnceAllTakeEffect)
{
    struct change {
        const char* option;
        const char* said; // the run's line for its file, after the name
        bool files_stay;
    };
    for (const change& c : {change{"-d", " removed\n", false}, change{"-lock", " locked\n", true}}) {
        scratch_dir dir;
        for (int round = 0; round < 10; ++round) {
            const std::string image = "r" + std::to_string(round) + ".ssd";
            dir.write(image, image_with(numbered_files("F", 30)));
            std::vector<run_order> runs;
            for (int k = 0; k < 30; ++k)
                runs.push_back({{c.option, image, numbered("F", k)}});
            const std::vector<outcome> done = run_together(dir, runs);
            for (int k = 0; k < 30; ++k) {
                const std::string line = "File $." + numbered("F", k) + c.said;
                EXPECT_EQ(done[k].status, 0) << c.option << " " << done[k].out;
                EXPECT_NE(done[k].out.find(line), std::string::npos) << c.option << " " << done[k].out;
            }
            const side_contents after = decode_side(dir.read(image));
            if (!c.files_stay) {
                EXPECT_TRUE(after.files.empty()) << c.option << " round " << round << ": "
                                                 << after.files.size() << " left";
            } else {
                ASSERT_EQ(after.files.size(), 30u);
                for (const auto& [name, f] : after.files) {
                    EXPECT_TRUE(f.locked) << c.option << " round " << round << " " << name;
                }
            }
            expect_sound(dir, image);
        }
    }
}

// -a, -d, -title and -min at once on one image: the files added are there with
// their bytes, the files removed are gone, and the title is one of those asked for.
TEST(ManyRuns, AddsRemovalsTitlesAndCompactionsAtOnce)
{
    scratch_dir dir;
    for (int k = 0; k < 10; ++k)
        write_archive(dir, numbered("A", k), 100 + k);
    for (int round = 0; round < 10; ++round) {
        const std::string image = "r" + std::to_string(round) + ".ssd";
        dir.write(image, image_with(numbered_files("D", 10)));
        std::vector<run_order> runs;
        for (int k = 0; k < 10; ++k) {
            runs.push_back({{"-a", image, numbered("A", k)}});
            runs.push_back({{"-d", image, numbered("D", k)}});
            if (k < 5) {
                runs.push_back({{"-title", image, numbered("T", k)}});
                runs.push_back({{"-min", image}});
            }
        }
        for (const outcome& o : run_together(dir, runs))
            EXPECT_EQ(o.status, 0) << o.out << o.err;

        const side_contents c = decode_side(dir.read(image));
        std::set<std::string> names;
        for (const auto& [name, f] : c.files)
            names.insert(name);
        std::set<std::string> wanted;
        for (int k = 0; k < 10; ++k)
            wanted.insert("$." + numbered("A", k));
        EXPECT_EQ(names, wanted) << "round " << round;
        for (int k = 0; k < 10; ++k) {
            if (c.files.contains("$." + numbered("A", k))) {
                EXPECT_EQ(c.files.at("$." + numbered("A", k)).data, bytes_of(100 + k)) << "round " << round;
            }
        }
        EXPECT_TRUE(c.title.size() == 3 && c.title.starts_with("T0") && c.title[2] >= '0' && c.title[2] <= '4')
            << c.title;
        expect_sound(dir, image);
    }
}

// -min replaces the image by a rename while -a runs wait for the old one: each
// file that -a reported adding is on the image that stands in the end.
TEST(ManyRuns, CompactionRacingAddsLosesNoFileAdded)
{
    scratch_dir dir;
    for (int k = 0; k < 15; ++k)
        write_archive(dir, numbered("A", k), 200 + k);
    for (int round = 0; round < 10; ++round) {
        const std::string image = "r" + std::to_string(round) + ".ssd";
        // Gaps for -min to close: every other file of 10 removed.
        dir.write(image, image_with(numbered_files("G", 10)));
        ASSERT_EQ(run_vasket(dir, {"-d", image, "G00", "G02", "G04", "G06", "G08"}).status, 0);
        std::vector<run_order> runs;
        for (int k = 0; k < 15; ++k) {
            runs.push_back({{"-a", image, numbered("A", k)}});
            runs.push_back({{"-min", image}});
        }
        const std::vector<outcome> done = run_together(dir, runs);
        const side_contents c = decode_side(dir.read(image));
        for (int k = 0; k < 15; ++k) {
            const outcome& added = done[2 * k];
            EXPECT_EQ(added.status, 0) << added.out;
            ASSERT_NE(added.out.find("adding file " + numbered("A", k)), std::string::npos) << added.out;
            ASSERT_TRUE(c.files.contains("$." + numbered("A", k))) << "round " << round << " file " << k;
            EXPECT_EQ(c.files.at("$." + numbered("A", k)).data, bytes_of(200 + k));
        }
        EXPECT_EQ(c.files.size(), 20u);
        expect_sound(dir, image);
    }
}

// Runs on both sides of one .dsd at once: each side holds what was added to it.
TEST(ManyRuns, BothSidesOfADoubleSidedImageAtOnce)
{
    scratch_dir dir;
    for (int k = 0; k < 15; ++k) {
        write_archive(dir, numbered("S", k), k);
        write_archive(dir, numbered("T", k), 50 + k);
    }
    for (int round = 0; round < 10; ++round) {
        const std::string image = "r" + std::to_string(round) + ".dsd";
        ASSERT_EQ(run_vasket(dir, {"-new", image}).status, 0);
        std::vector<run_order> runs;
        for (int k = 0; k < 15; ++k) {
            runs.push_back({{"-a", image + ":0", numbered("S", k)}});
            runs.push_back({{"-a", image + ":2", numbered("T", k)}});
        }
        for (const outcome& o : run_together(dir, runs))
            EXPECT_EQ(o.status, 0) << o.out << o.err;
        const std::string bytes = dir.read(image);
        const side_contents side0 = decode_side(side_of_dsd(bytes, 0));
        const side_contents side1 = decode_side(side_of_dsd(bytes, 1));
        ASSERT_EQ(side0.files.size(), 15u) << "round " << round;
        ASSERT_EQ(side1.files.size(), 15u) << "round " << round;
        for (int k = 0; k < 15; ++k) {
            EXPECT_EQ(side0.files.at("$." + numbered("S", k)).data, bytes_of(k));
            EXPECT_EQ(side1.files.at("$." + numbered("T", k)).data, bytes_of(50 + k));
        }
        expect_sound(dir, image);
    }
}

// 100 -mput runs into 100 slots of one MMB file, then -title of 50 of its images
// and -mdrive of its 4 drives at once: every slot holds its image, every title
// is the one asked for, in the table and in the image's catalogue, and every
// drive has its image.
TEST(ManyRuns, MmbSlotsFilledAndRetitledAtOnce)
{
    constexpr std::size_t table = 8192;
    constexpr std::size_t slot_bytes = 204800;
    scratch_dir dir;
    ASSERT_EQ(run_vasket(dir, {"-mnew", "m.mmb"}).status, 0);
    std::vector<run_order> puts;
    std::vector<std::string> sources;
    for (int n = 0; n < 100; ++n) {
        const std::string source = "i" + std::to_string(n) + ".ssd";
        sources.push_back(image_with({{'$', "F", 0, 0, bytes_of(n)}}, numbered("IMG", n)));
        dir.write(source, sources.back());
        puts.push_back({{"-mput", "m.mmb", std::to_string(n), source}});
    }
    for (const outcome& o : run_together(dir, puts))
        EXPECT_EQ(o.status, 0) << o.out << o.err;

    // The title of image n in the table: the first 12 bytes of its entry.
    const auto table_title = [](const std::string& mmb, int n) {
        std::string t = mmb.substr(16 * (static_cast<std::size_t>(n) + 1), 12);
        return t.substr(0, t.find('\0'));
    };
    std::string mmb = dir.read("m.mmb");
    for (int n = 0; n < 100; ++n) {
        std::string slot = mmb.substr(table + static_cast<std::size_t>(n) * slot_bytes, slot_bytes);
        std::string want = sources[n];
        want.resize(slot_bytes, '\0');
        EXPECT_TRUE(slot == want) << "slot " << n;
        EXPECT_EQ(table_title(mmb, n), numbered("IMG", n));
        EXPECT_EQ(static_cast<unsigned char>(mmb[16 * (n + 1) + 15]), 0x0Fu) << "slot " << n; // read-write
    }

    // With them, each drive's start-up image: the four share the table's first 8 bytes.
    std::vector<run_order> titles;
    for (int n = 0; n < 50; ++n)
        titles.push_back({{"-title", "m.mmb:" + std::to_string(n), numbered("NEW", n)}});
    for (int d = 0; d < 4; ++d)
        titles.push_back({{"-mdrive", "m.mmb", std::to_string(d), std::to_string(60 + d)}});
    for (const outcome& o : run_together(dir, titles))
        EXPECT_EQ(o.status, 0) << o.out << o.err;
    mmb = dir.read("m.mmb");
    EXPECT_EQ(mmb.substr(0, 8), std::string("\x3C\x3D\x3E\x3F\0\0\0\0", 8));
    for (int n = 0; n < 100; ++n) {
        const std::string want = n < 50 ? numbered("NEW", n) : numbered("IMG", n);
        EXPECT_EQ(table_title(mmb, n), want);
        const side_contents c = decode_side(mmb.substr(table + static_cast<std::size_t>(n) * slot_bytes, slot_bytes));
        EXPECT_EQ(c.title, want);
        ASSERT_EQ(c.files.size(), 1u);
        EXPECT_EQ(c.files.at("$.F").data, bytes_of(n));
    }
}

// Growing the file, bringing its titles in step and filling its slots, all at
// once: each run takes the table in turn, so the file ends with two chunks,
// every image put and every stale title replaced.
TEST(ManyRuns, MmbFileGrownRetitledAndFilledAtOnce)
{
    constexpr std::size_t table = 8192;
    constexpr std::size_t slot_bytes = 204800;
    constexpr long chunk = table + 511 * static_cast<long>(slot_bytes);
    scratch_dir dir;
    ASSERT_EQ(run_vasket(dir, {"-mnew", "m.mmb"}).status, 0);
    // Images 40 to 59 are in place with titles their table entries do not hold.
    for (int n = 40; n < 60; ++n) {
        dir.write("s.ssd", image_with({{'$', "F", 0, 0, bytes_of(n)}}, numbered("DISC", n)));
        ASSERT_EQ(run_vasket(dir, {"-mput", "m.mmb", std::to_string(n), "s.ssd"}).status, 0);
    }
    std::string stale = dir.read("m.mmb");
    for (std::size_t n = 40; n < 60; ++n)
        stale.replace(16 * (n + 1), 12, std::string("STALE\0\0\0\0\0\0\0", 12));
    dir.write("m.mmb", stale);

    std::vector<run_order> runs{{{"-mextend", "m.mmb", "2"}}};
    for (int n = 0; n < 30; ++n) {
        const std::string source = "i" + std::to_string(n) + ".ssd";
        dir.write(source, image_with({{'$', "F", 0, 0, bytes_of(n)}}, numbered("IMG", n)));
        runs.push_back({{"-mput", "m.mmb", std::to_string(n), source}});
    }
    for (int k = 0; k < 3; ++k)
        runs.push_back({{"-mrecat", "m.mmb"}});
    for (const outcome& o : run_together(dir, runs))
        EXPECT_EQ(o.status, 0) << o.out << o.err;

    const std::string mmb = dir.read("m.mmb");
    ASSERT_EQ(static_cast<long>(mmb.size()), 2 * chunk);
    EXPECT_EQ(static_cast<unsigned char>(mmb[8]), 0xA1u);
    for (int n = 0; n < 60; ++n) {
        if (n >= 30 && n < 40)
            continue;
        SCOPED_TRACE(n);
        const std::string want = n < 30 ? numbered("IMG", n) : numbered("DISC", n);
        const std::string entry = mmb.substr(16 * (static_cast<std::size_t>(n) + 1), 16);
        EXPECT_EQ(entry.substr(0, entry.find('\0')), want);
        EXPECT_EQ(static_cast<unsigned char>(entry[15]), 0x0Fu);
        const side_contents c = decode_side(mmb.substr(table + static_cast<std::size_t>(n) * slot_bytes, slot_bytes));
        EXPECT_EQ(c.title, want);
        EXPECT_EQ(c.files.at("$.F").data, bytes_of(n));
    }
    EXPECT_EQ(run_vasket(dir, {"-check", "m.mmb"}).status, 0);
}

// A lock the test holds on the image: a run waits for it, with nothing written
// and nothing said, and completes once it is released. A reader waits for an
// exclusive lock only.
TEST(ManyRuns, ARunWaitsForALockHeldOnItsImage)
{
    struct wait_case {
        std::vector<std::string> args;
        int lock; // the test's lock
        bool waits;
        std::string out; // what the run prints in the end
    };
    const std::vector<wait_case> cases = {
        {{"-a", "x.ssd", "A00"}, LOCK_EX, true, "adding file A00\n\n"},
        {{"-d", "x.ssd", "F00"}, LOCK_EX, true, "number of files: 2\nFile $.F00 removed\n  1 file removed\n"},
        {{"-title", "x.ssd", "LATER"}, LOCK_EX, true, ""},
        {{"-min", "x.ssd"}, LOCK_EX, true, ""},
        {{"-c", "x.ssd"}, LOCK_EX, true, ""},
        {{"-c", "x.ssd"}, LOCK_SH, false, ""},
        {{"-dump", "x.ssd", "F01"}, LOCK_EX, true, ""},
        {{"-type", "x.ssd", "F01"}, LOCK_SH, false, ""},
        {{"-a", "x.ssd", "A00"}, LOCK_SH, true, "adding file A00\n\n"},
        {{"-er", "x.ssd"}, LOCK_SH, true, ""},
    };
    for (const wait_case& c : cases) {
        scratch_dir dir;
        write_archive(dir, "A00", 7);
        const std::string before = image_with(numbered_files("F", 2));
        dir.write("x.ssd", before);
        // Not inherited by the run, which would then hold the lock itself.
        const int fd = open(dir.at("x.ssd").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, c.lock), 0);
        const started_run run = start_run(dir, run_order(c.args), 0);
        if (c.waits) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_TRUE(still_running(run)) << c.args[0];
            EXPECT_EQ(dir.read("x.ssd"), before) << c.args[0];
            EXPECT_EQ(slurp(run.out_path), "") << c.args[0];
        }
        close(fd);
        const outcome done = finish_run(run);
        EXPECT_EQ(done.status, 0) << c.args[0] << done.out;
        if (!c.out.empty()) {
            EXPECT_EQ(done.out, c.out) << c.args[0];
        } else if (c.args[0] == "-c") {
            EXPECT_NE(done.out.find("$.F01"), std::string::npos);
        }
        if (c.args[0] == "-er") {
            EXPECT_FALSE(dir.exists("x.ssd"));
            EXPECT_EQ(dir.read("x.$_F01"), bytes_of(1));
        } else {
            expect_sound(dir, "x.ssd");
        }
    }
}

// A run that waited for an image that another run meanwhile replaced by a rename
// works on the image that then stands under the name, not on the old one.
TEST(ManyRuns, ARunThatWaitedForAReplacedImageWorksOnTheNewOne)
{
    const std::vector<std::vector<std::string>> commands = {
        {"-a", "x.ssd", "A00"}, {"-title", "x.ssd", "LATER"}, {"-d", "x.ssd", "NEW"}};
    for (const std::vector<std::string>& args : commands) {
        scratch_dir dir;
        write_archive(dir, "A00", 7);
        const std::string old_image = image_with({{'$', "NEW", 0, 0, "old"}}, "OLD");
        const std::string new_image = image_with({{'$', "NEW", 0, 0, "new"}}, "NEW");
        dir.write("x.ssd", old_image);
        const int fd = open(dir.at("x.ssd").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX), 0);
        const started_run run = start_run(dir, run_order(args), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        dir.write("x.new", new_image);
        ASSERT_EQ(std::rename(dir.at("x.new").c_str(), dir.at("x.ssd").c_str()), 0);
        close(fd);
        const outcome done = finish_run(run);
        EXPECT_EQ(done.status, 0) << args[0] << done.out;
        const side_contents c = decode_side(dir.read("x.ssd"));
        if (args[0] == "-a") {
            ASSERT_EQ(c.files.size(), 2u);
            EXPECT_EQ(c.files.at("$.NEW").data, "new");
            EXPECT_EQ(c.files.at("$.A00").data, bytes_of(7));
        } else if (args[0] == "-title") {
            EXPECT_EQ(c.title, "LATER");
            EXPECT_EQ(c.files.at("$.NEW").data, "new");
        } else {
            EXPECT_TRUE(c.files.empty()) << args[0];
        }
    }
}

// Two -es runs of images that hold the same DFS names, into one folder: no file
// is written over another. Each archive file is one image's file, with the info
// file of that same file beside it; the run that found the name taken was asked.
TEST(ManyRuns, TwoExtractionsIntoOneFolderWriteNoFileOverAnother)
{
    std::vector<test_file> a_files = numbered_files("F", 31);
    std::vector<test_file> b_files = a_files;
    for (test_file& f : b_files)
        f.data = "other " + f.data.substr(0, 100);
    for (int round = 0; round < 10; ++round) {
        scratch_dir dir;
        dir.write("a.ssd", image_with(a_files));
        dir.write("b.ssd", image_with(b_files));
        std::string skips;
        for (int k = 0; k < 31; ++k)
            skips += "s\n";
        const std::vector<outcome> done =
            run_together(dir, {run_order({"-es", "a.ssd"}, skips), run_order({"-es", "b.ssd"}, skips)});
        int asked = 0;
        for (const outcome& o : done) {
            EXPECT_EQ(o.err, "");
            for (std::size_t at = 0; (at = o.out.find("overwrite/rename", at)) != std::string::npos; ++at)
                ++asked;
        }
        EXPECT_EQ(asked, 31) << "round " << round;
        std::vector<std::string> archives;
        for (int k = 0; k < 31; ++k) {
            const std::string name = "$_" + numbered("F", k);
            const std::string bytes = dir.read(name);
            EXPECT_TRUE(bytes == a_files[k].data || bytes == b_files[k].data) << name;
            archives.push_back(name);
        }
        std::vector<std::string> args = {"-icrc"};
        args.insert(args.end(), archives.begin(), archives.end());
        const outcome crc = run_vasket(dir, args);
        EXPECT_EQ(crc.status, 0) << crc.out;
        EXPECT_EQ(crc.out.find("wrong"), std::string::npos) << crc.out;
        EXPECT_EQ(dir.files().size(), 2u + 2u + 2u * 31u) << "round " << round;
    }
}

} // namespace

namespace {
// Four -ed runs of one image at once: each makes a folder of its own (the first
// free of base, base0, ...) and extracts every file into it, without a question.
TEST(ManyRuns, ExtractionsIntoNewFoldersTakeAFolderEach)
{
    const std::vector<test_file> files = numbered_files("F", 31);
    for (int round = 0; round < 10; ++round) {
        scratch_dir dir;
        dir.write("a.ssd", image_with(files));
        const std::vector<run_order> runs(4, run_order({"-ed", "a.ssd"}));
        for (const outcome& o : run_together(dir, runs)) {
            EXPECT_EQ(o.status, 0) << o.out;
            EXPECT_EQ(o.out.find("overwrite/rename"), std::string::npos) << o.out;
        }
        for (const std::string folder : {"a", "a0", "a1", "a2"}) {
            for (int k = 0; k < 31; ++k)
                EXPECT_EQ(dir.read(folder + "/$_" + numbered("F", k)), files[k].data) << folder << " round " << round;
        }
        // The image, its listing, the folders, and an archive and an info file per entry in each.
        EXPECT_EQ(dir.files().size(), 2u + 4u + 4u * 2u * 31u) << "round " << round;
    }
}
} // namespace

// ADFS discs the same way: adds, new directories and compactions at once, onto
// a disc made by the first add that finds the name free; every file and
// directory a run reported is on the disc afterwards, with its bytes, and the
// disc is sound.
TEST(ManyRuns, AdfsAddsDirectoriesAndCompactionsAtOnce)
{
    scratch_dir dir;
    for (int k = 0; k < 12; ++k)
        write_archive(dir, numbered("F", k), 300 + k);
    for (int round = 0; round < 5; ++round) {
        const std::string image = "r" + std::to_string(round) + ".adf";
        std::vector<run_order> runs;
        for (int k = 0; k < 12; ++k) {
            runs.push_back({{"-a", image, numbered("F", k)}});
            if (k % 3 == 0) {
                runs.push_back({{"-min", image}});
                runs.push_back({{"-cdir", image, numbered("D", k)}});
            }
        }
        const std::vector<outcome> done = run_together(dir, runs);
        for (std::size_t n = 0; n < runs.size(); ++n) {
            // A -min or -cdir that ran before the disc was made found no image.
            if (runs[n].args[0] != "-a" && done[n].out.starts_with("File " + image + " cannot be opened"))
                continue;
            EXPECT_EQ(done[n].status, 0) << runs[n].args[0] << ": " << done[n].out;
        }
        expect_sound(dir, image);
        ASSERT_EQ(run_vasket(dir, {"-eb", image}).status, 0);
        const std::string folder = "r" + std::to_string(round) + ".$/";
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(dir.read(folder + numbered("F", k)), bytes_of(300 + k)) << "round " << round << " file " << k;
        const std::string listing = run_vasket(dir, {"-c", image}).out;
        for (std::size_t n = 0; n < runs.size(); ++n)
            if (runs[n].args[0] == "-cdir" && done[n].status == 0) {
                EXPECT_NE(listing.find("\n" + runs[n].args[2] + " "), std::string::npos) << listing;
            }
    }
}

// A change to an ADFS disc waits for a lock that another holds on it, and
// writes nothing meanwhile.
TEST(ManyRuns, AnAdfsChangeWaitsForALockHeldOnItsDisc)
{
    const std::vector<std::vector<std::string>> changes = {
        {"-a", "x.adf", "A00"}, {"-d", "x.adf", "OLD"}, {"-cdir", "x.adf", "D"}, {"-min", "x.adf"},
        {"-title", "x.adf", "T"}, {"-opt", "x.adf", "2"}, {"-lock", "x.adf", "OLD"}, {"-ren", "x.adf", "OLD", "NEW"},
    };
    for (const auto& args : changes) {
        SCOPED_TRACE(args[0]);
        scratch_dir dir;
        write_archive(dir, "A00", 7);
        ASSERT_EQ(run_vasket(dir, {"-new", "x.adf"}).status, 0);
        // A gap before OLD, for -min to close.
        write_archive(dir, "GAP", 9);
        write_archive(dir, "OLD", 8);
        ASSERT_EQ(run_vasket(dir, {"-a", "x.adf", "GAP", "OLD"}).status, 0);
        ASSERT_EQ(run_vasket(dir, {"-d", "x.adf", "GAP"}).status, 0);
        const std::string before = dir.read("x.adf");
        const int fd = open(dir.at("x.adf").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX), 0);
        const started_run run = start_run(dir, run_order(args), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(still_running(run));
        EXPECT_TRUE(dir.read("x.adf") == before);
        close(fd);
        const outcome done = finish_run(run);
        EXPECT_EQ(done.status, 0) << done.out;
        EXPECT_TRUE(dir.read("x.adf") != before);
        expect_sound(dir, "x.adf");
    }
}

namespace {
// Eight runs at once write archive files of the same DFS names into one folder,
// each answering the name-clash question with "rename existing file": the old
// pair moves to the name typed, the new pair takes its place. Afterwards every
// file of every run stands once, under some name, with the info file (or, for
// -x, the __CATALOG__ line) that belongs to it: no info file or line is lost to
// another run's, nor describes another file.
TEST(ManyRuns, PairsWrittenIntoOneFolderAtOnceKeepTheirInfo)
{
    constexpr int runs = 8;
    constexpr int per_run = 10;
    const auto bytes = [](int i, int k) {
        return "run " + std::to_string(i) + " " + bytes_of(k).substr(0, 200 + 37 * i);
    };
    for (const std::string option : {"-es", "-y", "-x"}) {
        SCOPED_TRACE(option);
        scratch_dir dir;
        std::vector<run_order> orders;
        for (int i = 0; i < runs; ++i) {
            std::vector<std::string> args = {option};
            std::vector<test_file> files;
            for (int k = 0; k < per_run; ++k) {
                const std::string archive = "a" + std::to_string(i) + "_" + std::to_string(k);
                files.push_back({'$', numbered("F", k), 0x1900, 0x8023, bytes(i, k)});
                if (option != "-es") {
                    dir.write(archive, bytes(i, k));
                    dir.write(archive + ".inf", "$." + numbered("F", k) + " 1900 8023");
                    args.push_back(archive);
                }
            }
            if (option == "-es") {
                dir.write("i" + std::to_string(i) + ".ssd", image_with(files));
                args.push_back("i" + std::to_string(i) + ".ssd");
            }
            std::string answers;
            for (int q = 0; q < per_run; ++q)
                answers += "e\nR" + std::to_string(i) + "x" + std::to_string(q) + "\n";
            orders.emplace_back(args, answers);
        }
        if (option == "-x")
            dir.write("__CATALOG__", "");
        for (const outcome& o : run_together(dir, orders))
            EXPECT_EQ(o.status, 0) << o.out << o.err;

        // Every file of every run, once; for each the info file's or the line's CRC.
        std::map<std::string, int> found;
        std::vector<std::string> archives;
        for (const std::string& name : dir.files()) {
            if (name.ends_with(".inf") || name.ends_with(".ssd") || name.ends_with(".cat") || name == "__CATALOG__")
                continue;
            ++found[dir.read(name)];
            archives.push_back(name);
        }
        for (int i = 0; i < runs; ++i)
            for (int k = 0; k < per_run; ++k)
                EXPECT_EQ(found[bytes(i, k)], 1) << "run " << i << " file " << k;
        std::vector<std::string> args = {option == "-x" ? "-xcrc" : "-icrc"};
        if (option != "-x")
            args.insert(args.end(), archives.begin(), archives.end());
        const outcome crc = run_vasket(dir, args);
        EXPECT_EQ(crc.status, 0) << crc.out << crc.err;
        for (const char* bad : {"wrong", "cannot", "ontbreekt", "couldn't"})
            EXPECT_EQ(crc.out.find(bad), std::string::npos) << crc.out;
        if (option == "-x") {
            const std::string catalogue = dir.read("__CATALOG__");
            EXPECT_EQ(std::count(catalogue.begin(), catalogue.end(), '\n'), runs * per_run) << catalogue;
        }
    }
}
} // namespace

namespace {
// Eight -s runs at once of catalogue texts that list the same DFS names, into
// one folder, each answering the name-clash question with "rename existing
// file": every run completes, and every line of every text has its info file.
TEST(ManyRuns, CatalogueTextsSplitIntoOneFolderAtOnceKeepEveryLine)
{
    constexpr int runs = 8;
    constexpr int per_run = 10;
    scratch_dir dir;
    std::vector<run_order> orders;
    for (int i = 0; i < runs; ++i) {
        std::string text;
        std::string answers;
        for (int k = 0; k < per_run; ++k) {
            text += "$." + numbered("F", k) + " " + std::to_string(i + 1) + "000 " + std::to_string(k + 1) + "00\n";
            answers += "e\nR" + std::to_string(i) + "x" + std::to_string(k) + ".inf\n";
        }
        dir.write("cat" + std::to_string(i), text);
        orders.emplace_back(std::vector<std::string>{"-s", "cat" + std::to_string(i)}, answers);
    }
    for (const outcome& o : run_together(dir, orders))
        EXPECT_EQ(o.status, 0) << o.out << o.err;
    // Each info file's load and execution address say which line it is.
    std::map<std::string, int> lines;
    for (const std::string& name : dir.files()) {
        if (!name.ends_with(".inf"))
            continue;
        std::istringstream words(dir.read(name));
        std::string dfs_name, load, exec;
        words >> dfs_name >> load >> exec;
        ++lines[load + " " + exec];
    }
    for (int i = 0; i < runs; ++i)
        for (int k = 0; k < per_run; ++k)
            EXPECT_EQ(lines[std::to_string(i + 1) + "000 " + std::to_string(k + 1) + "00"], 1)
                << "run " << i << " line " << k;
}
} // namespace

// Two -txt2bas runs at once whose texts give one program name (P.bas and
// P.txt): the program is one of the two, never written over by the other, its
// info file holds its CRC, and the run that found the name taken was asked.
TEST(ManyRuns, TwoTextsOfOneProgramNameWriteNoFileOverAnother)
{
    for (int round = 0; round < 10; ++round) {
        scratch_dir dir;
        dir.write("P.bas", "10 PRINT \"BAS\"\n");
        dir.write("P.txt", "10 PRINT \"TXT\"\n20 END\n");
        const std::vector<outcome> done =
            run_together(dir, {run_order({"-txt2bas", "P.bas"}, "s\n"), run_order({"-txt2bas", "P.txt"}, "s\n")});
        int asked = 0;
        for (const outcome& o : done)
            asked += o.out.find("overwrite/rename") != std::string::npos ? 1 : 0;
        EXPECT_EQ(asked, 1) << "round " << round;
        const outcome crc = run_vasket(dir, {"-icrc", "P"});
        EXPECT_NE(crc.out.find("CRC in orde"), std::string::npos) << crc.out;
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"P", "P.bas", "P.inf", "P.txt"})) << "round " << round;
    }
}

namespace {
// Two -txt2bas runs at once whose texts give the same program names (Pnn.bas and
// Pnn.txt), each answering the name-clash question with "rename existing file":
// every program of both stands once, with its own info file.
TEST(ManyRuns, ProgramsOfOneNameAtOnceKeepTheirInfoFiles)
{
    constexpr int programs = 30;
    for (int round = 0; round < 30; ++round) {
        scratch_dir dir;
        std::vector<run_order> orders;
        for (const std::string suffix : {".bas", ".txt"}) {
            std::vector<std::string> args = {"-txt2bas"};
            std::string answers;
            for (int k = 0; k < programs; ++k) {
                dir.write(numbered("P", k) + suffix, "10 PRINT \"" + suffix + " " + std::to_string(k) + "\"\n");
                args.push_back(numbered("P", k) + suffix);
                answers += "e\nR" + suffix.substr(1) + std::to_string(k) + "\n";
            }
            orders.emplace_back(args, answers);
        }
        for (const outcome& o : run_together(dir, orders))
            EXPECT_EQ(o.status, 0) << o.out << o.err;
        std::vector<std::string> args = {"-icrc"};
        for (const std::string& name : dir.files())
            if (!name.ends_with(".inf") && !name.ends_with(".bas") && !name.ends_with(".txt"))
                args.push_back(name);
        EXPECT_EQ(args.size(), 1u + 2u * programs) << "round " << round;
        const outcome crc = run_vasket(dir, args);
        EXPECT_EQ(crc.status, 0) << crc.out << crc.err;
        for (const char* bad : {"wrong", "cannot", "ontbreekt"})
            EXPECT_EQ(crc.out.find(bad), std::string::npos) << crc.out;
    }
}
} // namespace
