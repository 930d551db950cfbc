// A fresh directory per test, removed afterwards.
#pragma once

#include <string>
#include <vector>

class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::string& path() const { return path_; }
    std::string at(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;     // the whole file; "" when absent
    bool exists(const std::string& name) const;
    long size(const std::string& name) const;            // -1 when absent
    void make_dir(const std::string& name) const;
    std::vector<std::string> files() const;              // names in the directory, sorted, recursively

    // Where run_vasket keeps the captured output, beside the directory, never in it.
    std::string outside(const std::string& name) const { return outer_ + "/" + name; }

private:
    std::string outer_;
    std::string path_;
};
