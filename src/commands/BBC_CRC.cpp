// The file CRC of host files, and the CRC checks -icrc (archive files with
// their info files) and -xcrc (an xbeeb directory's __CATALOG__).
#include "BBC_CRC.h"

#include <array>
#include <cctype>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "archive/info_file.h"
#include "host/byte_file.h"
#include "host/console.h"
#include "host/output.h"

namespace vasket {

namespace {
// crc_table[k][b]: the CRC, from 0, of byte b followed by k zero bytes. The CRC
// is linear, so sixteen bytes are the XOR of sixteen lookups, the old value
// entering through the first two.
constexpr std::size_t crc_step_bytes = 16;
using crc_tables = std::array<std::array<std::uint16_t, 256>, crc_step_bytes>;

constexpr crc_tables make_crc_tables()
{
    crc_tables t{};
    for (unsigned b = 0; b < 256; ++b)
        t[0][b] = bbc_crc_step(0, static_cast<std::uint8_t>(b));
    for (std::size_t k = 1; k < t.size(); ++k)
        for (unsigned b = 0; b < 256; ++b) {
            const std::uint16_t prev = t[k - 1][b];
            t[k][b] = static_cast<std::uint16_t>((prev << 8) ^ t[0][prev >> 8]);
        }
    return t;
}

constexpr crc_tables crc_table = make_crc_tables();

// Sixteen bytes per table step, from `crc` on.
std::uint16_t crc_by_tables(std::uint16_t crc, const std::uint8_t* p, std::size_t n)
{
    const auto& t = crc_table;
    for (; n >= crc_step_bytes; n -= crc_step_bytes, p += crc_step_bytes) {
        unsigned x = t[15][p[0] ^ (crc >> 8)] ^ t[14][p[1] ^ (crc & 0xFFu)];
        for (std::size_t k = 2; k < crc_step_bytes; ++k)
            x ^= t[crc_step_bytes - 1 - k][p[k]];
        crc = static_cast<std::uint16_t>(x);
    }
    for (; n > 0; --n, ++p)
        crc = static_cast<std::uint16_t>((crc << 8) ^ t[0][(crc >> 8) ^ *p]);
    return crc;
}

#if defined(__x86_64__)
// Long runs by carry-less multiplication. The CRC is the remainder of the bytes,
// read as one polynomial (the first byte's bit 7 the highest term), times x^16,
// modulo P = x^16 + x^12 + x^5 + 1; the value carried in enters as an XOR into
// the first two bytes. Any polynomial congruent to the bytes modulo P has the
// same CRC, so 16-byte blocks are folded into accumulators of 128 bits: moving
// an accumulator A = H x^64 + L on by k bits multiplies it by x^k, that is by
// H (x^(k+64) mod P) + L (x^k mod P), two multiplications of 64 by 16 bits.
constexpr std::uint64_t x_power_mod_p(unsigned k)
{
    std::uint32_t r = 1;
    for (unsigned i = 0; i < k; ++i) {
        r <<= 1;
        if (r & 0x10000u)
            r ^= 0x11021u;
    }
    return r;
}

constexpr std::size_t fold_bytes = 64; // four accumulators of 16 bytes

// The 16 bytes at `at` as a polynomial: the first byte in the highest bits.
__attribute__((target("pclmul,ssse3"))) inline __m128i block_at(const std::uint8_t* at, __m128i reverse)
{
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), reverse);
}

// `a` times x^k modulo P, for k the shift whose constants `k` holds (high lane
// x^(k+64) mod P, low lane x^k mod P).
__attribute__((target("pclmul,ssse3"))) inline __m128i fold(__m128i a, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), _mm_clmulepi64_si128(a, k, 0x00));
}

// Bytes p[0..n), n >= fold_bytes; returns the CRC after the first n - n % 16 of them.
__attribute__((target("pclmul,ssse3"))) std::uint16_t crc_by_folding(std::uint16_t crc, const std::uint8_t* p,
                                                                      std::size_t n)
{
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i by_64 = _mm_set_epi64x(static_cast<long long>(x_power_mod_p(512 + 64)),
                                         static_cast<long long>(x_power_mod_p(512)));
    const __m128i by_16 = _mm_set_epi64x(static_cast<long long>(x_power_mod_p(128 + 64)),
                                         static_cast<long long>(x_power_mod_p(128)));

    const __m128i carried = _mm_set_epi64x(static_cast<long long>(std::uint64_t{crc} << 48), 0);
    __m128i a0 = _mm_xor_si128(block_at(p, reverse), carried);
    __m128i a1 = block_at(p + 16, reverse), a2 = block_at(p + 32, reverse), a3 = block_at(p + 48, reverse);
    p += fold_bytes;
    n -= fold_bytes;
    for (; n >= fold_bytes; n -= fold_bytes, p += fold_bytes) {
        a0 = _mm_xor_si128(fold(a0, by_64), block_at(p, reverse));
        a1 = _mm_xor_si128(fold(a1, by_64), block_at(p + 16, reverse));
        a2 = _mm_xor_si128(fold(a2, by_64), block_at(p + 32, reverse));
        a3 = _mm_xor_si128(fold(a3, by_64), block_at(p + 48, reverse));
    }
    __m128i a = _mm_xor_si128(fold(_mm_xor_si128(fold(_mm_xor_si128(fold(a0, by_16), a1), by_16), a2), by_16), a3);
    for (; n >= 16; n -= 16, p += 16)
        a = _mm_xor_si128(fold(a, by_16), block_at(p, reverse));

    // The accumulator's 16 bytes, highest term first, have the CRC of the bytes.
    alignas(16) std::uint8_t bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(a, reverse));
    return crc_by_tables(0, bytes, sizeof bytes);
}

bool can_fold()
{
    static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return supported;
}
#endif

// The file CRC of an open file, from where it stands to its end. A read that
// comes back short has met the end of the file.
std::uint16_t crc_to_end(byte_file& file)
{
    std::uint16_t crc = 0;
    std::array<std::uint8_t, 65536> buffer;
    for (std::size_t got = buffer.size(); got == buffer.size();) {
        got = file.read(buffer);
        crc = bbc_crc(crc, std::span(buffer).first(got));
    }
    return crc;
}

// The first blank-delimited word, of at most `limit` characters, of a text that
// begins with `head` and goes on in `rest`: what read_word() would read from the
// start of the text, taken from `head` as far as it reaches.
std::string first_word(const std::string& head, std::FILE* rest, std::size_t limit)
{
    std::size_t i = 0;
    const auto next = [&]() -> int {
        return i < head.size() ? static_cast<unsigned char>(head[i++]) : std::fgetc(rest);
    };
    int c = next();
    while (c != EOF && std::isspace(c))
        c = next();
    std::string word;
    while (c != EOF && !std::isspace(c)) {
        word.push_back(static_cast<char>(c));
        if (word.size() == limit)
            break;
        c = next();
    }
    return word;
}

// The end of a line of -icrc or -xcrc whose CRCs differ.
void say_crc_difference(std::uint32_t recorded, std::uint16_t computed)
{
    say("wrong, found: %4X", static_cast<unsigned>(recorded));
    say(", calculated: %4X\n", unsigned{computed});
}
} // namespace

std::uint16_t bbc_crc(std::uint16_t crc, std::span<const std::uint8_t> bytes)
{
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
#if defined(__x86_64__)
    if (n >= 2 * fold_bytes && can_fold()) {
        crc = crc_by_folding(crc, p, n);
        p += n - n % 16;
        n %= 16;
    }
#endif
    return crc_by_tables(crc, p, n);
}

std::uint16_t fcrc(const std::string& bestand)
{
    byte_file file(bestand, byte_file::mode::read);
    if (!file) {
        check_not_opened(bestand); // a file that may be there gives no CRC of 0
        say("File %s couldn't be opened\n", bestand.c_str());
        return 0;
    }
    return crc_to_end(file);
}

void icrc(int argc, char* argv[], int options)
{
    // 1. The list, less the info files in it.
    for (const std::string& archive : archive_file_list(argc, argv, options)) {
        // 2-3. The info file, then the archive file, which stays open for its CRC:
        // each is opened once.
        byte_file info = open_info_file(info_file_name(archive));
        if (!info)
            continue;
        byte_file data(archive, byte_file::mode::read);
        if (!data) {
            say("Archive file %s cannot be opened\n", archive.c_str());
            continue;
        }

        // 4-5. The first line, and the first token within it or beyond it: the
        // info file is read once, from its start.
        const std::string line = read_line_piece(info.get_stream(), 98);
        const std::string token = first_word(line, info.get_stream(), 12);
        info.check_read();
        const bool has_name = token.size() >= 2 && token[1] == '.';
        const std::string bbc_naam = (has_name ? token : archive.substr(0, 12)).substr(0, 9);

        // 6-7. The verdict.
        say("bestand %-9s (%-9s) CRC ", archive.c_str(), bbc_naam.c_str());
        if (const auto recorded = recorded_crc(line)) {
            const std::uint16_t computed = crc_to_end(data);
            if (same_crc(*recorded, computed))
                say("in orde\n");
            else
                say_crc_difference(*recorded, computed);
        } else {
            say("ontbreekt\n");
        }
    }
}

void xcrc(int, char*[], int)
{
    // 1. The catalogue of the current directory.
    byte_file catalogue("__CATALOG__", byte_file::mode::text_read);
    if (!catalogue)
        fail("__CATALOG__ couldn't be opened\n");

    // 2. Each line, in pieces of at most 98 characters, each a line of its own.
    bool unchecked = false;
    for (;;) {
        const std::string line = read_line_piece(catalogue.get_stream(), 98);
        catalogue.check_read();
        if (line.empty())
            break;
        if (line.size() < 2 || line[1] != '.')
            continue;

        // The name stands in the first 9 columns, less its trailing blanks; a
        // short line's end is no part of it.
        std::string name = line.substr(0, 9);
        if (name.ends_with('\n'))
            name.pop_back();
        while (name.ends_with(' '))
            name.pop_back();

        say("file %-9s CRC ", name.c_str());
        const auto recorded = recorded_crc(line);
        if (!recorded) {
            say("missing\n");
            continue;
        }
        // A file that is not there is never "all right", whatever CRC its line records.
        byte_file file(name, byte_file::mode::read);
        if (!file) {
            say("File %s couldn't be opened\n", name.c_str());
            say("not checked\n");
            unchecked = true;
            continue;
        }
        const std::uint16_t computed = crc_to_end(file);
        if (same_crc(*recorded, computed))
            say("all right\n");
        else
            say_crc_difference(*recorded, computed);
    }

    // 3. A file that could not be checked ends the run with status 1.
    if (unchecked)
        end_run(1);
}

} // namespace vasket
