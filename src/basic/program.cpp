/*
 * Converts BBC BASIC programs between stored bytes, numbered lines with tokenised content, and
 * text. read_program and write_program handle the bytes; read_program_text splits text into lines,
 * takes each number and hands what follows it to the tokeniser, which carries two flags along the
 * line. In the other direction for_each_piece cuts content into pieces, for listed_line to show as
 * LIST does and for text_line to write as text that can be read again. text_line checks its result
 * with the tokeniser, so a change to the tokeniser also changes what text_line writes.
 */
#include "basic/program.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "basic/keywords.h"

namespace vasket::basic {

namespace {

// The searched rows beginning with each capital letter, in table order: the
// search for a keyword at a letter tries only these.
struct letter_rows {
    std::array<std::uint8_t, 16> rows{};
    std::size_t count = 0;
};
// Built at compile time, so a letter with more than 16 searched rows stops the build instead of
// writing past the array; E has the most, 12.
constexpr std::array<letter_rows, 26> rows_of_letter = [] {
    std::array<letter_rows, 26> letters{};
    for (std::size_t n = 0; n < searched_keywords; ++n) {
        letter_rows& l = letters[static_cast<std::size_t>(keywords[n].word[0] - 'A')];
        l.rows[l.count++] = static_cast<std::uint8_t>(n);
    }
    return letters;
}();

constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool is_capital(char c)
{
    return c >= 'A' && c <= 'Z';
}

// A character that may continue a variable name.
constexpr bool is_name_char(char c)
{
    return is_digit(c) || is_capital(c) || (c >= 'a' && c <= 'z') || c == '_' || c == '`';
}

// The digits that BASIC reads as hexadecimal after "&": capitals only.
constexpr bool is_hex_digit(char c)
{
    return is_digit(c) || (c >= 'A' && c <= 'F');
}

// Takes small letters too, unlike is_hex_digit, because it reads the \xHH escapes and not BASIC's
// own numbers.
int hex_value(char c)
{
    if (is_digit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

struct keyword_match {
    const keyword* k = nullptr;
    std::size_t length = 0; // characters of the text taken, the "." of an abbreviation included
};

// The first searched row that the text at `at` spells, or abbreviates with "."
// after at least one of its letters.
keyword_match find_keyword(std::string_view text, std::size_t at)
{
    // text[at] must be a capital letter, or the index falls outside the 26 lists.
    const letter_rows& candidates = rows_of_letter[static_cast<std::size_t>(text[at] - 'A')];
    for (std::size_t c = 0; c < candidates.count; ++c) {
        const keyword& k = keywords[candidates.rows[c]];
        std::size_t j = 1;
        while (j < k.word.size() && at + j < text.size() && text[at + j] == k.word[j])
            ++j;
        if (j == k.word.size())
            return {&k, j};
        // Table order settles an abbreviation: "GE." passes GOTO, then matches two letters of GET$
        // and returns it with length 3. "END" stops in ENDPROC after three letters without a full
        // stop, and the search goes on to its own row.
        if (at + j < text.size() && text[at + j] == '.')
            return {&k, j + 1};
    }
    return {};
}

// Reads the text after a line's number, from its start, into its tokens.
class tokeniser {
public:
    explicit tokeniser(std::string_view text) : text_(text) { out_.reserve(text.size()); }

    // Each branch consumes at least one character, which ends the loop. Call it once per object,
    // since the output is moved out.
    std::vector<std::uint8_t> run()
    {
        while (at_ < text_.size()) {
            // Escapes are tried first so that their byte has no meaning for the tokeniser: \x3A
            // gives a colon that does not start a statement.
            if (take_escape()) {
                start_ = false;
                numbers_ = false;
                continue;
            }
            const char c = text_[at_];
            if (c == ' ') {
                // A space leaves both flags alone, so the number in "GOTO 100" is coded and a *
                // command may be indented.
                copy();
            } else if (c == '"') {
                string();
                start_ = false;
            } else if (c == ':') {
                copy();
                start_ = true;
                numbers_ = false;
            } else if (c == ',') {
                // numbers_ is left as it is, so in "ON X GOTO 10,20" the 20 is coded as well.
                copy();
                start_ = false;
            } else if (c == '&') {
                copy();
                // Taken here so that the letters of &DEF do not become the token for DEF.
                while (at_ < text_.size() && is_hex_digit(text_[at_]))
                    copy();
                start_ = false;
            } else if (c == '*' && start_) {
                rest();
            } else if (is_digit(c) && numbers_) {
                number();
            } else if (is_digit(c)) {
                copy(); // a number, never the start of a name: 1TO9 is 1, TO, 9
                start_ = false;
            } else if (is_capital(c)) {
                word();
            } else if (is_name_char(c)) {
                name();
            } else {
                copy();
                start_ = false;
                numbers_ = false;
            }
        }
        return std::move(out_);
    }

private:
    void copy() { out_.push_back(static_cast<std::uint8_t>(text_[at_++])); }

    bool take_escape()
    {
        std::uint8_t byte = 0;
        if (!escape_at(text_, at_, byte))
            return false;
        out_.push_back(byte);
        at_ += 4;
        return true;
    }

    // Up to and including the closing quote, or the line's end.
    void string()
    {
        // The opening quote goes first, or the loop would take it for the closing one. An escaped
        // \x22 inside the string does not close it.
        copy();
        while (at_ < text_.size()) {
            if (take_escape())
                continue;
            const bool closing = text_[at_] == '"';
            copy();
            if (closing)
                return;
        }
    }

    // The rest of the line as typed: REM, DATA, a * command.
    void rest()
    {
        while (at_ < text_.size())
            if (!take_escape())
                copy();
    }

    void name()
    {
        // Takes the whole run of name characters, so a keyword inside a name, as in aPRINT, stays
        // letters.
        while (at_ < text_.size() && is_name_char(text_[at_]))
            copy();
        start_ = false;
        numbers_ = false;
    }

    // A number where line-number coding is on: coded when it is a line number,
    // else kept as digits, and coding ends.
    void number()
    {
        std::size_t end = at_;
        long value = 0;
        while (end < text_.size() && is_digit(text_[end])) {
            // Held at one past the limit, so a long row of digits cannot overflow and still counts
            // as too big.
            value = std::min(value * 10 + (text_[end] - '0'), long{max_line_number} + 1);
            ++end;
        }
        start_ = false;
        if (value > max_line_number) {
            while (at_ < end)
                copy();
            numbers_ = false;
            return;
        }
        // numbers_ stays on, ready for the next number of a list. The spelling is lost: "GOTO
        // 0010" gives the same bytes as "GOTO 10".
        const std::array<std::uint8_t, 3> coded = encode_line_number(static_cast<int>(value));
        out_.push_back(coded_number);
        out_.insert(out_.end(), coded.begin(), coded.end());
        at_ = end;
    }

    void word()
    {
        const keyword_match m = find_keyword(text_, at_);
        const std::size_t after = at_ + m.length;
        // TIMER matches TIME, which is conditional, and the R after it makes the whole word a
        // name. TO has no such flag, so TOTAL becomes the token for TO and the letters TAL.
        if (m.k == nullptr ||
            ((m.k->flags & flag::conditional) != 0 && after < text_.size() && is_name_char(text_[after]))) {
            name();
            return;
        }
        const unsigned flags = m.k->flags;
        // Uses start_ before the flags below change it: PAGE at the start of a statement gives
        // 0x90 + 0x40 = 0xD0, but after PRINT it stays 0x90.
        const bool pseudo_at_start = (flags & flag::pseudo) != 0 && start_;
        out_.push_back(static_cast<std::uint8_t>(m.k->token + (pseudo_at_start ? 0x40 : 0)));
        at_ = after;
        if ((flags & flag::rest) != 0) {
            rest();
            return;
        }
        // The order of these tests matters: middle and start turn coding off, and line_number,
        // tested after them, turns it on again for GOTO or THEN. A keyword with none of these
        // flags, such as AND, leaves both states unchanged.
        if ((flags & flag::middle) != 0) {
            start_ = false;
            numbers_ = false;
        }
        if ((flags & flag::start) != 0) {
            start_ = true;
            numbers_ = false;
        }
        if ((flags & flag::line_number) != 0)
            numbers_ = true;
        // Copied at once, so that PROCPRINT does not gain a PRINT token.
        if ((flags & flag::fn_proc) != 0 && at_ < text_.size() && is_name_char(text_[at_]))
            name();
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::vector<std::uint8_t> out_;
    bool start_ = true;   // at the start of a statement
    bool numbers_ = true; // line-number coding on
};

// A piece of a line's content as LIST shows it: one byte, a keyword's token,
// or a coded line number and its three bytes.
struct piece {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string_view word; // what LIST prints for it, unless a coded line number
    int number = -1;       // a coded line number, printed in decimal
    bool plain = true;     // LIST's text is printable ASCII that can stand for it
};

// Hands each piece of `content` to `take`, in order.
template <class F>
void for_each_piece(const std::vector<std::uint8_t>& content, F&& take)
{
    // Between quotes a byte of 0x80 or more is a character, not a token. Without a closing quote
    // this lasts to the line's end, as it does in the tokeniser.
    bool quoted = false;
    for (std::size_t i = 0; i < content.size();) {
        piece p;
        p.begin = i;
        const std::uint8_t b = content[i];
        if (quoted || b < 0x80) {
            // This view points into `content`, so a piece may be kept only while that vector lives
            // unchanged.
            p.word = std::string_view(reinterpret_cast<const char*>(content.data()) + i, 1);
            p.plain = b >= 0x20 && b < 0x7F;
            if (b == '"')
                quoted = !quoted;
            ++i;
        } else if (b == coded_number && i + 4 <= content.size()) {
            p.number = decode_line_number(content[i + 1], content[i + 2], content[i + 3]);
            // Only the coding the tokeniser makes of that number can come back.
            const std::array<std::uint8_t, 3> coded = encode_line_number(p.number);
            // Decoding ignores the top two bits of the last two bytes, so several triples give the
            // same number, but encoding makes just one of them.
            p.plain = p.number <= max_line_number && std::equal(coded.begin(), coded.end(), content.begin() + i + 1);
            i += 4;
        } else {
            // A line-number marker with fewer than three bytes after it also lands here; it has no
            // word, so it is not plain.
            p.word = keyword_of(b);
            p.plain = !p.word.empty();
            ++i;
        }
        p.end = i;
        take(p);
    }
}

void append_listed(std::string& text, const piece& p)
{
    if (p.number < 0) {
        text += p.word;
        return;
    }
    // Room enough: a decoded number is at most 65535, and to_chars adds no terminator.
    char digits[8];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, p.number).ptr);
}

void append_escape(std::string& text, std::uint8_t byte)
{
    constexpr char digits[] = "0123456789ABCDEF";
    text += "\\x";
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
}

std::string number_field(int number)
{
    // Pads to five places, so 10 gets three spaces before it. text_line cuts the field off by that
    // width, so a number may not have more than five digits.
    std::string field = std::to_string(number);
    return std::string(field.size() < 5 ? 5 - field.size() : 0, ' ') + field;
}

} // namespace

std::optional<std::vector<program_line>> read_program(std::span<const std::uint8_t> bytes)
{
    std::vector<program_line> lines;
    std::size_t at = 0;
    while (true) {
        if (at + 1 >= bytes.size() || bytes[at] != line_start)
            return std::nullopt;
        // The end mark stands where a line's high number byte would be, so it is tested before the
        // header is read. Bytes after it are ignored.
        if (bytes[at + 1] == end_mark)
            return lines;
        if (at + 3 >= bytes.size())
            return std::nullopt;
        const int number = bytes[at + 1] << 8 | bytes[at + 2];
        const std::size_t length = bytes[at + 3];
        // The length counts the four header bytes, so less than 4 is impossible, and 0 would keep
        // `at` from moving. At least one byte must follow the line, because another line or the
        // end mark has to come.
        if (number > max_line_number || length < 4 || at + length >= bytes.size())
            return std::nullopt;
        lines.push_back({number, std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(at) + 4,
                                                           bytes.begin() + static_cast<long>(at + length))});
        at += length;
    }
}

std::vector<std::uint8_t> write_program(const std::vector<program_line>& lines)
{
    std::vector<std::uint8_t> bytes;
    for (const program_line& line : lines) {
        bytes.push_back(line_start);
        bytes.push_back(static_cast<std::uint8_t>(line.number >> 8));
        bytes.push_back(static_cast<std::uint8_t>(line.number & 0xFF));
        // The length, header included, has to fit one byte, so content may hold at most 251 bytes.
        bytes.push_back(static_cast<std::uint8_t>(line.content.size() + 4));
        bytes.insert(bytes.end(), line.content.begin(), line.content.end());
    }
    bytes.push_back(line_start);
    bytes.push_back(end_mark);
    return bytes;
}

std::array<std::uint8_t, 3> encode_line_number(int number)
{
    // The top two bits of each half go into the first byte, which keeps all three bytes within
    // 0x40 to 0x7F. For 1000 (0x03E8), lo is 0xE8 and hi 0x03: 0x30 ^ 0x54 gives 0x64, then come
    // 0x68 and 0x43.
    const unsigned lo = static_cast<unsigned>(number) & 0xFF;
    const unsigned hi = (static_cast<unsigned>(number) >> 8) & 0xFF;
    return {static_cast<std::uint8_t>((((lo & 0xC0) >> 2) | ((hi & 0xC0) >> 4)) ^ 0x54),
            static_cast<std::uint8_t>((lo & 0x3F) | 0x40), static_cast<std::uint8_t>((hi & 0x3F) | 0x40)};
}

int decode_line_number(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    // Undoes the coding: 0x64 gives top 0x30, whose shift left by 2 restores 0xC0 to lo, making
    // 0xE8 again. The result can reach 65535, so callers check it against the limit.
    const unsigned top = static_cast<unsigned>(b1 ^ 0x54);
    const unsigned lo = (b2 & 0x3Fu) | ((top << 2) & 0xC0u);
    const unsigned hi = (b3 & 0x3Fu) | ((top << 4) & 0xC0u);
    return static_cast<int>(hi << 8 | lo);
}

std::string listed_line(const program_line& line)
{
    // Nothing is escaped here, so this text need not give the same content when read back;
    // text_line is the one for that.
    std::string text = number_field(line.number);
    text.reserve(text.size() + 2 * line.content.size());
    for_each_piece(line.content, [&text](const piece& p) { append_listed(text, p); });
    return text;
}

bool escape_at(std::string_view text, std::size_t at, std::uint8_t& byte)
{
    if (at + 4 > text.size() || text[at] != '\\' || text[at + 1] != 'x')
        return false;
    const int high = hex_value(text[at + 2]);
    const int low = hex_value(text[at + 3]);
    if (high < 0 || low < 0)
        return false;
    // `byte` is written only when the whole escape is there.
    byte = static_cast<std::uint8_t>(high << 4 | low);
    return true;
}

std::vector<std::uint8_t> tokenise_content(std::string_view text)
{
    return tokeniser(text).run();
}

std::string text_line(const program_line& line)
{
    std::vector<piece> pieces;
    pieces.reserve(line.content.size());
    for_each_piece(line.content, [&pieces](const piece& p) { pieces.push_back(p); });
    std::vector<bool> escaped(pieces.size());
    for (std::size_t n = 0; n < pieces.size(); ++n)
        escaped[n] = !pieces[n].plain;
    // A digit right after the line number would be read as part of it.
    if (!pieces.empty() && (pieces[0].number >= 0 || (!pieces[0].word.empty() && is_digit(pieces[0].word[0]))))
        escaped[0] = true;

    // LIST's text is read back; the first piece whose bytes do not come back
    // (or, when it is escaped already, the nearest piece before it that is
    // not) is escaped, until the whole line comes back. Escaped pieces always
    // come back, so every round escapes one piece more and the loop ends.
    while (true) {
        // Content that holds the four characters \x41 shows the need: they read back as the single
        // byte 0x41, so the first round fails at offset 0 and escapes the backslash. The next
        // text, \x5Cx41, comes back as it was.
        std::string text = number_field(line.number);
        text.reserve(text.size() + 2 * line.content.size());
        for (std::size_t n = 0; n < pieces.size(); ++n) {
            if (!escaped[n]) {
                append_listed(text, pieces[n]);
                continue;
            }
            for (std::size_t b = pieces[n].begin; b < pieces[n].end; ++b)
                append_escape(text, line.content[b]);
        }
        // Reads only what follows the number field, as read_typed_line would.
        const std::vector<std::uint8_t> back = tokenise_content(std::string_view(text).substr(5));
        if (back == line.content)
            return text;
        const auto [differs, unused] = std::ranges::mismatch(back, line.content);
        // When `back` is the content with more after it, the mismatch lies one past the content's
        // end, hence the cap. Empty content never gets here, since it comes back equal at once.
        std::size_t at = std::min(static_cast<std::size_t>(differs - back.begin()), line.content.size() - 1);
        // The last piece that begins at or before the differing byte is the one that holds it.
        std::size_t n = static_cast<std::size_t>(
            std::ranges::upper_bound(pieces, at, {}, [](const piece& p) { return p.begin; }) - pieces.begin() - 1);
        while (escaped[n] && n > 0)
            --n;
        escaped[n] = true;
    }
}

typed_line read_typed_line(std::string_view text)
{
    typed_line typed;
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (at == text.size()) {
        typed.why = typed_line::fault::blank;
        return typed;
    }
    const std::size_t first = at;
    long number = 0;
    while (at < text.size() && is_digit(text[at])) {
        number = std::min(number * 10 + (text[at] - '0'), long{max_line_number} + 1);
        ++at;
    }
    if (at == first) {
        typed.why = typed_line::fault::no_number;
        return typed;
    }
    if (number > max_line_number) {
        typed.why = typed_line::fault::number_too_big;
        // Kept as typed, because the value was capped and no longer tells the number.
        typed.digits = std::string(text.substr(first, at - first));
        return typed;
    }
    typed.line.number = static_cast<int>(number);
    // Blanks after the number belong to the content: "10 PRINT" gives 0x20 and 0xF1.
    typed.line.content = tokenise_content(text.substr(at));
    // Measured after tokenising, since the limit is on stored bytes and not on typed characters.
    if (typed.line.content.size() > max_content) {
        typed.why = typed_line::fault::too_long;
        typed.digits = std::to_string(number);
    }
    return typed;
}

std::vector<std::string_view> text_lines(std::string_view text)
{
    // The views point into `text`, which must outlive them.
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c != '\r' && c != '\n')
            continue;
        lines.push_back(text.substr(begin, at - begin));
        // CR LF and LF CR each end one line, while two equal characters end two, with an empty
        // line between them.
        const char pair = c == '\r' ? '\n' : '\r';
        if (at + 1 < text.size() && text[at + 1] == pair)
            ++at;
        begin = at + 1;
    }
    // Text after the last line end is a line too, but a text that ends with a line end gives no
    // empty one.
    if (begin < text.size())
        lines.push_back(text.substr(begin));
    return lines;
}

program_text read_program_text(std::string_view text)
{
    program_text program;
    // Sorts the lines by number and keeps one of each, whatever order they were typed in.
    std::map<int, std::vector<std::uint8_t>> by_number;
    const std::vector<std::string_view> lines = text_lines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        typed_line typed = read_typed_line(lines[n]);
        if (typed.why == typed_line::fault::blank)
            continue;
        if (typed.why != typed_line::fault::none) {
            // Counts from 1, blank lines included. No lines are returned with it, not even those
            // read before.
            program.bad = n + 1;
            program.why = typed.why;
            program.digits = std::move(typed.digits);
            return program;
        }
        // A number alone deletes the line typed earlier under it, and a repeated number replaces
        // it. "10" followed by a space does not delete, as the space is content.
        if (typed.line.content.empty())
            by_number.erase(typed.line.number);
        else
            by_number[typed.line.number] = std::move(typed.line.content);
    }
    for (auto& [number, content] : by_number)
        program.lines.push_back({number, std::move(content)});
    return program;
}

} // namespace vasket::basic
