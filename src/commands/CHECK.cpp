// -check and -json: every image named on the command line is looked at in turn,
// whatever the earlier ones gave; a .dsd without a side is both of its sides.
// Nothing is written to an image.
#include "CHECK.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dfs/check.h"
#include "dfs/mmb.h"
#include "dfs/image_json.h"
#include "fs/filing_system.h"
#include "host/byte_file.h"
#include "host/image_lock.h"
#include "host/image_side.h"
#include "host/output.h"

namespace vasket {

namespace {
// What the run has reported so far: -check's lines or -json's array.
class report {
public:
    explicit report(bool json) : json_(json) {}

    // One image's result: its lines, or its object in the array.
    void image(const image_index& image)
    {
        problems_ = problems_ || !image.problems.empty();
        if (json_) {
            say("%s%s", first_ ? "[\n" : ",\n", image_json(image).c_str());
            first_ = false;
            return;
        }
        for (const std::string& problem : image.problems)
            say("%s: %s\n", image.name.c_str(), problem.c_str());
        if (image.problems.empty())
            say("%s: sound\n", image.name.c_str());
    }

    // A line of its own, for a name that names no image.
    void refused(const std::string& name, const std::string& message)
    {
        image_index image;
        image.name = name;
        image.problems.push_back(message);
        if (json_) {
            this->image(image);
            return;
        }
        problems_ = true;
        say("%s: %s\n", name.c_str(), message.c_str());
    }

    // The damage of a table, which belongs to a whole MMB file: a line each
    // under -check; under -json its images' objects carry it.
    void table(const std::string& name, const std::vector<std::string>& problems)
    {
        problems_ = problems_ || !problems.empty();
        if (!json_)
            for (const std::string& problem : problems)
                say("%s: %s\n", name.c_str(), problem.c_str());
    }

    // A line of -check that is no problem; -json has no object for it.
    void note(const std::string& name, const std::string& text)
    {
        if (!json_)
            say("%s: %s\n", name.c_str(), text.c_str());
    }

    bool json() const { return json_; }

    // The end of the array (an empty one when no image was found); the exit status.
    int finish()
    {
        if (json_)
            say(first_ ? "[]\n" : "\n]\n");
        return problems_ ? 1 : 0;
    }

private:
    bool json_;
    bool first_ = true;
    bool problems_ = false;
};

// An image whose reading failed half way: a problem of its own, in place of
// whatever its bytes so far would have given.
void unreadable(image_index label, report& r)
{
    label.problems.assign(1, "cannot be read");
    label.disc = nullptr;
    label.crcs.clear();
    r.image(label);
}

// One image: a single-sided image, a side of a double-sided one, an image
// inside a container or an ADFS disc, read by the filing system its name
// gives. `label` names it; its problems and index are filled in here. An
// image of an MMB file comes with its table and number, and a table title that
// differs from its catalogue's is a problem.
void examine(const image_name& name, image_side& side, image_index label, report& r,
             const mmb_table* table = nullptr)
try {
    const std::unique_ptr<filing_system> disc = open_filing_system(name, side);
    label.problems = disc->problems();
    if (table != nullptr && disc->readable())
        if (const std::string differs = mmb_title_problem(*table, label.number, disc->fields().title);
            !differs.empty())
            label.problems.push_back(differs);
    disc_index index;
    if (r.json() && disc->readable()) {
        index.fields = disc->fields();
        index.files = disc->files();
        label.disc = &index;
        label.crcs = disc->file_crcs();
    }
    r.image(label);
} catch (const read_failure&) {
    unreadable(std::move(label), r);
}

// The images of an MMB file: every formatted one, or the one named. An image
// that cannot be used is a problem of its own; a file that holds no table is one.
// The file named alone has the damage of its table checked too, first.
void examine_container(byte_file& file, const image_name& name, const std::string& argument, report& r)
{
    const mmb_table table = read_mmb_table(file);
    const mmb_shape& shape = table.shape;
    const std::vector<std::string> damage = name.selector < 0 ? mmb_table_problems(table) : std::vector<std::string>{};
    const auto slot_label = [&](int n) {
        image_index label;
        label.name = n < 0 ? argument : name.shown(n);
        label.file = name.file;
        label.number = n;
        if (n >= 0 && n < shape.images)
            label.table = table_index{mmb_status_name(table.entry(n).status), table.stored_title(n), table.drives, damage};
        return label;
    };
    const auto refused = [&](int n, const std::string& why) {
        image_index label = slot_label(n);
        std::string line = why;
        if (line.ends_with('\n'))
            line.pop_back();
        label.problems.push_back(line);
        r.image(label);
    };
    if (shape.images == 0) {
        refused(-1, mmb_refusal(name.file, 0, mmb_image_of(shape, 0, {})));
        return;
    }
    r.table(argument, damage);
    const int first = name.selector < 0 ? 0 : name.selector;
    const int last = name.selector < 0 ? shape.images - 1 : name.selector;
    int examined = 0;
    for (int n = first; n <= last; ++n) {
        const mmb_image image = mmb_image_of(shape, n, n < shape.images ? table.entry(n) : mmb_entry{});
        if (image.state != mmb_image::why::usable) {
            if (name.selector >= 0)
                refused(n, mmb_refusal(name.file, name.number, image));
            continue;
        }
        image_side side(file, image.layout);
        examine(name, side, slot_label(n), r, &table);
        ++examined;
    }
    // An MMB file without a formatted image has nothing to check, and says so;
    // under -json the damage of its table then has an object of its own, the
    // file's, since no image's object carries it.
    if (examined == 0 && name.selector < 0) {
        if (r.json() && !damage.empty()) {
            image_index label = slot_label(-1);
            label.problems = damage;
            r.image(label);
        }
        r.note(argument, "holds no formatted image");
    }
}

void examine_file(byte_file& file, const image_name& name, const std::string& argument, report& r);

// The label of a name as a whole, for a problem of the name itself; `file`
// is the host file it names.
image_index label_of(const std::string& argument, const image_name& name, const std::string& file)
{
    image_index label;
    label.name = argument;
    label.file = file;
    if (name.k == image_name::kind::double_sided)
        label.side = name.selector;
    else if (name.k == image_name::kind::container)
        label.number = name.selector;
    return label;
}

// One name from the command line: an image, both sides of a .dsd or one of them.
void examine_name(const std::string& argument, report& r)
{
    // A name that cannot be looked at, or an MMB table that cannot be read, is
    // a problem of the name; the images are caught one by one.
    image_name name;
    name.file = argument;
    // A file that does not exist cannot be opened, whatever selector follows it.
    const auto unopened = [&](const std::string& file) {
        image_index label = label_of(argument, name, file);
        label.problems.push_back("cannot be opened");
        r.image(label);
    };
    try {
        std::string refusal;
        name = parse_image_name(argument, refusal);
        if (!name.missing.empty()) {
            unopened(name.missing);
            return;
        }
        if (name.file.empty() && !refusal.empty()) {
            if (refusal.ends_with('\n'))
                refusal.pop_back();
            r.refused(argument, refusal);
            return;
        }
        byte_file file = open_image(name.file, byte_file::mode::read, image_access::read);
        if (!file) {
            unopened(name.file);
            return;
        }
        examine_file(file, name, argument, r);
    } catch (const read_failure&) {
        unreadable(label_of(argument, name, name.file), r);
    }
}

void examine_file(byte_file& file, const image_name& name, const std::string& argument, report& r)
{
    switch (name.k) {
    case image_name::kind::single_sided:
    case image_name::kind::adfs: {
        image_side side(file, chosen_side(name));
        image_index label;
        label.name = name.file;
        label.file = name.file;
        examine(name, side, label, r);
        break;
    }
    case image_name::kind::double_sided:
        for (int s = 0; s < 2; ++s) {
            if (name.selector >= 0 && name.selector != s)
                continue;
            image_side side(file, double_sided_layout(s));
            image_index label;
            label.name = name.shown(s);
            label.file = name.file;
            label.side = s;
            examine(name, side, label, r);
        }
        break;
    case image_name::kind::container: examine_container(file, name, argument, r); break;
    }
}

int examine_all(int argc, char* argv[], int options, bool json)
{
    if (argc - options < 2)
        fail("No image list given\n");
    report r(json);
    for (int k = options + 1; k < argc; ++k)
        examine_name(argv[k], r);
    return r.finish();
}
} // namespace

side_catalogue read_side_catalogue(image_side& side)
{
    side_catalogue c;
    const std::size_t got = side.read_at(0, c.bytes);
    const long size = side.size();
    c.side_bytes = size < 0 ? static_cast<long>(got) : size;
    c.held = std::min(got, static_cast<std::size_t>(c.side_bytes));
    c.problems = catalogue_problems(c.catalogue(), c.side_bytes, side.layout().most_sectors());
    return c;
}

int check_images(int argc, char* argv[], int options)
{
    return examine_all(argc, argv, options, false);
}

int json_images(int argc, char* argv[], int options)
{
    return examine_all(argc, argv, options, true);
}

} // namespace vasket
