// A DFS disc (a side, or an image of an MMB file) as the filing-system
// interface shows it: one directory, its catalogue, read once.
#pragma once

#include "dfs/catalogue.h"
#include "fs/filing_system.h"

namespace vasket {

class dfs_filing_system : public filing_system {
public:
    explicit dfs_filing_system(image_side& side);

    std::string refusal(const std::string& file) const override;
    bool readable() const override { return whole_; }
    const disc_fields& fields() const override { return fields_; }
    const std::vector<disc_directory>& tree() const override { return tree_; }
    std::vector<std::string> problems() const override;

    std::optional<std::string> host_name(const disc_entry& e, bool no_bbc_dir) const override;
    std::function<bool(const disc_entry&)> selection(const std::vector<std::string>& list) const override;
    std::string shown_argument(const std::string& argument) const override;

    void list_head(std::FILE* out, const disc_directory& d) const override;
    void list_columns(std::FILE* out, const disc_entry& e) const override;
    void list_foot(std::FILE* out, int files, long bytes) const override;

private:
    catalogue_block cat_{};
    std::size_t got_ = 0;    // catalogue bytes the side holds
    long side_bytes_ = 0;    // bytes of the side; -1 when the file's size is unknown
    bool whole_ = false;     // the whole catalogue was there
    catalogue_header header_;
    disc_fields fields_;
    std::vector<disc_directory> tree_;
};

// A catalogue entry as the interface shows it.
disc_entry dfs_disc_entry(const catalogue_entry& e);

} // namespace vasket
