// Times whole commands side by side: each case runs its vasket commands and its
// reference commands in turn, several rounds, and prints the median of each
// side's total, their ratio and the largest resident set a command reached.
//
//   vasket_bench_runner CASES     runs the cases of the file CASES
//   vasket_bench_runner fill N S  writes N pseudo-random bytes (seed S) to stdout
//   vasket_bench_runner adfs-l    writes a full ADFS L image (its file order) to stdout
//
// CASES holds tab-separated lines:
//   case  LABEL ROUNDS TARGET [rss]  starts a case; TARGET is the largest ratio
//                                    that meets it; with rss the ratio compares
//                                    peak memory instead of time
//   prep  a|b COMMAND                a shell command run, untimed, before each
//                                    round of that side
//   a     DIR ARG...                 a vasket command, run in DIR
//   b     DIR ARG...                 a reference command, run in DIR
// Every command's standard input and output are /dev/null; a command that fails
// ends the benchmark, since its time would mean nothing.
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/adfs_builder.h"

namespace {

struct command {
    std::string dir;
    std::vector<std::string> args;
};

struct side {
    std::string prep;
    std::vector<command> commands;
};

struct bench_case {
    std::string label;
    int rounds = 5;
    double target = 1.5;
    bool compare_rss = false;
    side sides[2];
};

struct side_result {
    double median_ms = 0;
    long peak_rss_kb = 0;
};

[[noreturn]] void die(const std::string& why)
{
    std::cerr << "vasket_bench_runner: " << why << "\n";
    std::exit(2);
}

std::vector<std::string> split_tabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

std::vector<bench_case> read_cases(const char* name)
{
    std::ifstream in(name);
    if (!in)
        die(std::string("cannot read ") + name);
    std::vector<bench_case> cases;
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = split_tabs(line);
        if (f.empty() || f[0].empty() || f[0][0] == '#')
            continue;
        if (f[0] == "case") {
            if (f.size() < 4)
                die("case needs LABEL ROUNDS TARGET: " + line);
            bench_case c;
            c.label = f[1];
            c.rounds = std::max(1, std::atoi(f[2].c_str()));
            c.target = std::atof(f[3].c_str());
            c.compare_rss = f.size() > 4 && f[4] == "rss";
            cases.push_back(c);
            continue;
        }
        if (cases.empty())
            die("a line before the first case: " + line);
        bench_case& c = cases.back();
        if (f[0] == "prep" && f.size() == 3 && (f[1] == "a" || f[1] == "b"))
            c.sides[f[1] == "b"].prep = f[2];
        else if ((f[0] == "a" || f[0] == "b") && f.size() >= 3)
            c.sides[f[0] == "b"].commands.push_back({f[1], {f.begin() + 2, f.end()}});
        else
            die("unreadable line: " + line);
    }
    return cases;
}

// The commands are forked by a launcher process made at start-up, before the
// cases are read. A forked child starts with the anonymous memory of the
// process it was forked from, and the kernel counts that into the peak of the
// program it then runs: forked from this runner, every command would show the
// runner's own heap (the cases) as its peak. The launcher's heap stays small.
struct launcher {
    int requests = -1; // to the launcher: the directory, then the arguments
    int replies = -1;  // from it: the exit status and the peak in kB
};
launcher the_launcher;

void write_all(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0)
            die("the launcher's pipe broke");
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

bool read_all(int fd, void* data, std::size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

struct reply {
    int status = 0;
    long peak_kb = 0;
};

// The launcher: forks and runs each command it is sent, with standard input and
// output on /dev/null, and sends back how it ended.
[[noreturn]] void launch_commands(int requests, int replies)
{
    for (;;) {
        std::uint32_t count = 0;
        if (!read_all(requests, &count, sizeof count))
            _exit(0);
        std::vector<std::string> words(count);
        for (std::string& w : words) {
            std::uint32_t length = 0;
            if (!read_all(requests, &length, sizeof length))
                _exit(1);
            w.resize(length);
            if (!read_all(requests, w.data(), length))
                _exit(1);
        }
        std::vector<char*> argv;
        for (std::size_t i = 1; i < words.size(); ++i)
            argv.push_back(words[i].data());
        argv.push_back(nullptr);

        const pid_t pid = fork();
        if (pid == 0) {
            const int null_in = open("/dev/null", O_RDONLY);
            const int null_out = open("/dev/null", O_WRONLY);
            if (null_in < 0 || null_out < 0 || dup2(null_in, 0) < 0 || dup2(null_out, 1) < 0 ||
                chdir(words[0].c_str()) != 0)
                _exit(126);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        reply r;
        rusage usage{};
        if (pid < 0 || wait4(pid, &r.status, 0, &usage) != pid)
            r.status = -1;
        r.peak_kb = usage.ru_maxrss;
        write_all(replies, &r, sizeof r);
    }
}

void start_launcher()
{
    int to[2], from[2];
    if (pipe(to) != 0 || pipe(from) != 0)
        die("cannot make the launcher's pipes");
    const pid_t pid = fork();
    if (pid < 0)
        die("cannot fork the launcher");
    if (pid == 0) {
        close(to[1]);
        close(from[0]);
        launch_commands(to[0], from[1]);
    }
    close(to[0]);
    close(from[1]);
    the_launcher = {to[1], from[0]};
}

// Runs one command to its end; returns its peak resident set in kB.
long run(const command& cmd)
{
    std::vector<const std::string*> words{&cmd.dir};
    for (const std::string& a : cmd.args)
        words.push_back(&a);
    const auto count = static_cast<std::uint32_t>(words.size());
    write_all(the_launcher.requests, &count, sizeof count);
    for (const std::string* w : words) {
        const auto length = static_cast<std::uint32_t>(w->size());
        write_all(the_launcher.requests, &length, sizeof length);
        write_all(the_launcher.requests, w->data(), w->size());
    }
    reply r;
    if (!read_all(the_launcher.replies, &r, sizeof r) || r.status < 0)
        die("lost " + cmd.args[0]);
    if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
        std::string line;
        for (const std::string& a : cmd.args)
            line += " " + a;
        die("failed (in " + cmd.dir + "):" + line);
    }
    return r.peak_kb;
}

void prepare(const side& s)
{
    if (!s.prep.empty() && std::system(s.prep.c_str()) != 0)
        die("preparation failed: " + s.prep);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The rounds alternate between the sides, so that both see the same machine.
void measure(const bench_case& c, side_result (&result)[2])
{
    std::vector<double> totals[2];
    for (int round = 0; round < c.rounds; ++round) {
        for (int s = 0; s < 2; ++s) {
            prepare(c.sides[s]);
            const auto start = std::chrono::steady_clock::now();
            for (const command& cmd : c.sides[s].commands)
                result[s].peak_rss_kb = std::max(result[s].peak_rss_kb, run(cmd));
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            totals[s].push_back(took.count());
        }
    }
    for (int s = 0; s < 2; ++s)
        result[s].median_ms = median(totals[s]);
}

void fill(long count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random() >> 24);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
        die("cannot write the bytes");
}

// A full L disc: 12 files in $ and 10 directories of 30 files, every file 8
// sectors long or a little less, 7 sectors left free.
void full_adfs_l()
{
    std::mt19937 random(26);
    const auto bytes = [&random](std::size_t n) {
        std::string s(n, '\0');
        for (char& c : s)
            c = static_cast<char>(random() >> 24);
        return s;
    };
    const auto files = [&](int count, std::uint32_t load) {
        std::vector<adfs_test_entry> entries;
        for (int i = 0; i < count; ++i) {
            char name[12];
            std::snprintf(name, sizeof name, "FILE%02d", i);
            entries.push_back(adfs_file(name, load, load, bytes(8 * 256 - static_cast<std::size_t>(i))));
        }
        return entries;
    };
    adfs_test_disc disc;
    disc.sectors = 2560;
    disc.title = "Full";
    for (int d = 0; d < 10; ++d)
        disc.root.push_back(adfs_dir("DIR" + std::to_string(d), files(30, 0x1900), "Directory " + std::to_string(d)));
    for (adfs_test_entry& e : files(12, 0x3000))
        disc.root.push_back(e);
    std::sort(disc.root.begin(), disc.root.end(),
              [](const adfs_test_entry& a, const adfs_test_entry& b) { return a.name < b.name; });
    const std::string image = adfs_l_file(adfs_image(disc));
    if (std::fwrite(image.data(), 1, image.size(), stdout) != image.size())
        die("cannot write the image");
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "adfs-l") == 0) {
        full_adfs_l();
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "fill") == 0) {
        fill(std::atol(argv[2]), static_cast<unsigned>(std::atol(argv[3])));
        return 0;
    }
    if (argc != 2)
        die("usage: vasket_bench_runner CASES | fill COUNT SEED | adfs-l");

    start_launcher();
    const std::vector<bench_case> cases = read_cases(argv[1]);
    std::printf("%-52s %11s %11s %7s %8s %9s %9s\n", "case (vasket vs reference)", "vasket ms", "ref ms",
                "ratio", "target", "vasket kB", "ref kB");
    int missed = 0;
    for (const bench_case& c : cases) {
        side_result r[2];
        measure(c, r);
        const double ratio = c.compare_rss ? static_cast<double>(r[0].peak_rss_kb) / static_cast<double>(r[1].peak_rss_kb)
                                           : r[0].median_ms / r[1].median_ms;
        const bool met = ratio <= c.target;
        missed += met ? 0 : 1;
        std::printf("%-52s %11.1f %11.1f %6.2fx %s%5.2fx %9ld %9ld\n", c.label.c_str(), r[0].median_ms,
                    r[1].median_ms, ratio, met ? "<=" : "> ", c.target, r[0].peak_rss_kb, r[1].peak_rss_kb);
        std::fflush(stdout);
    }
    std::printf("\n%s\n", missed == 0 ? "every case meets its target"
                                      : (std::to_string(missed) + " case(s) miss their target").c_str());
    return 0;
}
