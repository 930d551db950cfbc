// CATALOGUE_EDIT: "-title", "-opt", "-lock", "-unlock" and "-ren" change the
// title, the boot option, the locked flags and the names of one side of an image.
// Each reads the two catalogue sectors in one piece, changes them in memory and
// writes them back in one piece; nothing else on the image moves.
#include "CATALOGUE_EDIT.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ADFS_EDIT.h"
#include "dfs/catalogue.h"
#include "dfs/catalogue_edits.h"
#include "dfs/image_sides.h"
#include "dfs/mmb.h"
#include "dfs/dfs_names.h"
#include "host/byte_file.h"
#include "host/image_lock.h"
#include "host/console.h"
#include "host/image_side.h"
#include "host/output.h"

namespace vasket {

namespace {

// The image name after the option word, asked for when the command line has none.
std::string image_argument(int argc, char* argv[], int options)
{
    return argument_or_ask(argc, argv, options, 1, "Name of the bbc disk image?", 50);
}

// The arguments after the image name.
std::vector<std::string> arguments_after_image(int argc, char* argv[], int options)
{
    std::vector<std::string> list;
    for (int i = options + 2; i < argc; ++i)
        list.emplace_back(argv[i]);
    return list;
}

// The image, when its name makes it an ADFS disc, which its own commands change.
std::optional<image_name> adfs_named(const std::string& disk)
{
    std::string refusal;
    image_name name = parse_image_name(disk, refusal);
    if (name.file.empty() || name.k != image_name::kind::adfs)
        return std::nullopt;
    return name;
}

// The catalogue of one image side, held in memory while a command changes it.
class catalogue_edit {
public:
    // Opens the side for update and reads its catalogue, or ends the run with the
    // message of the test that failed.
    explicit catalogue_edit(const std::string& disk)
    {
        std::string refusal;
        const image_name name = parse_image_name(disk, refusal);
        if (!refusal.empty())
            fail("%s", refusal.c_str());
        file_ = name.file;
        image_ = open_image(name.file, byte_file::mode::read_write, image_access::change);
        if (!image_)
            fail("File %s cannot be opened\n\n", name.file.c_str());
        side_.emplace(image_, side_of(name, image_, side_use::change));
        if (inside_container(name))
            container_image_ = name.selector;
        if (side_->size() < dfs::catalogue_bytes)
            fail("nothing on the diskimage\n\n");
        cat = read_catalogue(*side_);
        if (decode_header(cat).files % 8 != 0)
            fail("bad diskimage (fileno byte)\n");
        before_ = cat;
    }
    catalogue_edit(const catalogue_edit&) = delete;
    catalogue_edit& operator=(const catalogue_edit&) = delete;

    // Writes the catalogue back in one piece, when it changed; false when a write
    // failed. The table of an MMB file keeps the title of each of its images in
    // step: after a change of the catalogue, or always with `title_in_step`. That
    // is a second write, after the catalogue's.
    bool commit(bool title_in_step = false)
    {
        const bool changed = cat != before_;
        const bool written = !changed || write_catalogue(*side_, cat);
        if (written && container_image_ >= 0 && (changed || title_in_step))
            keep_mmb_title(image_, container_image_, decode_header(cat).bbcdisk_naam);
        before_ = cat;
        return side_->flush() && image_.close();
    }

    [[noreturn]] void write_failed() const { fail("File %s cannot be written\n", file_.c_str()); }

    catalogue_block cat{};

private:
    std::string file_;
    byte_file image_;
    std::optional<image_side> side_;
    catalogue_block before_{};
    int container_image_ = -1; // the image's number in an MMB file
};

} // namespace

void set_title(int argc, char* argv[], int options)
{
    require_arguments(argc, options, 2);
    const std::string disk = image_argument(argc, argv, options);
    const std::vector<std::string> args = arguments_after_image(argc, argv, options);
    if (args.size() != 1)
        end_with_usage();
    const std::string& title = args[0];
    // Only what the BBC shows as one character each: printable ASCII. A line
    // end would break the listing, and a byte of UTF-8 is no character.
    const auto odd = std::ranges::find_if(title, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u > 0x7E;
    });
    if (odd != title.end())
        fail("Title holds byte %02X: a title takes printable ASCII only (blank to ~)\n",
             static_cast<unsigned>(static_cast<unsigned char>(*odd)));
    if (const auto adfs = adfs_named(disk)) {
        adfs_title(*adfs, title);
        return;
    }
    // Cut short, the title would not be what -c then shows.
    if (title.size() > 12)
        fail("Title %s is longer than 12 characters\n", title.c_str());

    catalogue_edit edit(disk);
    put_title(edit.cat, title);
    if (!edit.commit(true))
        edit.write_failed();
}

void set_boot_option(int argc, char* argv[], int options)
{
    require_arguments(argc, options, 2);
    const std::string disk = image_argument(argc, argv, options);
    const std::vector<std::string> args = arguments_after_image(argc, argv, options);
    if (args.size() != 1)
        end_with_usage();
    const std::string& n = args[0];
    if (n.size() != 1 || n[0] < '0' || n[0] > '3')
        fail("Boot option %s is not 0, 1, 2 or 3\n", n.c_str());
    if (const auto adfs = adfs_named(disk)) {
        adfs_boot_option(*adfs, n[0] - '0');
        return;
    }

    catalogue_edit edit(disk);
    put_boot_option(edit.cat, n[0] - '0');
    if (!edit.commit())
        edit.write_failed();
}

void set_locked_flags(int argc, char* argv[], int options, bool locked)
{
    require_arguments(argc, options, 2);
    const std::string disk = image_argument(argc, argv, options);
    std::vector<std::string> args = arguments_after_image(argc, argv, options);
    if (const auto adfs = adfs_named(disk)) {
        adfs_lock(*adfs, args, locked);
        return;
    }

    catalogue_edit edit(disk);
    const std::vector<std::string> names = catalogue_names(edit.cat);
    const name_selection selection(std::move(args), names, name_rule::dfs);
    std::vector<std::string> changed;
    for (int n = 0; n < static_cast<int>(names.size()); ++n) {
        if (!selection.selects(names[n]))
            continue;
        put_locked(edit.cat, n, locked);
        changed.push_back(names[n]);
    }
    // Every name of the list that names no file is reported (a name given twice
    // names its file both times), and the rest of the list still done.
    const auto report_missing = [&] {
        bool all_found = true;
        for (std::size_t i = 0; i < selection.size(); ++i) {
            const std::string shown = selection.shown(i);
            if (selection.too_long(i))
                say("Name %s is not a DFS name: %s\n", shown.c_str(), dfs_name_fault(split_dfs_name(shown)));
            else if (std::ranges::none_of(names, [&](const std::string& name) { return selection.names(i, name); }))
                say("No file %s on the diskimage\n", shown.c_str());
            else
                continue;
            all_found = false;
        }
        return all_found;
    };
    // What was done is told once it is on the image.
    if (!edit.commit()) {
        report_missing();
        edit.write_failed();
    }
    for (const std::string& name : changed)
        say(locked ? "File %s locked\n" : "File %s unlocked\n", name.c_str());
    if (!report_missing())
        end_run(1);
}

void rename_on_image(int argc, char* argv[], int options)
{
    require_arguments(argc, options, 3);
    const std::string disk = image_argument(argc, argv, options);
    const std::vector<std::string> args = arguments_after_image(argc, argv, options);
    if (args.size() != 2)
        end_with_usage();
    if (const auto adfs = adfs_named(disk)) {
        adfs_rename(*adfs, args[0], args[1]);
        return;
    }
    // OLD is found as the BBC's DFS finds it: never a pattern, never cut short to
    // the name of another file.
    const dfs_name_parts from = split_dfs_name(args[0]);
    const std::string old_name = from.whole();
    if (from.name.size() > 7)
        fail("Name %s is not a DFS name: %s\n", old_name.c_str(), dfs_name_fault(from));
    const dfs_name_parts to = split_dfs_name(args[1]);
    const std::string new_name = to.whole();
    if (const char* fault = dfs_name_fault(to))
        fail("Name %s is not a DFS name: %s\n", new_name.c_str(), fault);

    catalogue_edit edit(disk);
    const std::vector<std::string> names = catalogue_names(edit.cat);
    const int slot = dfs_find_name(args[0], names);
    if (slot < 0)
        fail("No file %s on the diskimage\n", old_name.c_str());
    if (slot_locked(edit.cat, slot))
        fail("File %s is locked\n", names[slot].c_str());
    // Two names that the BBC's DFS cannot tell apart would hide one of the files;
    // the file's own name in another letter case is no other file.
    const int taken = slot_named_without_case(edit.cat, new_name, slot);
    if (taken >= 0)
        fail("Name %s is taken by %s on the diskimage\n", new_name.c_str(), names[taken].c_str());

    put_name(edit.cat, slot, to.directory, to.name);
    if (!edit.commit())
        edit.write_failed();
    say("File %s renamed to %s\n", names[slot].c_str(), new_name.c_str());
}

} // namespace vasket
