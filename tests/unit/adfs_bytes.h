// An ADFS disc read from bytes in memory, for the tests of the ADFS layer.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "adfs/adfs_disc.h"

// The disc as read_adfs_disc reads `img`.
inline vasket::adfs_disc read_bytes(const std::string& img)
{
    return vasket::read_adfs_disc(
        [&img](long offset, std::span<std::uint8_t> into) {
            std::size_t n = 0;
            for (; n < into.size() && offset + static_cast<long>(n) < static_cast<long>(img.size()); ++n)
                into[n] = static_cast<std::uint8_t>(img[static_cast<std::size_t>(offset) + n]);
            return n;
        },
        static_cast<long>(img.size()));
}
