// CATALOGUE_EDIT: "-title", "-opt", "-lock", "-unlock" and "-ren" change the
// title, the boot option, the locked flags and the names of one side of an image.
// Each reads the two catalogue sectors in one piece, changes them in memory and
// writes them back in one piece; nothing else on the image moves.
#include "CATALOGUE_EDIT.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "dfs/catalogue.h"
#include "dfs/catalogue_edits.h"
#include "dfs/image_sides.h"
#include "dfs/mmb.h"
#include "dfs/dfs_names.h"
#include "host/byte_file.h"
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
        image_ = byte_file(name.file, byte_file::mode::read_write);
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

    // Writes the catalogue back in one piece, when it changed. The table of an
    // MMB file keeps the title of each of its images in step.
    void commit()
    {
        if (cat != before_ && write_catalogue(*side_, cat) && container_image_ >= 0)
            keep_mmb_title(image_, container_image_, decode_header(cat).bbcdisk_naam);
        if (!side_->flush() || !image_.close())
            fail("File %s cannot be written\n", file_.c_str());
        before_ = cat;
    }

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
    const std::string disk = image_argument(argc, argv, options);
    const std::vector<std::string> args = arguments_after_image(argc, argv, options);
    if (args.size() != 1)
        end_with_usage();
    const std::string& title = args[0];
    // Cut short, the title would not be what -c then shows.
    if (title.size() > 12)
        fail("Title %s is longer than 12 characters\n", title.c_str());

    catalogue_edit edit(disk);
    put_title(edit.cat, title);
    edit.commit();
}

void set_boot_option(int argc, char* argv[], int options)
{
    const std::string disk = image_argument(argc, argv, options);
    const std::vector<std::string> args = arguments_after_image(argc, argv, options);
    if (args.size() != 1)
        end_with_usage();
    const std::string& n = args[0];
    if (n.size() != 1 || n[0] < '0' || n[0] > '3')
        fail("Boot option %s is not 0, 1, 2 or 3\n", n.c_str());

    catalogue_edit edit(disk);
    put_boot_option(edit.cat, n[0] - '0');
    edit.commit();
}

void set_locked_flags(int argc, char* argv[], int options, bool locked)
{
    const std::string disk = image_argument(argc, argv, options);
    std::vector<std::string> args = arguments_after_image(argc, argv, options);
    if (args.empty())
        end_with_usage();

    catalogue_edit edit(disk);
    const std::vector<std::string> names = catalogue_names(edit.cat);
    const name_selection selection(std::move(args), names);
    for (int n = 0; n < static_cast<int>(names.size()); ++n) {
        if (!selection.selects(names[n]))
            continue;
        put_locked(edit.cat, n, locked);
        say(locked ? "File %s locked\n" : "File %s unlocked\n", names[n].c_str());
    }
    // Every name of the list that names no file is reported (a name given twice
    // names its file both times), and the rest of the list still done.
    bool all_found = true;
    for (std::size_t i = 0; i < selection.size(); ++i) {
        if (std::ranges::none_of(names, [&](const std::string& name) { return selection.names(i, name); })) {
            say("No file %s on the diskimage\n", selection.shown(i).c_str());
            all_found = false;
        }
    }
    edit.commit();
    if (!all_found)
        end_run(1);
}

void rename_on_image(int argc, char* argv[], int options)
{
    const std::string disk = image_argument(argc, argv, options);
    const std::vector<std::string> args = arguments_after_image(argc, argv, options);
    if (args.size() != 2)
        end_with_usage();
    const dfs_name_parts to = split_dfs_name(args[1]);
    const std::string new_name = std::string(1, to.directory) + "." + to.name;
    if (const char* fault = dfs_name_fault(to))
        fail("Name %s is not a DFS name: %s\n", new_name.c_str(), fault);

    catalogue_edit edit(disk);
    // OLD by the exact rule of a -d name: no pattern.
    const std::vector<std::string> names = catalogue_names(edit.cat);
    int slot = 0;
    while (slot < static_cast<int>(names.size()) && !dfs_name_matches(args[0], names[slot]))
        ++slot;
    if (slot == static_cast<int>(names.size()))
        fail("No file %s on the diskimage\n", dfs_test_name(args[0]).c_str());
    if (slot_locked(edit.cat, slot))
        fail("File %s is locked\n", names[slot].c_str());
    // Two names that the BBC's DFS cannot tell apart would hide one of the files;
    // the file's own name in another letter case is no other file.
    const int taken = slot_named_without_case(edit.cat, new_name, slot);
    if (taken >= 0)
        fail("Name %s is taken by %s on the diskimage\n", new_name.c_str(), names[taken].c_str());

    put_name(edit.cat, slot, to.directory, to.name);
    say("File %s renamed to %s\n", names[slot].c_str(), new_name.c_str());
    edit.commit();
}

} // namespace vasket
