// BBC BASIC programs over any bytes: the line walker, LIST's text and the text
// of -bas2txt, which must read back as the very bytes of every line; the same
// bytes as a program text read by -txt2bas; and the five commands on them.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "basic/program.h"
#include "harness.h"

namespace {

namespace basic = vasket::basic;

// A single-sided image whose one file $.P holds `bytes`: the catalogue typed from
// its layout (name at 8, count byte 261, sectors 262-263, the entry's fields at 264).
std::string image_holding(const std::string& bytes)
{
    std::string image(512, '\0');
    image.replace(8, 8, "P      $");
    image[261] = 8;
    image[262] = 0x03; // 800 sectors
    image[263] = 0x20;
    image[268] = static_cast<char>(bytes.size() & 0xFF);
    image[269] = static_cast<char>((bytes.size() >> 8) & 0xFF);
    image[270] = static_cast<char>(((bytes.size() >> 16) & 3) << 4);
    image[271] = 2;
    return image + bytes;
}

void check_program(const std::uint8_t* data, std::size_t size)
{
    const auto lines = basic::read_program({data, size});
    if (!lines)
        return;
    // The walker's lines are the program's bytes up to its end mark.
    const std::vector<std::uint8_t> again = basic::write_program(*lines);
    if (again.size() > size || !std::equal(again.begin(), again.end(), data))
        __builtin_trap();

    // Each line's text is printable ASCII and reads back as its bytes; the whole
    // text reads back as the program typed in line by line.
    std::string text;
    std::map<int, std::vector<std::uint8_t>> typed_in;
    for (const basic::program_line& line : *lines) {
        (void)basic::listed_line(line);
        const std::string t = basic::text_line(line);
        if (std::ranges::any_of(t, [](char c) { return c < 0x20 || c > 0x7E; }))
            __builtin_trap();
        const basic::typed_line typed = basic::read_typed_line(t);
        if (typed.line.number != line.number || typed.line.content != line.content)
            __builtin_trap();
        text += t + "\n";
        if (line.content.empty())
            typed_in.erase(line.number);
        else
            typed_in[line.number] = line.content;
    }
    const basic::program_text back = basic::read_program_text(text);
    if (back.why != basic::typed_line::fault::none || back.lines.size() != typed_in.size())
        __builtin_trap();
    std::size_t n = 0;
    for (const auto& [number, content] : typed_in) {
        if (back.lines[n].number != number || back.lines[n].content != content)
            __builtin_trap();
        ++n;
    }
}

void check_text(const std::uint8_t* data, std::size_t size)
{
    const basic::program_text program =
        basic::read_program_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (program.why != basic::typed_line::fault::none)
        return;
    const std::vector<std::uint8_t> bytes = basic::write_program(program.lines);
    const auto lines = basic::read_program(bytes);
    if (!lines || *lines != program.lines)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check_program(data, size);
    check_text(data, size);

    const std::string bytes(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 200000));
    const std::string image = image_holding(bytes);
    for (const char* word : {"-list", "-type", "-dump"})
        run_on_files({word, "p.ssd", "P", "#.*"}, {{"p.ssd", image}});
    run_on_files({"-bas2txt", "P"}, {{"P", bytes}});
    run_on_files({"-txt2bas", "P.bas"}, {{"P.bas", bytes}, {"P.inf", bytes}});
    return 0;
}
