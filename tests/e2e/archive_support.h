// Small helpers for the tests of the archive commands (-s, -y, -x).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/run_vasket.h"

inline const std::string clash_prompt = "  overwrite/rename new file/rename existing file/skip?(o/n/e/s)";

// Files by name and content.
using file_map = std::map<std::string, std::string>;

// The content that stands for a directory in a file_map.
inline const std::string directory = "<directory>";

inline void write_all(const scratch_dir& dir, const file_map& files)
{
    for (const auto& [name, bytes] : files)
        dir.write(name, bytes);
}

// Every file of the directory, by name and content, and nothing else.
inline void expect_files(const scratch_dir& dir, const file_map& files)
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        names.push_back(name);
        if (bytes != directory) {
            EXPECT_EQ(dir.read(name), bytes) << name;
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir.files(), names);
}
