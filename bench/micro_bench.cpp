// Micro-benchmarks of the two inner loops every listing runs: the file CRC over
// a file's bytes, and the reading of a full catalogue; and what the lock adds
// to the opening of an image.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "commands/BBC_CRC.h"
#include "dfs/catalogue.h"
#include "host/byte_file.h"
#include "host/image_lock.h"
#include "support/image_builder.h"

namespace {

std::vector<std::uint8_t> random_bytes(std::size_t count)
{
    std::mt19937 random(256);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

void file_crc_256k(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = random_bytes(256 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(vasket::bbc_crc(0, bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(file_crc_256k);

// The definition, a bit at a time, for comparison.
void file_crc_256k_bit_by_bit(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = random_bytes(256 * 1024);
    for (auto _ : state) {
        std::uint16_t crc = 0;
        for (const std::uint8_t b : bytes)
            crc = vasket::bbc_crc_step(crc, b);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(file_crc_256k_bit_by_bit);

// The header and all 31 entries of a full catalogue, from an open image.
void read_full_catalogue(benchmark::State& state)
{
    std::vector<test_file> files;
    for (char c = 'A'; c < 'A' + 31; ++c)
        files.push_back({'$', std::string{'F', c}, 0x1900, 0x8023, std::string(100, 'x')});
    const std::string name = (std::filesystem::temp_directory_path() / "vasket_micro_bench.ssd").string();
    {
        const std::string image = image_with(files, "FULL");
        std::FILE* f = std::fopen(name.c_str(), "wb");
        std::fwrite(image.data(), 1, image.size(), f);
        std::fclose(f);
    }
    vasket::byte_file file(name, vasket::byte_file::mode::read);
    vasket::image_side image(file, vasket::single_sided_layout());
    for (auto _ : state) {
        const vasket::catalogue_block cat = vasket::read_catalogue(image);
        const vasket::catalogue_header header = vasket::decode_header(cat);
        for (int n = 0; n < header.rfiles; ++n)
            benchmark::DoNotOptimize(vasket::decode_entry(cat, n));
    }
    file.close();
    std::filesystem::remove(name);
}
BENCHMARK(read_full_catalogue);

// An image opened and closed as every image command opens it, with its lock and
// the test that the name still names it, against the plain opening.
template <bool locked>
void open_image_file(benchmark::State& state)
{
    const std::string name = (std::filesystem::temp_directory_path() / "vasket_micro_bench_open.ssd").string();
    {
        const std::string image = image_with({}, "OPEN");
        std::FILE* f = std::fopen(name.c_str(), "wb");
        std::fwrite(image.data(), 1, image.size(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        vasket::byte_file file = locked ? vasket::open_image(name, vasket::byte_file::mode::read_write,
                                                             vasket::image_access::change)
                                        : vasket::byte_file(name, vasket::byte_file::mode::read_write);
        benchmark::DoNotOptimize(file.get_stream());
    }
    std::filesystem::remove(name);
}
BENCHMARK(open_image_file<false>)->Name("open_image_plain");
BENCHMARK(open_image_file<true>)->Name("open_image_locked");

} // namespace

BENCHMARK_MAIN();
