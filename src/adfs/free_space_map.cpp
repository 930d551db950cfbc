/*
 * Turns the two map sectors into a free_space_map and back. Decoding rejects nothing: it keeps the
 * stored check bytes beside freshly computed ones, so a caller has to ask checks_agree before
 * relying on the runs. Encoding ignores those four fields and run_count_byte, and works the stored
 * values out again from the runs and the finished sectors.
 */
#include "adfs/free_space_map.h"

#include <numeric>

namespace vasket {

namespace {
void put_three_bytes(map_sector& s, std::size_t at, long value)
{
    s[at] = static_cast<std::uint8_t>(value);
    s[at + 1] = static_cast<std::uint8_t>(value >> 8);
    s[at + 2] = static_cast<std::uint8_t>(value >> 16);
}
} // namespace

std::uint8_t map_check_byte(std::span<const std::uint8_t, adfs::sector_size> sector)
{
    unsigned sum = 255;
    unsigned carry = 0;
    // If byte 254 is 1 and the rest are 0, the first sum is 256: it is cut to 0 and the carry
    // makes it 1 at byte 253. A carry out of byte 0 is dropped.
    for (int i = 254; i >= 0; --i) {
        sum += sector[static_cast<std::size_t>(i)] + carry;
        carry = sum > 255 ? 1 : 0;
        sum &= 0xFF;
    }
    return static_cast<std::uint8_t>(sum);
}

long free_space_map::free_sectors() const
{
    return std::accumulate(runs.begin(), runs.end(), 0L, [](long sum, const free_run& r) { return sum + r.length; });
}

free_space_map decode_map(std::span<const std::uint8_t, adfs::sector_size> sector0,
                          std::span<const std::uint8_t, adfs::sector_size> sector1)
{
    free_space_map m;
    m.sectors = adfs::three_bytes_at(sector0, adfs::disc_sectors);
    m.disc_id = sector1[adfs::disc_id] | sector1[adfs::disc_id + 1] << 8;
    m.bootoption = sector1[adfs::boot_option];
    m.run_count_byte = sector1[adfs::run_count];
    m.check0 = sector0[adfs::check_byte];
    m.check1 = sector1[adfs::check_byte];
    m.sum0 = map_check_byte(sector0);
    m.sum1 = map_check_byte(sector1);
    // A count byte of 7 gives 2 runs; 255 gives 85, cut to 82.
    const int runs = std::min(m.run_count_byte / 3, adfs::max_free_runs);
    for (int n = 0; n < runs; ++n) {
        const auto at = static_cast<std::size_t>(3 * n);
        m.runs.push_back({adfs::three_bytes_at(sector0, adfs::run_starts + at),
                          adfs::three_bytes_at(sector1, adfs::run_lengths + at)});
    }
    return m;
}

void encode_map(const free_space_map& map, map_sector& sector0, map_sector& sector1)
{
    // Clears the whole run area first, so a shorter list leaves no old runs behind it.
    for (std::size_t at = 0; at < 3 * adfs::max_free_runs; ++at)
        sector0[at] = sector1[at] = 0;
    for (std::size_t n = 0; n < map.runs.size() && n < adfs::max_free_runs; ++n) {
        put_three_bytes(sector0, adfs::run_starts + 3 * n, map.runs[n].start);
        put_three_bytes(sector1, adfs::run_lengths + 3 * n, map.runs[n].length);
    }
    put_three_bytes(sector0, adfs::disc_sectors, map.sectors);
    sector1[adfs::disc_id] = static_cast<std::uint8_t>(map.disc_id);
    sector1[adfs::disc_id + 1] = static_cast<std::uint8_t>(map.disc_id >> 8);
    sector1[adfs::boot_option] = static_cast<std::uint8_t>(map.bootoption);
    sector1[adfs::run_count] = static_cast<std::uint8_t>(3 * std::min<std::size_t>(map.runs.size(), adfs::max_free_runs));
    // The sums cover bytes 0 to 254, so they come after the other writes.
    sector0[adfs::check_byte] = map_check_byte(sector0);
    sector1[adfs::check_byte] = map_check_byte(sector1);
}

} // namespace vasket
