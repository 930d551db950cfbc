// -ddos2dfs: DDOS volumes to DFS images.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "dfs/catalogue.h"

namespace vasket {

// -ddos2dfs ddosbeeld: one DFS image per DDOS volume.
void ddos2dfs(int argc, char* argv[], int options);

// The work of -ddos2dfs on the image `disk`, writing into the current directory.
void split_ddos_image(const std::string& disk);

// The DFS image names of `disk`: a final lower-case ".dd" removed, then the volume
// letter and ".bbc".
std::string ddos_basisnaam(const std::string& disk);

// Raises the start sector of every slot, used or not, by 2: the slot's eellddss
// and start-sector bytes taken as one 16-bit number, high byte first, modulo 65536.
void move_start_sectors_up(std::span<std::uint8_t, dfs::catalogue_bytes> catalogue);

// The highest start sector among the first `rfiles` slots.
int highest_start_sector(std::span<const std::uint8_t, dfs::catalogue_bytes> catalogue, int rfiles);

} // namespace vasket
