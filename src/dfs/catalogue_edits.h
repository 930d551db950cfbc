// Changes to the two catalogue sectors held in memory: the title, the boot
// option, the locked flag and the name of an entry. The caller reads the 512
// bytes, changes them here and writes them back in one piece, so that nothing
// else on the image moves.
#pragma once

#include <string>

#include "dfs/catalogue.h"

namespace vasket {

bool slot_locked(const catalogue_block& cat, int slot);

// The first live slot other than `except` whose name equals `bbcfile_naam` with
// letter case ignored; -1 when there is none.
int slot_named_without_case(const catalogue_block& cat, const std::string& bbcfile_naam, int except = -1);

// At most 12 characters: 1-8 in bytes 0-7, 9-12 in bytes 256-259, zero bytes
// after the last one. Longer texts are the caller's to refuse.
void put_title(catalogue_block& cat, const std::string& title);

// Byte 262 as the size commands write it: bits 4-5 the boot option (0 to 3),
// bits 0-1 the sector count's as they were, the other bits 0.
void put_boot_option(catalogue_block& cat, int bootoption);

// Bit 7 of the slot's directory byte.
void put_locked(catalogue_block& cat, int slot, bool locked);

// The slot's directory character and 7 name bytes (blank-padded); the locked
// flag and the slot's other 8 bytes stay.
void put_name(catalogue_block& cat, int slot, char directory, const std::string& name);

} // namespace vasket
