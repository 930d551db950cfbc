// -interss joins two single-sided images into one image whose tracks alternate
// between the sides; -splitds cuts such an image into its two sides. Both move
// whole tracks of bytes and never look at a catalogue. Each output appears
// under its name only when it is complete.
#include "INTERSPLITS.h"

#include <array>
#include <span>
#include <string>

#include "VASKET.h"
#include "host/byte_file.h"
#include "host/image_lock.h"
#include "host/console.h"
#include "host/image_side.h"
#include "host/output.h"
#include "host/replace_file.h"

namespace vasket {

namespace {
constexpr int max_tracks = 80; // per side; input bytes beyond track 79 are ignored
constexpr std::size_t name_limit = 50; // a typed name is one word of at most 50 characters, as "%50s" reads it

// Bytes per track: 10 sectors of 256 in single density, 18 in double density.
constexpr long track_size(bool dd)
{
    return (dd ? 18 : 10) * 256L;
}

// The density word, from the first argument after the option word or from the
// console. With an argument, `options` moves on by one so that the names count
// from there. `whole_word` is -interss's rule; -splitds compares only the first
// two characters.
bool density_is_double(int argc, char* argv[], int& options, bool whole_word)
{
    std::string option2;
    if (argc - options == 1) {
        option2 = ask_word("Single density (sd) or double density (dd)?", 2);
    } else {
        option2 = argv[options + 1];
        if (!whole_word)
            option2 = option2.substr(0, 2);
        ++options;
    }
    return option2 == "dd";
}

// A side being joined, with its ended mark: set by a read that finds no byte,
// cleared whenever the stream is positioned.
struct side_stream {
    byte_file file;
    bool ended = false;
};

// Ends the run with a one-line message when `output` names the same file as `input`,
// before the output is created and so truncated.
void refuse_same_file(const std::string& output, const std::string& input)
{
    if (same_file(output, input))
        fail("File %s is also an input image and is not overwritten\n", output.c_str());
}

// Opens an output, which replaces a file of its name once it is complete.
void open_output(whole_file& out, const std::string& name)
{
    if (!out)
        fail("File %s cannot be opened\n\n", name.c_str());
}

// Puts a complete output in place, or reports a write that did not reach it. An
// image it replaces is held locked until then, so that a run changing the old
// image finishes first, and one waiting for it finds the new one. The inputs are
// closed by then: a run holds no other lock while it waits for this one.
void commit_output(whole_file& out, const std::string& name)
{
    const byte_file old = open_image(name, byte_file::mode::read, image_access::change);
    if (!out.commit())
        fail("File %s cannot be written\n", name.c_str());
}

// Copies track t of `self` by the copy rule; false when both streams carry the
// ended mark, where the joined image ends. The byte at which `self` ends is
// written as a zero; after it the track is filled with zeros unless the other
// side has ended too.
bool copy_track(side_stream& self, const side_stream& other, long t, long size, byte_file& out)
{
    std::array<std::uint8_t, track_size(true)> track;
    const auto want = static_cast<std::size_t>(size);
    self.file.seek(t * size);
    const std::size_t got = self.file.read(std::span(track).first(want));
    self.ended = got < want;
    out.write(std::span<const std::uint8_t>(track).first(got));
    if (!self.ended)
        return true;
    out.put(0);
    const long rest = size - static_cast<long>(got) - 1;
    if (rest > 0 && other.ended)
        return false;
    write_zeros(out, rest);
    return true;
}
} // namespace

void interss(int argc, char* argv[], int options)
{
    // 1. The density word and the three names.
    const bool dd = density_is_double(argc, argv, options, true);
    const long size = track_size(dd);
    const std::string side0 =
        argument_or_ask(argc, argv, options, 1, "Name of the disk image for side 0?", name_limit);
    const std::string side1 =
        argument_or_ask(argc, argv, options, 2, "Name of the disk image for side 1?", name_limit);
    const std::string interleaved =
        argument_or_ask(argc, argv, options, 3, "Name of the interleaved diskimage?", name_limit);

    // 2-3. Both inputs open before the output is made; equal names share one stream.
    side_stream fp0{open_image(side0, byte_file::mode::read, image_access::read)};
    if (!fp0.file)
        fail("File %s cannot be opened\n\n", side0.c_str());
    side_stream second;
    if (side1 != side0) {
        second.file = open_image(side1, byte_file::mode::read, image_access::read);
        if (!second.file)
            fail("File %s cannot be opened\n\n", side1.c_str());
    }
    side_stream& fp1 = side1 != side0 ? second : fp0;

    // 4. The output replaces a file of its name, but never one of the inputs, and
    //    never takes a name that stands for an image.
    refuse_shadowing_name(interleaved);
    refuse_same_file(interleaved, side0);
    refuse_same_file(interleaved, side1);
    whole_file fp_inter(interleaved);
    open_output(fp_inter, interleaved);

    say("  %s + %s > %s\n\n", side0.c_str(), side1.c_str(), interleaved.c_str());

    // 6. Track by track, side 0 then side 1, until both sides have ended.
    for (long t = 0; t < max_tracks; ++t) {
        if (!copy_track(fp0, fp1, t, size, fp_inter.file()) || !copy_track(fp1, fp0, t, size, fp_inter.file()))
            break;
    }
    fp0.file.close();
    second.file.close();
    commit_output(fp_inter, interleaved);
}

void splitds(int argc, char* argv[], int options)
{
    // 1. The density word, the interleaved name and the two output names.
    const bool dd = density_is_double(argc, argv, options, false);
    const long size = track_size(dd);
    const std::string interleaved =
        argument_or_ask(argc, argv, options, 1, "Name of the interleaved diskdump?", name_limit);
    const std::string basisnaam = base_name(interleaved);
    const std::string side0 = basisnaam + ".0";
    const std::string side1 = basisnaam + ".1";

    // 2. Printed before any file is opened.
    say(" %s > %s + %s\n\n", interleaved.c_str(), side0.c_str(), side1.c_str());

    // 3-4. The input, then the two sides, which must not be the input itself.
    byte_file fp_inter = open_image(interleaved, byte_file::mode::read, image_access::read);
    if (!fp_inter)
        fail("File %s cannot be opened\n\n", interleaved.c_str());
    refuse_same_file(side0, interleaved);
    refuse_same_file(side1, interleaved);
    whole_file fp0(side0);
    open_output(fp0, side0);
    whole_file fp1(side1);
    open_output(fp1, side1);

    // 5-7. Sequentially, a track to each side in turn, until the input ends or
    // 80 track pairs are written.
    bool input_left = true;
    for (long t = 0; t < max_tracks && input_left; ++t) {
        for (whole_file* out : {&fp0, &fp1}) {
            if (input_left)
                input_left = copy_bytes(fp_inter, out->file(), size) == size;
        }
    }
    fp_inter.close();
    commit_output(fp0, side0);
    commit_output(fp1, side1);
}

} // namespace vasket
