/*
 * Builds ADFS disc images in memory for tests, as one string of bytes. The directory tree is laid
 * out first, and the layout notes each run of sectors it hands out. The free space map in sectors
 * 0 and 1 is then worked out from those notes, and its check bytes go in last because they cover
 * the rest of the map. Separate helpers reorder an image by track and side, and give a CRC as
 * hexadecimal text.
 */
#include "support/adfs_builder.h"

#include <algorithm>
#include <stdexcept>

namespace {
// Lowest byte first: 0x1234 in 2 bytes is stored as 34 12.
void put(std::string& img, std::size_t at, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        img[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A text of width characters or more is cut and gets no carriage return.
void put_text(std::string& img, std::size_t at, const std::string& text, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        img[at + i] = i < text.size() ? text[i] : i == text.size() ? '\r' : '\0';
}

long sectors_of(std::size_t bytes)
{
    return static_cast<long>((bytes + 255) / 256);
}

bool is_dir(const adfs_test_entry& e)
{
    return e.access.find('D') != std::string::npos;
}

struct layout {
    std::string& img;
    std::vector<std::pair<long, long>> used; // first sector, count
    long next = 7;

    // A negative at takes the next automatic place. A fixed place does not move next, so the
    // caller must keep the two apart.
    long place(long at, long count)
    {
        const long start = at >= 0 ? at : next;
        if (at < 0)
            next += count;
        used.push_back({start, count});
        return start;
    }

    void directory(long sector, long parent, const std::string& name, const std::string& title,
                   const std::vector<adfs_test_entry>& entries)
    {
        const std::size_t d = adfs_sector(sector);
        img.replace(d + 1, 4, "Hugo");
        img.replace(d + 0x4FB, 4, "Hugo");
        put_text(img, d + 0x4CC, name, 10);
        put(img, d + 0x4D6, static_cast<std::uint64_t>(parent), 3);
        put_text(img, d + 0x4D9, title, 19);
        std::vector<long> starts;
        for (std::size_t n = 0; n < entries.size(); ++n) {
            const adfs_test_entry& e = entries[n];
            const std::size_t at = adfs_entry(sector, static_cast<int>(n));
            put_text(img, at, e.name, 10);
            const char* bits = "RWLDErw";
            // The flags are the top bits of the first seven name bytes, so they must follow
            // put_text, which overwrites those bytes.
            for (int b = 0; b < 7; ++b)
                if (e.access.find(bits[b]) != std::string::npos)
                    img[at + static_cast<std::size_t>(b)] = static_cast<char>(img[at + static_cast<std::size_t>(b)] | 0x80);
            const std::size_t length = is_dir(e) ? 1280 : e.data.size();
            put(img, at + 10, e.load, 4);
            put(img, at + 14, e.exec, 4);
            put(img, at + 18, length, 4);
            // An empty file without a fixed place gets start 0 and takes no sectors.
            const long start = length == 0 && e.at < 0 ? 0 : place(e.at, sectors_of(length));
            put(img, at + 22, static_cast<std::uint64_t>(start), 3);
            if (!is_dir(e))
                img.replace(adfs_sector(start), e.data.size(), e.data);
            starts.push_back(start);
        }
        // Recursing only now gives all entries of this directory their places before anything
        // inside its subdirectories.
        for (std::size_t n = 0; n < entries.size(); ++n)
            if (is_dir(entries[n]))
                directory(starts[n], sector, entries[n].name, entries[n].title, entries[n].entries);
    }
};

// Adds bytes 254 down to 0, each carry going into the next addition; the last carry is dropped.
// Byte 255 is left out because it holds the result. A block of zeros gives 255.
unsigned check_byte_of(const std::string& image, std::size_t offset)
{
    unsigned sum = 255;
    unsigned carry = 0;
    for (int i = 254; i >= 0; --i) {
        sum += static_cast<unsigned char>(image[offset + static_cast<std::size_t>(i)]) + carry;
        carry = sum >> 8;
        sum &= 0xFF;
    }
    return sum;
}
} // namespace

unsigned adfs_test_check_byte(const std::string& image, std::size_t offset)
{
    return check_byte_of(image, offset);
}

void adfs_fix_map_checks(std::string& image)
{
    image[255] = static_cast<char>(check_byte_of(image, 0));
    image[511] = static_cast<char>(check_byte_of(image, 256));
}

std::string adfs_image(const adfs_test_disc& disc)
{
    std::string img(adfs_sector(disc.sectors), '\0');
    // Sectors 0 to 6 are taken from the start: two for the map, five for the root directory.
    layout l{img, {{0, 7}}, 7};
    l.directory(2, 2, "$", disc.title, disc.root);

    // The free runs: the gaps between what is used, lowest first.
    std::sort(l.used.begin(), l.used.end());
    std::vector<std::pair<long, long>> runs;
    long free_from = 0;
    for (const auto& [first, count] : l.used) {
        if (first > free_from)
            runs.push_back({free_from, first - free_from});
        // max keeps the end from moving back when runs overlap. With 0-6 and 10-11 used of 20
        // sectors, the free runs are {7, 3} and {12, 8}.
        free_from = std::max(free_from, first + count);
    }
    if (free_from < disc.sectors)
        runs.push_back({free_from, disc.sectors - free_from});
    if (runs.size() > 82)
        throw std::runtime_error("more than 82 free runs");
    for (std::size_t n = 0; n < runs.size(); ++n) {
        put(img, 3 * n, static_cast<std::uint64_t>(runs[n].first), 3);
        put(img, 256 + 3 * n, static_cast<std::uint64_t>(runs[n].second), 3);
    }
    put(img, 252, static_cast<std::uint64_t>(disc.sectors), 3);
    put(img, 256 + 251, 0x1234, 2);
    img[256 + 253] = static_cast<char>(disc.boot);
    // Offset just past the last 3-byte run: two runs give 6.
    img[256 + 254] = static_cast<char>(3 * runs.size());
    adfs_fix_map_checks(img);
    return img;
}

std::string adfs_l_file(const std::string& logical)
{
    constexpr std::size_t track = 16 * 256;
    std::string file(logical.size(), '\0');
    for (std::size_t n = 0; n < logical.size() / 256; ++n) {
        const std::size_t side = n / 1280;
        const std::size_t t = (n % 1280) / 16;
        // Tracks of the two sides alternate: sector 16 goes to byte 8192, sector 1280 to byte
        // 4096.
        const std::size_t at = (2 * t + side) * track + (n % 16) * 256;
        file.replace(at, 256, logical, n * 256, 256);
    }
    return file;
}

std::string test_crc(const std::string& bytes)
{
    unsigned crc = 0;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 8;
        // The mask keeps crc to 16 bits, so each digit index below stays under 16.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
    const char* digits = "0123456789ABCDEF";
    return {digits[crc >> 12], digits[(crc >> 8) & 15], digits[(crc >> 4) & 15], digits[crc & 15]};
}
