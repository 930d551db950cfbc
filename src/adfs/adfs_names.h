// The rules of ADFS names: full names as paths from $, the order of entries in
// a directory (letter case ignored), and the names and patterns of a list, part
// by part. Pure functions, no file access.
#pragma once

#include <string>
#include <vector>

namespace vasket {

// "$.GAMES" and "ELITE" give "$.GAMES.ELITE".
std::string adfs_full_name(const std::string& directory, const std::string& name);

// The parts of a full name, between its full stops: "$.GAMES.ELITE" gives
// $, GAMES and ELITE.
std::vector<std::string> adfs_name_parts(const std::string& full_name);

// True when `a` comes before `b` in a directory: compared character by
// character with the case of letters ignored, a name before the longer names it
// begins.
bool adfs_name_before(const std::string& a, const std::string& b);

// Letters compared without case; every other byte must be equal.
bool adfs_names_equal(const std::string& a, const std::string& b);

// A name of a list as a full name: one that does not begin with "$" is under $
// ("GAMES.ELITE" is "$.GAMES.ELITE").
std::string adfs_list_name(const std::string& argument);

// True when the list argument names the full name: part by part, as many parts,
// # matching one character and * any run, letters without case.
bool adfs_name_matches(const std::string& argument, const std::string& full_name);

} // namespace vasket
