// Runs that die or fail half way. Each command is run once under strace to
// count its write, rename, link and unlink calls, and its reads, seeks and
// status calls on the files of its folder (the loader's own come first and
// are passed over); then once per change killed just before it, once per
// change failing (a write with ENOSPC), and once per read, seek or status
// call failing with EIO. After every run: each file that stood before, and
// was not to be removed, is whole under its name or its backup name; each
// image lists cleanly, every entry with the bytes of a file from before or of
// a file being added; no output stands cut short under its own name; and
// after a failed read the run ends with status 1, saying that the file cannot
// be read, and every other line it printed is one the clean run prints too.
// (A read the stream library makes ahead for a seek, and makes again itself
// when it fails, is no read of the program's: such a run must then end as the
// clean run does, every byte and line alike.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/edit_support.h"
#include "support/adfs_builder.h"
#include "support/image_builder.h"
#include "support/run_vasket.h"

extern char** environ;

namespace {
using file_map = std::map<std::string, std::string>;

// The calls counted and cut, and the calls made to fail on the files of the folder.
const char* const traced = "write,rename,renameat,renameat2,unlink,unlinkat,link,linkat";
const char* const reading = "read,lseek,newfstatat,fstat";

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> find_strace()
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string d; std::getline(dirs, d, ':');) {
        const std::string candidate = d + "/strace";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// Runs the binary under strace in `dir` with `extra` strace options; standard
// input, output and error are files beside the folder. LeakSanitizer cannot
// work under a tracer and is switched off; the rest of the environment stays.
outcome traced_run(const std::string& strace, const scratch_dir& dir, const std::vector<std::string>& args,
                   const std::string& input, const std::vector<std::string>& extra)
{
    {
        std::ofstream in(dir.outside("stdin"), std::ios::binary | std::ios::trunc);
        in << input;
    }
    std::vector<std::string> argv_store{strace, "-f", "-qq",         "-y",
                                        "-e",   std::string("trace=") + traced + "," + reading};
    argv_store.insert(argv_store.end(), extra.begin(), extra.end());
    argv_store.push_back("--");
    argv_store.push_back(vasket_binary());
    argv_store.insert(argv_store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_store)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_store;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0)
            env_store.emplace_back(*e);
    const char* asan = std::getenv("ASAN_OPTIONS");
    env_store.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                        "detect_leaks=0");
    std::vector<char*> env;
    for (auto& e : env_store)
        env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, dir.outside("stdin").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, dir.outside("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, dir.outside("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, strace.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    outcome r;
    if (spawned != 0)
        return r;
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = read_file(dir.outside("stdout"));
    r.err = read_file(dir.outside("stderr"));
    return r;
}

// ---- What an image lists, read from the layout, independently of the tool.

struct listed_entry {
    std::string slot; // its 8 bytes in sector 0 and its 8 in sector 1
    std::string data; // the bytes of its file
    bool operator==(const listed_entry&) const = default;
};
struct listing {
    std::string disc; // title, byte 260, bytes 262-263
    std::vector<listed_entry> entries;
    bool operator==(const listing&) const = default;
};

// The listing of an image, or why it does not list cleanly.
std::optional<listing> list_image(const std::string& img, std::string& why)
{
    if (img.size() < 512) {
        why = "shorter than its catalogue";
        return std::nullopt;
    }
    const unsigned count = byte_of(img, 261);
    if (count % 8 != 0) {
        why = "count byte " + std::to_string(count);
        return std::nullopt;
    }
    listing l;
    l.disc = img.substr(0, 8) + img.substr(256, 5) + img.substr(262, 2);
    for (unsigned n = 0; n < count / 8; ++n) {
        const std::string s0 = img.substr(8 + 8 * n, 8);
        const std::string s1 = img.substr(264 + 8 * n, 8);
        const unsigned high = byte_of(s1, 6);
        const std::size_t length = byte_of(s1, 4) + 256u * byte_of(s1, 5) + 65536u * ((high >> 4) & 3);
        const std::size_t start = 256u * ((high & 3) * 256 + byte_of(s1, 7));
        if (start + length > img.size()) {
            why = "entry " + std::to_string(n) + " ends past the image";
            return std::nullopt;
        }
        l.entries.push_back({s0 + s1, img.substr(start, length)});
    }
    return l;
}

listing listing_of(const std::string& img)
{
    std::string why;
    const auto l = list_image(img, why);
    if (!l)
        throw std::runtime_error("a fixture that does not list: " + why);
    return *l;
}

// ---- What an ADFS disc lists, read from the format, independently of the tool:
// every entry by its full name, with its attributes and (a file's) bytes. The
// disc lists only when both map check bytes hold, every directory has its
// marks, equal sequence numbers, the right parent and its entries in order,
// and no file or directory lies in a free run or over another.

using adfs_listing = std::map<std::string, std::string>;

unsigned adfs_number(const std::string& img, std::size_t at, int bytes)
{
    unsigned value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(img[at + static_cast<std::size_t>(i)]);
    return value;
}

std::string upper_name(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::optional<adfs_listing> list_adfs(const std::string& img, std::string& why)
{
    if (img.size() < 7 * 256) {
        why = "shorter than its map and $";
        return std::nullopt;
    }
    if (adfs_test_check_byte(img, 0) != static_cast<unsigned char>(img[255]) ||
        adfs_test_check_byte(img, 256) != static_cast<unsigned char>(img[511])) {
        why = "a map check byte is wrong";
        return std::nullopt;
    }
    std::vector<std::pair<long, long>> held{{0, 7}};  // first sector, count
    std::vector<std::pair<long, long>> runs;
    for (unsigned n = 0; n < static_cast<unsigned char>(img[510]) / 3u; ++n)
        runs.push_back({adfs_number(img, 3 * n, 3), adfs_number(img, 256 + 3 * n, 3)});
    adfs_listing l;
    std::vector<std::pair<std::string, long>> todo{{"$", 2}};
    std::map<long, long> parent_of{{2, 2}};
    while (!todo.empty()) {
        const auto [dir_name, sector] = todo.back();
        todo.pop_back();
        const std::size_t d = adfs_sector(sector);
        if (d + 1280 > img.size() || img.compare(d + 1, 4, "Hugo") != 0 || img.compare(d + 0x4FB, 4, "Hugo") != 0 ||
            img[d] != img[d + 0x4FA] || adfs_number(img, d + 0x4D6, 3) != static_cast<unsigned>(parent_of[sector])) {
            why = "directory " + dir_name + " is broken";
            return std::nullopt;
        }
        std::string before;
        for (int n = 0; n < 47 && img[adfs_entry(sector, n)] != 0; ++n) {
            const std::size_t e = adfs_entry(sector, n);
            std::string name;
            unsigned access = 0;
            for (int i = 0; i < 7; ++i)
                if (img[e + static_cast<std::size_t>(i)] & 0x80)
                    access |= 1u << i;
            for (int i = 0; i < 10; ++i) {
                const char c = static_cast<char>(img[e + static_cast<std::size_t>(i)] & 0x7F);
                if (c == 0x0D || c == 0)
                    break;
                name += c;
            }
            if (n > 0 && !(upper_name(before) < upper_name(name))) {
                why = "entries of " + dir_name + " out of order";
                return std::nullopt;
            }
            before = name;
            const std::string full = dir_name + "." + name;
            const unsigned length = adfs_number(img, e + 18, 4);
            const long start = adfs_number(img, e + 22, 3);
            const std::string attributes = std::to_string(access) + " " + std::to_string(adfs_number(img, e + 10, 4)) +
                                           " " + std::to_string(adfs_number(img, e + 14, 4)) + " ";
            if (access & 8) {
                held.push_back({start, 5});
                parent_of[start] = sector;
                todo.push_back({full, start});
                l[full] = attributes + "directory";
            } else {
                if (adfs_sector(start) + length > img.size()) {
                    why = full + " ends past the image";
                    return std::nullopt;
                }
                if (length > 0)
                    held.push_back({start, (length + 255) / 256});
                l[full] = attributes + img.substr(adfs_sector(start), length);
            }
        }
    }
    std::sort(held.begin(), held.end());
    for (std::size_t n = 1; n < held.size(); ++n)
        if (held[n].first < held[n - 1].first + held[n - 1].second) {
            why = "two things hold sector " + std::to_string(held[n].first);
            return std::nullopt;
        }
    for (const auto& [first, count] : held)
        for (const auto& [start, length] : runs)
            if (first < start + length && start < first + count) {
                why = "a free run holds sector " + std::to_string(std::max(first, start));
                return std::nullopt;
            }
    return l;
}

adfs_listing adfs_listing_of(const std::string& img)
{
    std::string why;
    const auto l = list_adfs(img, why);
    if (!l)
        throw std::runtime_error("a fixture that does not list: " + why);
    return *l;
}

// An L disc's file in its logical order: the inverse of adfs_l_file.
std::string adfs_logical(const std::string& file)
{
    constexpr std::size_t track = 16 * 256;
    std::string logical(file.size(), '\0');
    for (std::size_t n = 0; n < file.size() / 256; ++n) {
        const std::size_t at = (2 * ((n % 1280) / 16) + n / 1280) * track + (n % 16) * 256;
        logical.replace(n * 256, 256, file, at, 256);
    }
    return logical;
}

// ---- The cases.

struct verdict {
    const scratch_dir& dir;
    bool killed;                  // the run was killed, not failed
    std::vector<std::string> bad; // what is wrong
    std::string out = {};         // what the run printed

    bool has(const std::string& name) const { return dir.exists(name); }
    std::string read(const std::string& name) const { return dir.read(name); }
    void expect(bool ok, const std::string& what)
    {
        if (!ok)
            bad.push_back(what);
    }
    // `name` holds exactly `bytes`.
    void whole(const std::string& name, const std::string& bytes)
    {
        expect(has(name) && read(name) == bytes, name + " is not whole");
    }
    // `name` is absent or holds one of `allowed`.
    void absent_or(const std::string& name, const std::vector<std::string>& allowed)
    {
        if (has(name))
            expect(std::ranges::find(allowed, read(name)) != allowed.end(), name + " holds something else");
    }
    // `name` lists as one of `states`; the index of the one it lists as, or -1.
    int lists_as(const std::string& name, const std::vector<listing>& states)
    {
        return bytes_list_as(name, read(name), states);
    }
    // The same for the bytes of one image of a file (a side, an image of an MMB file).
    int bytes_list_as(const std::string& name, const std::string& img, const std::vector<listing>& states)
    {
        std::string why;
        const auto l = list_image(img, why);
        if (!l) {
            bad.push_back(name + " does not list: " + why);
            return -1;
        }
        const auto hit = std::ranges::find(states, *l);
        if (hit == states.end()) {
            bad.push_back(name + " lists as no state before or after a step");
            return -1;
        }
        return static_cast<int>(hit - states.begin());
    }
    // `name`, an ADFS disc, lists as one of `states`; the index, or -1.
    int adfs_lists_as(const std::string& name, const std::vector<adfs_listing>& states, bool l_disc = false);
    // An output written from the start: absent, `old` where it stood before,
    // or whole. After a kill, a new file that the command writes at once (the
    // archive and info files of -e, -s and -y, a new __CATALOG__) may be short:
    // what it is made from is still there, and the checks that call this say so.
    void output(const std::string& name, const std::string& bytes, const std::optional<std::string>& old = {},
                bool may_be_short = false)
    {
        if (!has(name))
            return;
        const std::string got = read(name);
        const bool short_ok = may_be_short && killed && bytes.starts_with(got);
        expect(got == bytes || (old && got == *old) || short_ok, name + " stands cut short or wrong");
    }
};

int verdict::adfs_lists_as(const std::string& name, const std::vector<adfs_listing>& states, bool l_disc)
{
    std::string why;
    const std::string img = read(name);
    const auto l = list_adfs(l_disc ? adfs_logical(img) : img, why);
    if (!l) {
        bad.push_back(name + " does not list: " + why);
        return -1;
    }
    const auto hit = std::ranges::find(states, *l);
    if (hit == states.end()) {
        std::string names;
        for (const auto& [full, what] : *l)
            names += " " + full + " (" + what.substr(0, what.find(' ', what.find(' ', what.find(' ') + 1) + 1)) + ")";
        bad.push_back(name + " lists as no state before or after a step:" + names);
        return -1;
    }
    return static_cast<int>(hit - states.begin());
}

struct crash_case {
    const char* what;
    file_map files;
    std::vector<std::string> args;
    std::string input;
    std::function<void(verdict&)> check;
    std::vector<std::string> outputs; // names the run may make
    bool own_lines = false;           // the check judges the printed lines itself
};

std::string pattern(std::size_t size, unsigned seed)
{
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 7 + i / 256 * 3 + seed) & 0xFF);
    return s;
}

// Two archive files with their info files, to be added to an image holding one file.
const test_file on_image{'$', "OLD", 0x1100, 0x2200, std::string(700, 'o')};
const test_file added_a{'$', "A", 0x1900, 0x8023, std::string(300, 'a')};
const test_file added_b{'B', "B", 0, 0, std::string(600, 'b'), true};
const file_map archives{{"A", added_a.data}, {"A.inf", "$.A 1900 8023"}, {"B", added_b.data}, {"B.inf", "B.B 0 0 L"}};

file_map with(file_map files, const file_map& more)
{
    files.insert(more.begin(), more.end());
    return files;
}

std::vector<crash_case> adding_cases()
{
    const std::string image = image_with({on_image}, "DISC");
    const std::vector<listing> states{listing_of(image), listing_of(image_with({on_image, added_a}, "DISC")),
                                      listing_of(image_with({on_image, added_a, added_b}, "DISC"))};
    const std::vector<listing> new_states{listing_of(image_with({}, "", 800, 3)),
                                          listing_of(image_with({added_a}, "", 800, 3))};
    return {
        {"-a", with({{"x.ssd", image}}, archives), {"-a", "x.ssd", "A", "B"}, "",
         [=](verdict& v) {
             v.lists_as("x.ssd", states);
             for (const auto& [name, bytes] : archives)
                 v.whole(name, bytes);
         },
         {}},
        {"-ar", with({{"x.ssd", image}}, archives), {"-ar", "x.ssd", "A", "B"}, "",
         [=](verdict& v) {
             const int state = v.lists_as("x.ssd", states);
             // A pair may go only once its file is on the image.
             for (const auto& [name, bytes] : archives) {
                 const int needed = name[0] == 'A' ? 1 : 2;
                 if (state < needed || v.has(name))
                     v.whole(name, bytes);
             }
         },
         {}},
        {"-a onto a new image", archives, {"-a", "new.ssd", "A"}, "",
         [=](verdict& v) {
             if (v.has("new.ssd"))
                 v.lists_as("new.ssd", new_states);
             for (const auto& [name, bytes] : archives)
                 v.whole(name, bytes);
         },
         {"new.ssd"}},
    };
}

// Slots C, B, A of an image.
const test_file slot_a{'$', "A", 0, 0, std::string(300, 'a')};
const test_file slot_b{'$', "B", 0x1900, 0, std::string(10, 'b'), true};
const test_file slot_c{'A', "C", 0, 0x8023, std::string(600, 'c')};

// An image with a gap (B's entry removed), and the same compacted: A and C end to end.
struct gapped_image {
    std::string gapped;
    std::string compacted;
};

gapped_image gapped_and_compacted()
{
    gapped_image g;
    g.gapped = image_with({slot_a, slot_b, slot_c}, "TITLE", 800, 2);
    g.gapped.replace(16, 8, g.gapped.substr(24, 8));
    g.gapped.replace(272, 8, g.gapped.substr(280, 8));
    g.gapped[261] = 16;
    g.compacted = image_with({slot_a, slot_c}, "TITLE", 800, 2);
    g.compacted.replace(24, 8, g.gapped.substr(24, 8)); // the unused slot keeps its bytes
    g.compacted.replace(280, 8, g.gapped.substr(280, 8));
    return g;
}

// An MMB file of two images (table entries at 16 and 32), image 1 holding `image`
// as a read-write image titled DISC; its bytes at 8192 + 204800.
constexpr std::size_t slot_bytes = 204800;
constexpr std::size_t slot_1 = 8192 + slot_bytes;

std::string mmb_with(const std::string& image)
{
    std::string beeb(8192, '\0');
    for (int i = 0; i < 511; ++i)
        beeb[16 * (i + 1) + 15] = '\xF0';
    beeb.replace(32, 16, std::string("DISC\0\0\0\0\0\0\0\0\0\0\0\x0F", 16));
    std::string in_slot = image;
    in_slot.resize(slot_bytes, '\0');
    return beeb + std::string(slot_bytes, '\0') + in_slot;
}

std::string padded(std::string image, std::size_t size)
{
    image.resize(size, '\0');
    return image;
}

std::vector<crash_case> editing_cases()
{
    // B and A removed in that order.
    const std::string three = image_with({slot_a, slot_b, slot_c}, "TITLE", 800, 2);
    listing all = listing_of(three), without_b = all, without_ab = all;
    without_b.entries.erase(without_b.entries.begin() + 1);
    without_ab.entries.erase(without_ab.entries.begin() + 1, without_ab.entries.begin() + 3);
    const std::vector<listing> deleting{all, without_b, without_ab};
    const auto [gapped, compacted] = gapped_and_compacted();

    std::string empty_800(512, '\0');
    put_bytes(empty_800, 262, {0x33, 0x20});
    return {
        {"-d", {{"x.ssd", three}}, {"-d", "x.ssd", "B", "A"}, "",
         [=](verdict& v) {
             v.lists_as("x.ssd", deleting);
             v.expect(v.read("x.ssd").substr(512) == three.substr(512), "file data changed");
         },
         {}},
        {"-min", {{"x.ssd", gapped}, {"x.ssd%", "old backup"}}, {"-min", "x.ssd"}, "",
         [=](verdict& v) {
             // The old image stands under its name or as the backup at every moment.
             const std::string now = v.read("x.ssd");
             if (now == gapped) {
                 v.absent_or("x.ssd%", {"old backup", gapped});
             } else {
                 v.expect(now == compacted, "x.ssd is neither the old image nor the compacted one");
                 v.whole("x.ssd%", gapped);
             }
         },
         {}},
        {"-new over an image", {{"x.ssd", three}}, {"-new", "x.ssd"}, "",
         [=](verdict& v) {
             v.expect(v.read("x.ssd") == three || v.read("x.ssd") == empty_800, "x.ssd is neither old nor new");
         },
         {}},
        {"-80", {{"x.ssd", three}}, {"-80", "x.ssd"}, "",
         [=](verdict& v) {
             // Zeros appended; the sector count (boot option 2 kept) only once they are all there.
             const std::string now = v.read("x.ssd");
             std::string counted = three;
             put_bytes(counted, 262, {0x23, 0x20});
             const bool zeros = now.size() >= three.size() && now.find_first_not_of('\0', three.size()) == std::string::npos;
             v.expect(zeros && (now.starts_with(three) || (now.starts_with(counted) && now.size() == 204800)),
                      "x.ssd is neither as it was nor grown with its new sector count");
         },
         {}},
    };
}

std::vector<crash_case> converting_cases()
{
    constexpr std::size_t sd = 2560;
    const std::string side0 = pattern(2 * sd, 1), side1 = pattern(2 * sd, 2);
    const std::string joined = side0.substr(0, sd) + side1.substr(0, sd) + side0.substr(sd) + side1.substr(sd) +
                               std::string(sd + 1, '\0');
    const std::string dsd = pattern(4 * sd, 3);

    // A DDOS side with volume A (4 sectors from track 1) and B (2 sectors from track 2).
    constexpr std::size_t dd = 4608;
    std::string ddos = pattern(3 * dd, 4);
    ddos.replace(0, 16 * 256, std::string(16 * 256, '\0'));
    ddos.replace(4096, 256, std::string(256, '\0'));
    const auto volume = [&](int n, int track, unsigned sectors) {
        ddos[4104 + 2 * n] = static_cast<char>(track);
        ddos[512 * n + 261] = 8;
        ddos[512 * n + 263] = static_cast<char>(sectors);
    };
    volume(0, 1, 4);
    volume(1, 2, 2);
    const auto dfs_of = [&](int track, unsigned sectors) {
        std::string cat(512, '\0');
        cat[261] = 8;
        cat[263] = static_cast<char>(sectors + 2);
        for (int k = 0; k < 31; ++k)
            cat[271 + 8 * k] = 2; // every start sector moved up by 2
        return cat + ddos.substr(track * dd, sectors * 256);
    };
    const std::string vol_a = dfs_of(1, 4), vol_b = dfs_of(2, 2);

    std::string w62 = pattern(2048, 5);
    w62[773] = 8;
    const std::string w2 = w62.substr(512, 512) + w62.substr(512);
    return {
        {"-interss", {{"s0", side0}, {"s1", side1}, {"out", "old"}}, {"-interss", "sd", "s0", "s1", "out"}, "",
         [=](verdict& v) {
             v.whole("s0", side0);
             v.whole("s1", side1);
             v.output("out", joined, "old");
         },
         {"out"}},
        {"-splitds", {{"x.dsd", dsd}, {"x.0", "old"}}, {"-splitds", "sd", "x.dsd"}, "",
         [=](verdict& v) {
             v.whole("x.dsd", dsd);
             v.output("x.0", dsd.substr(0, sd) + dsd.substr(2 * sd, sd), "old");
             v.output("x.1", dsd.substr(sd, sd) + dsd.substr(3 * sd, sd));
         },
         {"x.0", "x.1"}},
        {"-ddos2dfs", {{"d.dd", ddos}, {"dA.bbc", "old"}}, {"-ddos2dfs", "d.dd"}, "",
         [=](verdict& v) {
             v.whole("d.dd", ddos);
             v.output("dA.bbc", vol_a, "old");
             v.output("dB.bbc", vol_b);
         },
         {"dA.bbc", "dB.bbc"}},
        {"-w62dfs", {{"w.ssd", w62}, {"w.w2", "old"}}, {"-w62dfs", "w.ssd"}, "",
         [=](verdict& v) {
             // The image has one name or the other, never none or both.
             v.expect(v.has("w.ssd") != v.has("w.w1"), "the image stands under no name, or two");
             v.absent_or("w.ssd", {w62});
             v.absent_or("w.w1", {w62});
             v.output("w.w2", w2, "old");
             if (v.has("w.w1"))
                 v.whole("w.w2", w2); // the image is renamed only after the second image stands
         },
         {"w.w1", "w.w2"}},
    };
}

// The archive-file commands: their deletes come after what replaces the deleted file.
// A side of a double-sided image, track by track: (2t + side) x 2560.
std::string side_bytes(const std::string& dsd, int side)
{
    std::string out;
    for (std::size_t at = static_cast<std::size_t>(side) * 2560; at < dsd.size(); at += 2 * 2560)
        out += dsd.substr(at, 2560);
    return out;
}

std::vector<crash_case> side_cases()
{
    // Side 1 of a .dsd gets the two archive files; side 0 never changes.
    const std::string side0 = image_with({{'$', "ZERO", 0, 0, std::string(3000, 'z')}}, "ZERO");
    const std::string image = image_with({on_image}, "DISC");
    const std::string dsd = interleave(side0, image);
    const std::vector<listing> adding{listing_of(image), listing_of(image_with({on_image, added_a}, "DISC")),
                                      listing_of(image_with({on_image, added_a, added_b}, "DISC"))};

    // Image 1 of an MMB file retitled: its catalogue, then its table title.
    const std::string beeb = mmb_with(image);
    listing retitled = listing_of(image);
    retitled.disc.replace(0, 8, std::string("NEW TITL", 8));
    retitled.disc.replace(8, 4, std::string("E\0\0\0", 4));
    return {
        {"-a onto side 2 of a .dsd", with({{"x.dsd", dsd}}, archives), {"-a", "x.dsd:2", "A", "B"}, "",
         [=](verdict& v) {
             const std::string now = v.read("x.dsd");
             v.bytes_list_as("x.dsd:2", side_bytes(now, 1), adding);
             v.expect(side_bytes(now, 0).starts_with(side_bytes(dsd, 0)), "side 0 changed");
             for (const auto& [name, bytes] : archives)
                 v.whole(name, bytes);
         },
         {}},
        {"-title of an MMB image", {{"b.mmb", beeb}}, {"-title", "b.mmb:1", "NEW TITLE"}, "",
         [=](verdict& v) {
             const std::string now = v.read("b.mmb");
             const int state = v.bytes_list_as("b.mmb:1", now.substr(slot_1), {listing_of(image), retitled});
             const std::string title = now.substr(32, 12);
             v.expect(title == std::string("DISC\0\0\0\0\0\0\0\0", 12) ||
                          (state == 1 && title == std::string("NEW TITLE\0\0\0", 12)),
                      "the table title is neither the old one nor the image's");
             v.expect(now.substr(44) .substr(0, 8192 - 44) == beeb.substr(44, 8192 - 44), "the table changed elsewhere");
             v.expect(now.substr(0, 32) == beeb.substr(0, 32), "the table changed elsewhere");
         },
         {}},
    };
}

// ---- MMB files: the table entry of image i at 16 (i + 1), its status in the
// entry's byte 15, image i at 8192 + 204800 i; a chunk is 104660992 bytes.
constexpr long mmb_table = 8192;
constexpr long mmb_slot = 204800;
constexpr long mmb_chunk = mmb_table + 511 * mmb_slot;

std::string mmb_entry(const std::string& title, char status)
{
    std::string e(16, '\0');
    e.replace(0, title.size(), title);
    e[15] = status;
    return e;
}

// A one-chunk table, every image unformatted but those given.
std::string mmb_table_with(const std::map<int, std::string>& entries)
{
    std::string t(mmb_table, '\0');
    put_bytes(t, 0, {0, 1, 2, 3});
    for (int i = 0; i < 511; ++i)
        t[16 * (i + 1) + 15] = '\xF0';
    for (const auto& [n, entry] : entries)
        t.replace(16 * (static_cast<std::size_t>(n) + 1), 16, entry);
    return t;
}

std::string slot_of(std::string image)
{
    image.resize(mmb_slot, '\0');
    return image;
}

// `count` bytes of a file at `offset`, read without the whole of it.
std::string range_of(const scratch_dir& dir, const std::string& name, long offset, long count)
{
    std::ifstream in(dir.at(name), std::ios::binary);
    in.seekg(offset);
    std::string bytes(static_cast<std::size_t>(count), '\0');
    in.read(bytes.data(), count);
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

std::vector<crash_case> mmb_cases()
{
    const std::string zero = slot_of(image_with({{'$', "ZERO", 0, 0, std::string(3000, 'z')}}, "ZERO"));
    const std::string one = slot_of(image_with({{'$', "ONE", 0, 0, std::string(5000, '1')}}, "ONE"));
    const std::string removed = slot_of(image_with({{'$', "GONE", 0, 0, std::string(700, 'g')}}, "GONE"));
    // Image 0 has a stale table title, 1 a blank one, 2 was removed (its bytes stay).
    const std::string beeb = mmb_table_with({{0, mmb_entry("STALE", '\x0F')}, {1, mmb_entry("", '\x00')}}) + zero +
                             one + removed;
    const auto rest_unchanged = [=](verdict& v, const std::string& now, std::size_t from, std::size_t to) {
        v.expect(now.substr(0, from) == beeb.substr(0, from) &&
                     now.substr(to) == beeb.substr(to, now.size() - std::min(to, now.size())),
                 "the file changed outside the entries");
    };

    // A side of a .dsd and an image of another MMB file, each into slot 2.
    const std::string side1 = image_with({{'$', "SIDE", 0, 0, std::string(4000, 's')}}, "SIDE ONE");
    const std::string dsd = interleave(image_with({}, "SIDE ZERO"), side1);
    const std::string other = mmb_table_with({{7, mmb_entry("SEVEN", '\x00')}}) + std::string(7 * mmb_slot, '\0') +
                              slot_of(image_with({{'$', "SEVEN", 0, 0, "7777"}}, "SEVEN"));
    const auto put_case = [=](const char* what, const std::string& source, const std::string& title,
                              const std::string& bytes, file_map files) {
        files["b.mmb"] = beeb;
        return crash_case{what, files, {"-mput", "b.mmb", "2", source}, "",
                          [=](verdict& v) {
                              // Unformatted while its bytes change, the new entry only over the new bytes.
                              const std::string now = v.read("b.mmb");
                              const std::string entry = now.substr(48, 16);
                              if (entry == mmb_entry(title, '\x0F'))
                                  v.expect(now.substr(mmb_table + 2 * mmb_slot) == slot_of(bytes), "a new entry over old bytes");
                              else
                                  v.expect(entry == mmb_entry("", '\xF0'), "slot 2's entry is neither old nor new");
                              const std::size_t slot2 = mmb_table + 2 * mmb_slot;
                              rest_unchanged(v, now.substr(0, slot2), 48, 64);
                          },
                          {}};
    };
    return {
        {"-mrestore", {{"b.mmb", beeb}}, {"-mrestore", "b.mmb", "2"}, "",
         [=](verdict& v) {
             const std::string now = v.read("b.mmb");
             const std::string entry = now.substr(48, 16);
             v.expect(entry == mmb_entry("", '\xF0') || entry == mmb_entry("GONE", '\x0F'), "slot 2's entry is half made");
             rest_unchanged(v, now, 48, 64);
         },
         {}},
        {"-mrecat", {{"b.mmb", beeb}}, {"-mrecat", "b.mmb"}, "",
         [=](verdict& v) {
             // Both titles of the chunk change in one write.
             const std::string now = v.read("b.mmb");
             const bool old_titles = now.substr(16, 12) == beeb.substr(16, 12) && now.substr(32, 12) == beeb.substr(32, 12);
             const bool new_titles = now.substr(16, 12) == mmb_entry("ZERO", 0).substr(0, 12) &&
                                     now.substr(32, 12) == mmb_entry("ONE", 0).substr(0, 12);
             v.expect(old_titles || new_titles, "the titles are neither all old nor all new");
             v.expect(now.substr(28, 4) == beeb.substr(28, 4), "image 0's status changed");
             rest_unchanged(v, now, 16, 44);
         },
         {}},
        put_case("-mput of a side of a .dsd", "g.dsd:2", "SIDE ONE", side1, {{"g.dsd", dsd}}),
        put_case("-mput of an image of another MMB file", "o.mmb:7", "SEVEN", other.substr(mmb_table + 7 * mmb_slot),
                 {{"o.mmb", other}}),
        {"-mextend", {{"b.mmb", beeb}}, {"-mextend", "b.mmb", "2"}, "",
         [=](verdict& v) {
             // Two chunks only once the second table stands whole and the room is there.
             std::string first = range_of(v.dir, "b.mmb", 0, mmb_table + 3 * mmb_slot);
             const unsigned byte8 = first.size() > 8 ? byte_of(first, 8) : 0;
             v.expect(byte8 == 0 || byte8 == 0xA1, "byte 8 is neither the old one nor the new");
             if (byte8 == 0xA1) {
                 std::string blank(mmb_table, '\0');
                 for (int i = 0; i < 511; ++i)
                     blank[16 * (i + 1) + 15] = '\xF0';
                 v.expect(range_of(v.dir, "b.mmb", mmb_chunk, mmb_table) == blank, "the second table is not whole");
                 v.expect(std::filesystem::file_size(v.dir.at("b.mmb")) == 2 * mmb_chunk, "the room is not there");
                 first[8] = '\0';
             }
             v.expect(first == beeb, "the first chunk changed");
         },
         {}},
    };
}

std::vector<crash_case> deleting_cases()
{
    const std::string image = image_with({{'$', "A", 0x1900, 0x8023, "abc"}, {'$', "B", 0, 0, "123456789"}});
    // The info file forms and the __CATALOG__ line, column by column.
    const std::string info_a = "$.A" + std::string(6, ' ') + "   1900   8023 CRC=9DD6";
    const std::string info_b = "$.B" + std::string(6, ' ') + "      0      0 CRC=31C3";
    const std::string cleaned = "$.ELITE  " + std::string("   1900   8023  CRC=9DD6");
    const std::string xbeeb_line = "$.ELITE  " + std::string("  ") + " " + "  " + "  1900" + " " + "  8023" + " " +
                                   "     3" + "     CRC=9DD6\n";
    const std::string other_line = "$.OTHER      0   0      3     CRC=2222\n";
    // X1 ("abc") moved, at answer o, over an older file `host` ("old"): the archive
    // file stands under one name, and the old file until the move.
    const auto moved_over_old = [](verdict& v, const std::string& host) {
        v.expect(v.read("X1") == "abc" || v.read(host) == "abc", "the archive file is lost");
        v.absent_or("X1", {"abc"});
        if (v.has("X1") && !v.killed)
            v.whole(host, "old");
    };
    const std::string old_catalogue = "$.ELITE      1900   8023      3     CRC=1111\n" + other_line;
    return {
        {"-er", {{"x.ssd", image}}, {"-er", "x.ssd"}, "",
         [=](verdict& v) {
             v.output("x.$_A", "abc", {}, true);
             v.output("x.$_A.inf", info_a, {}, true);
             v.output("x.$_B", "123456789", {}, true);
             v.output("x.$_B.inf", info_b, {}, true);
             if (!v.has("x.ssd")) { // deleted only after everything was written
                 v.whole("x.$_A", "abc");
                 v.whole("x.$_A.inf", info_a);
                 v.whole("x.$_B", "123456789");
                 v.whole("x.$_B.inf", info_b);
                 v.expect(v.has("x.cat"), "x.cat is missing");
             } else {
                 v.whole("x.ssd", image);
             }
         },
         {"x.cat", "x.$_A", "x.$_A.inf", "x.$_B", "x.$_B.inf"}},
        {"-e over an older file", {{"x.ssd", image}, {"x.$_A", "old"}, {"x.cat", "old listing"}}, {"-e", "x.ssd"}, "o\n",
         [=](verdict& v) {
             v.whole("x.ssd", image);
             // The listing replaces the old one only when it is complete.
             const std::string listing = v.read("x.cat");
             v.expect(listing == "old listing" || listing.ends_with("Total 12 bytes\n"), "x.cat is cut short or lost");
             v.output("x.$_A", "abc", "old");
             v.output("x.$_A.inf", info_a, {}, true);
             v.output("x.$_B", "123456789", {}, true);
             v.output("x.$_B.inf", info_b, {}, true);
         },
         {"x.cat", "x.$_A.inf", "x.$_B", "x.$_B.inf"}},
        {"-y", {{"X1", "abc"}, {"X1.inf", "$.ELITE 1900 8023 CRC=9DD6"}}, {"-y", "X1"}, "",
         [=](verdict& v) {
             v.expect(v.read("X1") == "abc" || v.read("ELITE") == "abc", "the archive file is lost");
             v.absent_or("X1", {"abc"});
             v.output("ELITE", "abc");
             v.output("ELITE.inf", cleaned, {}, true);
             if (!v.has("X1.inf")) // the old info file goes only once the new one stands
                 v.whole("ELITE.inf", cleaned);
             else
                 v.whole("X1.inf", "$.ELITE 1900 8023 CRC=9DD6");
         },
         {"ELITE", "ELITE.inf"}},
        {"-y over an older file",
         {{"X1", "abc"}, {"X1.inf", "$.ELITE 1900 8023 CRC=9DD6"}, {"ELITE", "old"}, {"ELITE.inf", "old info"}},
         {"-y", "X1"}, "o\n",
         [=](verdict& v) {
             moved_over_old(v, "ELITE");
             v.output("ELITE.inf", cleaned, "old info");
             if (!v.has("X1.inf")) {
                 v.whole("ELITE.inf", cleaned);
                 v.whole("ELITE", "abc");
             }
         },
         {"ELITE.tmp"}}, // the old file, when the host would not delete it
        {"-x", {{"X1", "abc"}, {"X1.inf", "$.ELITE 1900 8023"}}, {"-x", "X1"}, "",
         [=](verdict& v) {
             v.expect(v.read("X1") == "abc" || v.read("$.ELITE") == "abc", "the archive file is lost");
             v.absent_or("X1", {"abc"});
             v.output("$.ELITE", "abc");
             v.output("__CATALOG__", xbeeb_line, {}, true);
             if (!v.has("X1.inf")) // the info file goes only once its line stands
                 v.whole("__CATALOG__", xbeeb_line);
             else
                 v.whole("X1.inf", "$.ELITE 1900 8023");
         },
         {"$.ELITE", "__CATALOG__"}},
        {"-x over an older file", {{"X1", "abc"}, {"X1.inf", "$.ELITE 1900 8023"}, {"$.ELITE", "old"},
                                   {"__CATALOG__", old_catalogue}},
         {"-x", "X1"}, "o\n",
         [=](verdict& v) {
             // The old file and its line go only for the new ones; until then
             // __CATALOG__ is the old one, or that without the old line.
             moved_over_old(v, "$.ELITE");
             v.absent_or("__CATALOG__%", {old_catalogue});
             // Only a kill leaves it under the aside name alone.
             v.expect(v.has("__CATALOG__") || (v.killed && v.has("__CATALOG__%")), "__CATALOG__ is lost");
             v.output("__CATALOG__", other_line + xbeeb_line, old_catalogue, true);
             if (v.has("__CATALOG__") && v.read("__CATALOG__") == other_line)
                 v.expect(v.read("$.ELITE") == "abc", "the old line is gone while the old file stands");
             if (!v.has("X1.inf")) {
                 v.whole("__CATALOG__", other_line + xbeeb_line);
                 v.whole("$.ELITE", "abc");
             }
         },
         {"__CATALOG__%", "$.ELITE.tmp"}}, // the old file, when the host would not delete it
        {"-x, the older file renamed", {{"X1", "abc"}, {"X1.inf", "$.ELITE 1900 8023"}, {"$.ELITE", "old"},
                                        {"__CATALOG__", old_catalogue}},
         {"-x", "X1"}, "e\nELITE2\n",
         [=](verdict& v) {
             v.expect(v.read("X1") == "abc" || v.read("$.ELITE") == "abc", "the archive file is lost");
             v.absent_or("X1", {"abc"});
             v.expect(v.read("$.ELITE") == "old" || v.read("$.ELITE2") == "old", "the older file is lost");
             // Unless the run was killed between the two, the older file's line
             // names it where it stands.
             const std::string renamed = "$.ELITE2 " + old_catalogue.substr(9);
             if (v.killed)
                 return;
             if (v.has("$.ELITE2"))
                 v.expect(v.read("__CATALOG__").starts_with(renamed), "the older file's line has its old name");
             else
                 v.whole("__CATALOG__", old_catalogue);
         },
         {"$.ELITE2", "__CATALOG__%"}},
        {"-s over an older info file", {{"cat.txt", "$.GAME 1900 8023\n$.ONE 0 0\n"}, {"$.GAME.inf", "old"}},
         {"-s", "cat.txt"}, "o\n",
         [=](verdict& v) {
             v.whole("cat.txt", "$.GAME 1900 8023\n$.ONE 0 0\n");
             v.output("$.GAME.inf", "$.GAME    1900    8023", "old");
             v.output("$.ONE.inf", "$.ONE       0       0", {}, true);
         },
         {"$.ONE.inf"}},
    };
}

// The ADFS commands: each step's writes in their order, so that a disc cut
// short between two lists as before or after the step.
std::vector<crash_case> adfs_cases()
{
    const adfs_test_entry old_file = adfs_file("OLD", 0x1100, 0x2200, std::string(700, 'o'));
    const auto disc = [&](std::vector<adfs_test_entry> root, long sectors = 640) {
        return adfs_image({sectors, 0, "Disc", std::move(root)});
    };
    const adfs_test_entry a = adfs_file("A", 0x1900, 0x8023, std::string(300, 'a'));
    const adfs_test_entry b = adfs_file("B", 0, 0, std::string(600, 'b'), "LWR");
    const file_map adfs_archives{{"A", a.data}, {"A.inf", "$.A 1900 8023"}, {"B", b.data}, {"B.inf", "$.D.B 0 0 L"}};
    const std::string l_before = adfs_l_file(disc({adfs_dir("D", {}), old_file}, 2560));
    const std::vector<adfs_listing> adding{
        adfs_listing_of(disc({adfs_dir("D", {}), old_file})),
        adfs_listing_of(disc({a, adfs_dir("D", {}), old_file})),
        adfs_listing_of(disc({a, adfs_dir("D", {b}), old_file})),
    };
    const std::vector<adfs_listing> making{adfs_listing_of(disc({})), adfs_listing_of(disc({a}))};

    const adfs_test_entry c = adfs_file("C", 0, 0x8023, std::string(600, 'c'));
    const std::string three = disc({a, b, c});
    // The list is taken in the order of the disc: A, then B.
    const std::vector<adfs_listing> deleting{adfs_listing_of(three), adfs_listing_of(disc({b, c})),
                                             adfs_listing_of(disc({c}))};

    adfs_test_entry spread_a = a, spread_c = c;
    spread_a.at = 40;
    spread_c.at = 100;
    adfs_test_entry spread_d = adfs_dir("D", {adfs_file("IN", 0, 0, "in", "WR", 300)});
    spread_d.at = 200;
    const std::string spread = disc({spread_a, spread_c, spread_d});
    const std::string packed = disc({a, c, adfs_dir("D", {adfs_file("IN", 0, 0, "in")})});

    const std::vector<adfs_listing> directories{
        adfs_listing_of(disc({old_file})), adfs_listing_of(disc({adfs_dir("GAMES", {}, "GAMES"), old_file})),
        adfs_listing_of(disc({adfs_dir("GAMES", {adfs_dir("SUB", {}, "SUB")}, "GAMES"), old_file}))};
    return {
        {"-a onto an L disc", with({{"x.adl", l_before}}, adfs_archives), {"-a", "x.adl", "A", "B"}, "",
         [=](verdict& v) {
             v.adfs_lists_as("x.adl", adding, true);
             for (const auto& [name, bytes] : adfs_archives)
                 v.whole(name, bytes);
         },
         {}},
        {"-a onto a new ADFS image", with({}, adfs_archives), {"-a", "new.adf", "A"}, "",
         [=](verdict& v) {
             if (v.has("new.adf"))
                 v.adfs_lists_as("new.adf", making);
             for (const auto& [name, bytes] : adfs_archives)
                 v.whole(name, bytes);
         },
         {"new.adf"}},
        {"-d on an ADFS image", {{"x.adf", three}}, {"-d", "x.adf", "B", "A"}, "",
         [=](verdict& v) { v.adfs_lists_as("x.adf", deleting); }, {}},
        {"-cdir", {{"x.adf", disc({old_file})}}, {"-cdir", "x.adf", "GAMES", "GAMES.SUB"}, "",
         [=](verdict& v) { v.adfs_lists_as("x.adf", directories); }, {}},
        {"-ren of a file into another directory", {{"x.adf", disc({a, adfs_dir("D", {})})}}, {"-ren", "x.adf", "A", "D.A"},
         "",
         [=](verdict& v) {
             // In one directory or the other, or in both with a copy each.
             v.adfs_lists_as("x.adf", {adfs_listing_of(disc({a, adfs_dir("D", {})})),
                                       adfs_listing_of(disc({a, adfs_dir("D", {a})})),
                                       adfs_listing_of(disc({adfs_dir("D", {a})}))});
         },
         {}},
        {"-min on an ADFS image", {{"x.adf", spread}, {"x.adf%", "old backup"}}, {"-min", "x.adf"}, "",
         [=](verdict& v) {
             const std::string now = v.read("x.adf");
             if (now == spread) {
                 v.absent_or("x.adf%", {"old backup", spread});
             } else {
                 v.expect(now == packed, "x.adf is neither the old disc nor the compacted one");
                 v.whole("x.adf%", spread);
             }
         },
         {}},
    };
}

// The commands whose faults were reads: catalogue edits, listings, checks and
// the MMB slots, over files of more than one buffer's worth of reads.
std::vector<crash_case> reading_cases()
{
    const test_file big{'$', "BIG", 0x1900, 0x8023, pattern(9000, 6)};
    const test_file old_locked{on_image.directory, on_image.name, on_image.load, on_image.exec, on_image.data, true};
    const test_file old_renamed{'B', "NEW", on_image.load, on_image.exec, on_image.data};
    const std::string image = image_with({big, on_image}, "DISC");
    const auto edit = [&](const char* what, std::vector<std::string> args, const std::string& after) -> crash_case {
        const std::vector<listing> states{listing_of(image), listing_of(after)};
        return {what, {{"x.ssd", image}}, std::move(args), "",
                [=](verdict& v) {
                    v.lists_as("x.ssd", states);
                    v.expect(v.read("x.ssd").substr(512) == image.substr(512), "file data changed");
                },
                {}};
    };
    const auto unchanged = [](const file_map& files) {
        return [=](verdict& v) {
            for (const auto& [name, bytes] : files)
                v.whole(name, bytes);
        };
    };
    const file_map one_image{{"x.ssd", image}};
    const file_map archive{{"A", pattern(9000, 7)}, {"A.inf", "$.A 1900 8023 CRC=1234"}};
    const file_map xbeeb{{"$.A", pattern(9000, 7)}, {"__CATALOG__", "$.A         1900   8023   2328     CRC=1234\n"}};

    // -json over an image it cannot read gives that image's object and no other.
    const std::string unreadable_json =
        "[\n{\"name\": \"x.ssd\", \"file\": \"x.ssd\", \"side\": null, \"number\": null, \"title\": null, "
        "\"boot_option\": null, \"sectors\": null,\n \"files\": [],\n \"problems\": [\"cannot be read\"]}\n]\n";
    crash_case json{"-json", one_image, {"-json", "x.ssd"}, "", {}, {}, true};
    json.check = [=](verdict& v) {
        v.whole("x.ssd", image);
        if (!v.killed && v.out.find("cannot be read") != std::string::npos)
            v.expect(v.out == unreadable_json, "-json printed more than the image it cannot read: " + v.out);
    };

    // Image 1 of an MMB file: an image put in, taken out and compacted.
    const std::string beeb = mmb_with(image);
    const std::string put = image_with({big}, "PUT");
    const auto [gapped, compacted] = gapped_and_compacted();
    const std::string gapped_beeb = mmb_with(gapped);
    const auto other_images_stay = [](verdict& v, const std::string& now, const std::string& before) {
        v.expect(now.size() == before.size() && now.substr(0, 32) == before.substr(0, 32) &&
                     now.substr(48, slot_1 - 48) == before.substr(48, slot_1 - 48),
                 "the table or image 0 changed");
    };

    // Side 2 of a .dsd compacted: side 0 stays, the file keeps its length.
    const std::string side0 = image_with({{'$', "ZERO", 0, 0, std::string(3000, 'z')}}, "ZERO");
    const std::string dsd = interleave(side0, gapped);
    return {
        edit("-title", {"-title", "x.ssd", "NEW"}, image_with({big, on_image}, "NEW")),
        edit("-opt", {"-opt", "x.ssd", "2"}, image_with({big, on_image}, "DISC", 800, 2)),
        edit("-lock", {"-lock", "x.ssd", "OLD"}, image_with({big, old_locked}, "DISC")),
        edit("-ren", {"-ren", "x.ssd", "OLD", "B.NEW"}, image_with({big, old_renamed}, "DISC")),
        {"-c", one_image, {"-c", "x.ssd"}, "", unchanged(one_image), {}},
        {"-crc", one_image, {"-crc", "x.ssd"}, "", unchanged(one_image), {}},
        {"-check", one_image, {"-check", "x.ssd"}, "", unchanged(one_image), {}},
        json,
        {"-icrc", archive, {"-icrc", "A"}, "", unchanged(archive), {}},
        {"-xcrc", xbeeb, {"-xcrc"}, "", unchanged(xbeeb), {}},
        {"-mput", {{"b.mmb", beeb}, {"x.ssd", put}}, {"-mput", "b.mmb", "1", "x.ssd"}, "",
         [=](verdict& v) {
             v.whole("x.ssd", put);
             const std::string now = v.read("b.mmb");
             other_images_stay(v, now, beeb);
             const std::string entry = now.substr(32, 16);
             if (entry == beeb.substr(32, 16))
                 v.expect(now.substr(slot_1) == beeb.substr(slot_1), "image 1 changed, still listed as before");
             else if (entry == std::string("PUT\0\0\0\0\0\0\0\0\0\0\0\0\x0F", 16))
                 v.expect(now.substr(slot_1) == padded(put, slot_bytes), "image 1 is not the image put in");
             else
                 v.expect(entry == std::string("DISC\0\0\0\0\0\0\0\0\0\0\0\xF0", 16), "the table entry is wrong");
         },
         {}},
        {"-mget", {{"b.mmb", beeb}}, {"-mget", "b.mmb", "1", "out.ssd"}, "",
         [=](verdict& v) {
             v.whole("b.mmb", beeb);
             v.output("out.ssd", padded(image, slot_bytes), {}, true);
         },
         {"out.ssd"}},
        {"-min of an MMB image", {{"b.mmb", gapped_beeb}}, {"-min", "b.mmb:1"}, "",
         [=](verdict& v) {
             const std::string now = v.read("b.mmb");
             other_images_stay(v, now, gapped_beeb);
             const std::string old_slot = padded(gapped, slot_bytes);
             const std::string slot = now.substr(slot_1);
             v.expect(slot == old_slot || slot == padded(compacted, slot_bytes), "image 1 is neither old nor compacted");
             v.absent_or("b.mmb.1%", {old_slot});
             if (slot != old_slot)
                 v.whole("b.mmb.1%", old_slot);
         },
         {"b.mmb.1%"}},
        {"-min of side 2 of a .dsd", {{"g.dsd", dsd}}, {"-min", "g.dsd:2"}, "",
         [=](verdict& v) {
             const std::string now = v.read("g.dsd");
             v.expect(now.size() == dsd.size() && side_bytes(now, 0) == side_bytes(dsd, 0), "side 0 changed");
             const std::string side1 = side_bytes(now, 1);
             const std::string old_side1 = side_bytes(dsd, 1);
             v.expect(side1 == old_side1 || side1 == padded(compacted, old_side1.size()),
                      "side 2 is neither old nor compacted");
             v.absent_or("g.dsd%", {dsd});
             if (now != dsd)
                 v.whole("g.dsd%", dsd);
         },
         {"g.dsd%"}},
    };
}

// Names left beside the outputs: a temporary file may stay only after a kill.
bool is_temporary(const std::string& name)
{
    static const std::regex temporary(R"(.*\.tmp[0-9]*)");
    return std::regex_match(name, temporary);
}

// One clean run: its changing calls counted by name; for each reading call,
// the invocations (counted as strace counts them, from 1) that were made on a
// file of the folder; and what it printed.
struct clean_run {
    std::map<std::string, int> changes;
    std::map<std::string, std::vector<int>> own_reads;
    std::string out;
    file_map files; // the folder after it
};

file_map files_in(const scratch_dir& dir)
{
    file_map files;
    for (const std::string& name : dir.files())
        files[name] = dir.read(name);
    return files;
}

clean_run count_calls(const std::string& strace, const crash_case& c)
{
    scratch_dir dir;
    for (const auto& [name, bytes] : c.files)
        dir.write(name, bytes);
    const std::string trace = dir.outside("trace");
    clean_run run;
    run.out = traced_run(strace, dir, c.args, c.input, {"-o", trace}).out;
    run.files = files_in(dir);
    const std::string folder = std::filesystem::canonical(dir.path()).string() + "/";
    std::map<std::string, int> seen;
    std::ifstream in(trace);
    static const std::regex call(R"(^(?:\d+ +)?([a-z0-9_]+)\((?:(?:\d+|AT_FDCWD)<([^>]*)>)?)");
    static const std::regex read_call("read|lseek|newfstatat|fstat");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, call))
            continue;
        const std::string name = m[1];
        if (!std::regex_match(name, read_call)) {
            ++run.changes[name];
            continue;
        }
        // strace -y shows the path of an open file, and for a name looked up
        // from the current folder that folder: both count when in the folder.
        const int n = ++seen[name];
        if (m[2].matched && (std::string(m[2]) + "/").starts_with(folder))
            run.own_reads[name].push_back(n);
    }
    return run;
}

// Every line of `out` that is not one of the clean run's and does not name a failure.
std::vector<std::string> lines_not_in(const std::string& out, const std::string& clean)
{
    std::vector<std::string> known, strange;
    std::stringstream c(clean), o(out);
    for (std::string line; std::getline(c, line);)
        known.push_back(line);
    for (std::string line; std::getline(o, line);)
        if (std::ranges::find(known, line) == known.end() && line.find("cannot be") == std::string::npos)
            strange.push_back(line);
    return strange;
}

// One run with `inject`, and what is wrong after it.
std::vector<std::string> run_and_check(const std::string& strace, const crash_case& c, const std::string& inject,
                                       bool killed, const clean_run& clean)
{
    scratch_dir dir;
    for (const auto& [name, bytes] : c.files)
        dir.write(name, bytes);
    std::vector<std::string> extra{"-o", "/dev/null"};
    if (!inject.empty()) {
        extra.push_back("-e");
        extra.push_back("inject=" + inject);
    }
    const outcome r = traced_run(strace, dir, c.args, c.input, extra);
    verdict v{dir, killed, {}, r.out};
    c.check(v);
    const bool failed_read = inject.find(":error=EIO") != std::string::npos;
    if (killed) {
        v.expect(r.status == 128 + SIGKILL, "not killed (status " + std::to_string(r.status) + ")");
    } else if (inject.starts_with("write")) {
        v.expect(r.status == 1, "a failed write ended with status " + std::to_string(r.status) + ": " + r.out);
    } else if (failed_read && r.status == 0) {
        // A read that the stream library made for a seek, and made again itself
        // when it failed, leaves no trace: then everything is as after a clean run.
        v.expect(r.out == clean.out && files_in(dir) == clean.files, "a failed call was taken for data: " + r.out);
    } else if (failed_read) {
        v.expect(r.status == 1, "a failed call ended with status " + std::to_string(r.status) + ": " + r.out);
        if (inject.starts_with("read"))
            v.expect(r.out.find("cannot be read") != std::string::npos, "a failed read not reported: " + r.out);
        if (!c.own_lines)
            for (const std::string& line : lines_not_in(r.out, clean.out))
                v.bad.push_back("printed \"" + line + "\"");
    } else if (inject.empty()) {
        v.expect(r.status == 0, "the clean run ended with status " + std::to_string(r.status) + ": " + r.out);
    }
    for (const std::string& name : dir.files()) {
        const bool known = c.files.contains(name) || std::ranges::find(c.outputs, name) != c.outputs.end();
        v.expect(known || (killed && is_temporary(name)), "left " + name);
    }
    std::vector<std::string> bad;
    for (const std::string& b : v.bad)
        bad.push_back(inject + ": " + b);
    return bad;
}

// Every point of every case, on a few threads; returns what went wrong.
std::vector<std::string> crash_everywhere(const std::string& strace, const std::vector<crash_case>& cases)
{
    struct job {
        const crash_case* c;
        std::string inject;
        bool killed;
        const clean_run* clean;
    };
    std::vector<clean_run> runs;
    runs.reserve(cases.size());
    std::vector<job> jobs;
    std::vector<std::string> bad;
    for (const crash_case& c : cases) {
        const clean_run& run = runs.emplace_back(count_calls(strace, c));
        jobs.push_back({&c, "", false, &run});
        if (run.changes.empty() && run.own_reads.empty())
            bad.push_back(std::string(c.what) + ": no call counted");
        for (const auto& [call, count] : run.changes) {
            const std::string error = call == "write" ? "ENOSPC" : call.starts_with("link") ? "EPERM" : "EACCES";
            for (int n = 1; n <= count; ++n) {
                const std::string when = ":when=" + std::to_string(n);
                jobs.push_back({&c, call + ":signal=KILL" + when, true, &run});
                jobs.push_back({&c, call + ":error=" + error + when, false, &run});
            }
        }
        for (const auto& [call, points] : run.own_reads)
            for (const int n : points)
                jobs.push_back({&c, call + ":error=EIO:when=" + std::to_string(n), false, &run});
    }
    std::mutex lock;
    std::atomic<std::size_t> next{0};
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next++) < jobs.size();) {
                const auto found =
                    run_and_check(strace, *jobs[i].c, jobs[i].inject, jobs[i].killed, *jobs[i].clean);
                const std::lock_guard<std::mutex> hold(lock);
                for (const std::string& f : found)
                    bad.push_back(std::string(jobs[i].c->what) + ", " + f);
            }
        });
    for (auto& t : pool)
        t.join();
    std::sort(bad.begin(), bad.end());
    return bad;
}

// -bas2txt and -txt2bas: the text, the program and its info file each appear
// whole or not at all, and the files they were made from stay.
std::vector<crash_case> text_cases()
{
    using namespace std::string_literals;
    //   10 PRINT "HI"  and  20 GOTO 10
    const std::string program = "\x0D\x00\x0A\x0B \xF1 \"HI\"\x0D\x00\x14\x0B \xE5 \x8D\x54\x4A\x40\x0D\xFF"s;
    const std::string text = "   10 PRINT \"HI\"\n   20 GOTO 10\n";
    const std::string old_info = "$.PROG FF1900 FF8023 CRC=0000";
    // The info file written anew: its name and addresses kept, the CRC new.
    const auto new_info = [](verdict& v, const std::string& name, const std::string& start,
                             const std::optional<std::string>& old) {
        if (!v.has(name))
            return;
        const std::string got = v.read(name);
        v.expect((old && got == *old) || (got.starts_with(start + " CRC=") && got.size() == start.size() + 9),
                 name + " stands cut short or wrong");
    };
    return {
        {"-bas2txt over an older text", {{"PROG", program}, {"PROG.bas", "old"}}, {"-bas2txt", "PROG"}, "o\n",
         [=](verdict& v) {
             v.whole("PROG", program);
             v.output("PROG.bas", text, "old");
         },
         {"PROG.bas"}},
        {"-bas2txt, the older text renamed", {{"PROG", program}, {"PROG.bas", "old"}}, {"-bas2txt", "PROG"},
         "e\nOLD.bas\n",
         [=](verdict& v) {
             v.whole("PROG", program);
             v.expect(v.read("PROG.bas") == "old" || v.read("OLD.bas") == "old", "the older text is lost");
             v.output("PROG.bas", text, "old");
         },
         {"OLD.bas", "PROG.bas"}},
        {"-txt2bas over an older program", {{"PROG.bas", text}, {"PROG", "old"}, {"PROG.inf", old_info}},
         {"-txt2bas", "PROG.bas"}, "o\n",
         [=](verdict& v) {
             v.whole("PROG.bas", text);
             v.output("PROG", program, "old");
             new_info(v, "PROG.inf", "$.PROG    FF1900 FF8023", old_info);
         },
         {}},
        {"-txt2bas of a new program", {{"new.bas", text}}, {"-txt2bas", "new.bas"}, "",
         [=](verdict& v) {
             v.whole("new.bas", text);
             v.output("new", program);
             new_info(v, "new.inf", "$.new     FFFF1900 FFFF8023", {});
         },
         {"new", "new.inf"}},
    };
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < 30; ++i)
        text += lines[i] + "\n";
    return text;
}

class Crash : public testing::Test {
protected:
    void SetUp() override
    {
        const auto found = find_strace();
        if (!found)
            GTEST_SKIP() << "strace is not installed: the crash points cannot be reached";
        strace_ = *found;
        // strace that cannot trace here (no ptrace in a container) is as good as none.
        scratch_dir dir;
        const outcome probe = traced_run(strace_, dir, {"-V"}, "", {"-o", "/dev/null"});
        if (probe.status != 0)
            GTEST_SKIP() << "strace cannot trace here: " << probe.err;
    }
    void expect_whole_everywhere(const std::vector<crash_case>& cases)
    {
        const std::vector<std::string> bad = crash_everywhere(strace_, cases);
        EXPECT_TRUE(bad.empty()) << bad.size() << " bad points, the first:\n" << joined(bad);
    }
    std::string strace_;
};
} // namespace

TEST_F(Crash, AddingLeavesEveryFileOnTheImageOrBesideIt)
{
    expect_whole_everywhere(adding_cases());
}

TEST_F(Crash, DeletingCompactingAndResizingLeaveACompleteCatalogue)
{
    expect_whole_everywhere(editing_cases());
}

TEST_F(Crash, ConversionOutputsAppearWholeOrNotAtAll)
{
    expect_whole_everywhere(converting_cases());
}

TEST_F(Crash, AnAdfsDiscListsItsFilesBeforeOrAfterEveryStep)
{
    expect_whole_everywhere(adfs_cases());
}

TEST_F(Crash, ASideOrAnImageOfAContainerChangesAloneAndWhole)
{
    expect_whole_everywhere(side_cases());
}

TEST_F(Crash, EveryChangeOfAnMmbTableLeavesItBeforeOrAfter)
{
    expect_whole_everywhere(mmb_cases());
}

TEST_F(Crash, ArchiveCommandsDeleteOnlyWhatIsReplaced)
{
    expect_whole_everywhere(deleting_cases());
}

TEST_F(Crash, EditsListingsChecksAndSlotsNeverUseBytesThatWereNotRead)
{
    expect_whole_everywhere(reading_cases());
}

// A delete that the host refuses is reported in a line of its own naming the
// file, the file stays, and the run ends with status 1.
TEST_F(Crash, ADeleteThatFailsIsReportedAndTheFileStays)
{
    const std::string image = image_with({{'$', "A", 0x1900, 0x8023, "abc"}});
    const struct {
        const char* what;
        file_map files;
        std::vector<std::string> args;
        std::string last_line;
        std::string stays;
    } cases[] = {
        {"-er", {{"x.ssd", image}}, {"-er", "x.ssd"}, "Diskimage x.ssd cannot be removed\n", "x.ssd"},
        {"-y", {{"long.name", "abc"}, {"long.name.inf", "$.LNG 0 0"}}, {"-y", "long.name"},
         "Info file long.name.inf cannot be removed\n", "long.name.inf"},
        {"-x", {{"S", "abc"}, {"S.inf", "$.S 0 0"}}, {"-x", "S"}, "Info file S.inf cannot be removed\n", "S.inf"},
        // The archive file stays with its info file.
        {"-ar", with({{"x.ssd", image_with({on_image})}}, archives), {"-ar", "x.ssd", "A"},
         "Archive file A cannot be removed\n\n",
         "A.inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        for (const auto& [name, bytes] : c.files)
            dir.write(name, bytes);
        const outcome r = traced_run(strace_, dir, c.args, "",
                                     {"-o", "/dev/null", "-e", "inject=unlink,unlinkat:error=EIO:when=1"});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.ends_with(c.last_line)) << r.out;
        EXPECT_TRUE(dir.exists(c.stays));
    }
}

// An open of a file that is there failing with an input/output error, where a
// command measures a file, computes its CRC, or looks whether a name is taken
// or an info file is there: the run ends as at a failed read, and nothing is
// made of what the file would have given (no length, CRC or addresses), nor
// is the name taken for free.
TEST_F(Crash, AnOpenThatFailsIsNeverTakenForAMissingFile)
{
    const std::string image = image_with({{'$', "A", 0x1900, 0x8023, "abc"}});
    const file_map pair{{"X1", "abc"}, {"X1.inf", "$.ELITE 1900 8023"}};
    const file_map old_program{{"PROG.bas", "   10 END\n"}, {"PROG", "old"}, {"PROG.inf", "$.PROG 3000 3000"}};
    const struct {
        const char* what;
        file_map files;
        std::vector<std::string> args;
        std::string input;
        std::string path; // the file whose open fails
        int when;         // at its open counted from 1
    } cases[] = {
        {"-x, the length", pair, {"-x", "X1"}, "", "X1", 2},
        {"-x, the CRC", pair, {"-x", "X1"}, "", "X1", 3},
        {"-y, the CRC", pair, {"-y", "X1"}, "", "X1", 2},
        {"-txt2bas, the info file", old_program, {"-txt2bas", "PROG.bas"}, "o\n", "PROG.inf", 1},
        {"-txt2bas, the program's name", old_program, {"-txt2bas", "PROG.bas"}, "o\n", "PROG", 1},
        {"-e, the archive file's name", {{"x.ssd", image}, {"x.$_A", "old"}}, {"-e", "x.ssd", "A"}, "o\n", "x.$_A", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        for (const auto& [name, bytes] : c.files)
            dir.write(name, bytes);
        const outcome r = traced_run(strace_, dir, c.args, c.input,
                                     {"-o", "/dev/null", "-P", c.path, "-e", "trace=openat", "-e",
                                      "inject=openat:error=EIO:when=" + std::to_string(c.when)});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("File " + c.path + " cannot be read\n"), std::string::npos) << r.out;
        EXPECT_EQ(files_in(dir), c.files);
    }
}

TEST_F(Crash, ProgramTextsAndProgramsAppearWholeOrNotAtAll)
{
    expect_whole_everywhere(text_cases());
}
