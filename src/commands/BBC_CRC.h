// The file CRC, and the commands that check recorded CRCs: -icrc and -xcrc.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vasket {

// One byte into the file CRC (CRC-16/XMODEM: polynomial 0x1021, start 0).
constexpr std::uint16_t bbc_crc_step(std::uint16_t crc, std::uint8_t byte)
{
    unsigned value = crc ^ (static_cast<unsigned>(byte) << 8);
    for (int i = 0; i < 8; ++i) {
        if (value & 0x8000u)
            value = ((value ^ 0x0810u) << 1) | 1u;
        else
            value <<= 1;
        value &= 0xFFFFu;
    }
    return static_cast<std::uint16_t>(value);
}

// Bytes into the file CRC: the same values as bbc_crc_step byte by byte,
// sixteen bytes per table step.
std::uint16_t bbc_crc(std::uint16_t crc, std::span<const std::uint8_t> bytes);

// The file CRC of a host file; 0, after a message, when it cannot be opened.
std::uint16_t fcrc(const std::string& bestand);

// -icrc {list}: the recorded CRC of each archive file against its bytes.
void icrc(int argc, char* argv[], int options);

// -xcrc: the CRCs on the lines of __CATALOG__ in the current directory.
void xcrc(int argc, char* argv[], int options);

} // namespace vasket
