/*
 * Writes the JSON object of one image by joining text, with image_json as the entry point and
 * file_json called for each file. Names, titles and messages pass through json_string, which keeps
 * the result ASCII. What is unknown appears as null, but the table keys, "free_sectors" and
 * "access" are left out when there is nothing to say.
 */
#include "dfs/image_json.h"

#include "host/output.h"

namespace vasket {

namespace {
std::string number_or_null(int value)
{
    return value < 0 ? "null" : std::to_string(value);
}

// The temporary strings behind the c_str() calls live until formatted returns, so they must stay
// inside this one expression. The quotes of the CRC belong to its own format, which lets a missing
// one appear as a bare null.
std::string file_json(const disc_entry& e, const std::optional<std::uint16_t>& crc)
{
    // The name with every byte the disc stores; addresses as the listing shows
    // them; the CRC as four hexadecimal digits; the access letters where the
    // filing system has them.
    return formatted("{\"name\": %s, \"load\": \"%lX\", \"exec\": \"%lX\", \"length\": %lu, \"start_sector\": %ld, "
                     "\"locked\": %s, %s\"crc\": %s}",
                     json_string(e.whole_name.empty() ? e.name : e.whole_name).c_str(),
                     static_cast<unsigned long>(e.loadaddress),
                     static_cast<unsigned long>(e.execaddress), static_cast<unsigned long>(e.length), e.startsector,
                     e.locked ? "true" : "false",
                     !e.access ? "" : ("\"access\": " + json_string(*e.access) + ", ").c_str(),
                     crc ? formatted("\"%04X\"", unsigned{*crc}).c_str() : "null");
}
// ["a", "b"]
std::string json_strings(const std::vector<std::string>& texts)
{
    std::string text = "[";
    for (std::size_t n = 0; n < texts.size(); ++n)
        text += (n == 0 ? "" : ", ") + json_string(texts[n]);
    return text + "]";
}
} // namespace

std::string json_string(std::string_view bytes)
{
    std::string text = "\"";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Has to precede the printable test, which would let both characters through unescaped.
        if (c == '"' || c == '\\')
            text += {'\\', ch};
        else if (c >= 0x20 && c <= 0x7E)
            text.push_back(ch);
        else
            text += formatted("\\u%04X", unsigned{c});
    }
    return text + "\"";
}

std::string image_json(const image_index& image)
{
    // Null when the disc could not be read: title, boot option and sectors are then null and
    // "files" is an empty array.
    const disc_index* c = image.disc;
    std::string text = "{\"name\": " + json_string(image.name);
    text += ", \"file\": " + (image.file ? json_string(*image.file) : std::string("null"));
    text += ", \"side\": " + number_or_null(image.side);
    text += ", \"number\": " + number_or_null(image.number);
    if (const auto& t = image.table) {
        text += ", \"status\": " + json_string(t->status) + ", \"table_title\": " + json_string(t->title);
        text += formatted(", \"drives\": [%d, %d, %d, %d]", t->drives[0], t->drives[1], t->drives[2], t->drives[3]);
        text += ", \"table_problems\": " + json_strings(t->problems);
    }
    text += ", \"title\": " + (c ? json_string(c->fields.title) : std::string("null"));
    text += ", \"boot_option\": " + (c ? std::to_string(c->fields.bootoption) : std::string("null"));
    text += ", \"sectors\": " + (c ? std::to_string(c->fields.sectors) : std::string("null"));
    // A negative count means there is none to show, and the key is dropped.
    if (c && c->fields.free_sectors >= 0)
        text += ", \"free_sectors\": " + std::to_string(c->fields.free_sectors);

    text += ",\n \"files\": [";
    const std::size_t files = c ? c->files.size() : 0;
    for (std::size_t n = 0; n < files; ++n) {
        text += n == 0 ? "\n  " : ",\n  ";
        // crcs may be shorter than the list of files; a file past its end gets null.
        text += file_json(c->files[n], n < image.crcs.size() ? image.crcs[n] : std::nullopt);
    }
    text += files > 0 ? "\n ]" : "]";

    return text + ",\n \"problems\": " + json_strings(image.problems) + "}";
}

} // namespace vasket
