// An ADFS disc of the old map (S, M and L) as the filing-system interface
// shows it: the tree from $ down, read once through the side view.
#pragma once

#include "adfs/adfs_disc.h"
#include "fs/filing_system.h"

namespace vasket {

class adfs_filing_system : public filing_system {
public:
    explicit adfs_filing_system(image_side& side);

    std::string refusal(const std::string& file) const override;
    bool readable() const override { return disc_.root; }
    const disc_fields& fields() const override { return fields_; }
    const std::vector<disc_directory>& tree() const override { return tree_; }
    std::vector<std::string> problems() const override;

    std::optional<std::string> host_name(const disc_entry& e, bool no_bbc_dir) const override;
    std::function<bool(const disc_entry&)> selection(const std::vector<std::string>& list) const override;
    std::string shown_argument(const std::string& argument) const override;
    std::string full_name(const disc_entry& e) const override;

    void list_head(std::FILE* out, const disc_directory& d) const override;
    void list_columns(std::FILE* out, const disc_entry& e) const override;
    void list_foot(std::FILE* out, int files, long bytes) const override;

    const adfs_disc& disc() const { return disc_; }

private:
    adfs_disc disc_;
    disc_fields fields_;
    std::vector<disc_directory> tree_;
    std::vector<std::string> leaves_; // each directory's own name, by its index in the tree
};

} // namespace vasket
