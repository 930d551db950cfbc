/*
 * Turns JSON text into a tree of json_value by recursive descent. parse_json builds a reader over
 * the text, and its one public method reads a single value and refuses whatever follows. The
 * private methods share one position, at_, which moves only forward; each takes up where the
 * previous one stopped. The first fault throws, so no partial tree comes back. In json_value,
 * number, string and at check the kind before they hand anything out, so a test expecting another
 * shape gets an exception.
 */
#include "support/json_reader.h"

#include <stdexcept>

namespace {
class reader {
public:
    reader(const std::string& text, bool ascii_only) : s_(text), ascii_only_(ascii_only) {}

    json_value document()
    {
        // The cast matters where char is signed: a byte such as 0xE9 would be negative there and
        // pass as below 126.
        for (const char c : s_)
            if (ascii_only_ && static_cast<unsigned char>(c) > 126)
                fault("a byte above 126");
        json_value v = value();
        blanks();
        if (at_ != s_.size())
            fault("text after the value");
        return v;
    }

private:
    [[noreturn]] void fault(const std::string& what) const
    {
        throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(at_));
    }

    void blanks()
    {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
            ++at_;
    }

    // Skips blanks and returns the next character without taking it. Since it throws at the end of
    // the text, callers may read s_[at_] afterwards.
    char peek()
    {
        blanks();
        if (at_ >= s_.size())
            fault("end of text");
        return s_[at_];
    }

    void expect(char c)
    {
        if (peek() != c)
            fault(std::string("'") + c + "' expected");
        ++at_;
    }

    // Takes w only if it stands at the current position; otherwise at_ stays, so value can try the
    // next word. What follows is not looked at: in "nullx" the x is left for the caller to refuse.
    bool word(const char* w)
    {
        const std::string t = w;
        if (s_.compare(at_, t.size(), t) != 0)
            return false;
        at_ += t.size();
        return true;
    }

    json_value value()
    {
        json_value v;
        const char c = peek();
        if (c == '{')
            return object();
        if (c == '[')
            return array();
        if (c == '"') {
            v.k = json_value::kind::string;
            v.text = string();
        } else if (word("null")) {
            v.k = json_value::kind::null;
        } else if (word("true")) {
            v.k = json_value::kind::boolean;
            v.boolean = true;
        } else if (word("false")) {
            v.k = json_value::kind::boolean;
        } else {
            // Anything else must be a number, so a stray character, or the ']' after a trailing
            // comma, ends in number's "a value expected".
            v.k = json_value::kind::number;
            v.text = number();
        }
        return v;
    }

    json_value object()
    {
        json_value v;
        v.k = json_value::kind::object;
        expect('{');
        if (peek() == '}') {
            ++at_;
            return v;
        }
        // After a comma the loop starts again at the key check, so a '}' there is refused.
        for (;;) {
            if (peek() != '"')
                fault("a key expected");
            const std::string key = string();
            expect(':');
            // emplace leaves an existing member alone and reports false, which is how a repeated
            // key is found, after its value has been read.
            if (!v.members.emplace(key, value()).second)
                fault("key " + key + " given twice");
            if (peek() == '}') {
                ++at_;
                return v;
            }
            expect(',');
        }
    }

    json_value array()
    {
        json_value v;
        v.k = json_value::kind::array;
        expect('[');
        if (peek() == ']') {
            ++at_;
            return v;
        }
        for (;;) {
            v.items.push_back(value());
            if (peek() == ']') {
                ++at_;
                return v;
            }
            expect(',');
        }
    }

    unsigned hex4()
    {
        unsigned v = 0;
        for (int i = 0; i < 4; ++i, ++at_) {
            if (at_ >= s_.size())
                fault("end of text in \\u");
            const char c = s_[at_];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0)
                fault("a bad \\u escape");
            v = v * 16 + static_cast<unsigned>(d);
        }
        return v;
    }

    std::string string()
    {
        std::string out;
        ++at_; // the opening quote
        for (;;) {
            if (at_ >= s_.size())
                fault("end of text in a string");
            const char c = s_[at_++];
            if (c == '"')
                return out;
            if (static_cast<unsigned char>(c) < 0x20)
                fault("a raw control character in a string");
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (at_ >= s_.size())
                fault("end of text in an escape");
            const char e = s_[at_++];
            switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                const unsigned cp = hex4();
                if (cp <= 0xFF) {
                    out.push_back(static_cast<char>(cp));
                } else if (cp <= 0x7FF) {
                    // Two bytes of UTF-8, five bits and six: 0x141 gives 0xC5 0x81.
                    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
                    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
                } else {
                    // Three bytes, four bits and twice six: 0x20AC gives 0xE2 0x82 0xAC.
                    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
                    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
                }
                break;
            }
            default: fault("a bad escape");
            }
        }
    }

    // Checks the number's form and returns it as written, without converting it.
    std::string number()
    {
        const std::size_t start = at_;
        const auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9')
                ++at_;
            return at_ - from;
        };
        if (at_ < s_.size() && s_[at_] == '-')
            ++at_;
        // A leading 0 stands alone: in "012" the number ends after the 0, and the caller refuses
        // the 1.
        if (at_ < s_.size() && s_[at_] == '0')
            ++at_;
        else if (digits() == 0)
            fault("a value expected");
        if (at_ < s_.size() && s_[at_] == '.') {
            ++at_;
            if (digits() == 0)
                fault("digits expected after '.'");
        }
        if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
            ++at_;
            if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-'))
                ++at_;
            if (digits() == 0)
                fault("digits expected in an exponent");
        }
        return s_.substr(start, at_ - start);
    }

    // A reference, so the text must outlive the reader; the values hold their own copies.
    const std::string& s_;
    bool ascii_only_;
    std::size_t at_ = 0;
};

[[noreturn]] void wrong(const char* what)
{
    throw std::runtime_error(std::string("JSON value: ") + what);
}
} // namespace

long json_value::number() const
{
    // Decided by the spelling, not by the value: 1e2 and 1.0 are refused too. stol throws
    // std::out_of_range for a number too large for long.
    if (k != kind::number || text.find_first_of(".eE") != std::string::npos)
        wrong("not an integral number");
    return std::stol(text);
}

const std::string& json_value::string() const
{
    if (k != kind::string)
        wrong("not a string");
    return text;
}

const json_value& json_value::at(const std::string& key) const
{
    if (k != kind::object)
        wrong("not an object");
    const auto it = members.find(key);
    if (it == members.end())
        throw std::runtime_error("JSON value: no member " + key);
    return it->second;
}

const json_value& json_value::at(std::size_t i) const
{
    if (k != kind::array || i >= items.size())
        wrong("not an array, or too short");
    return items[i];
}

// 0 for a kind that has neither, since both containers are then empty.
std::size_t json_value::size() const
{
    return k == kind::array ? items.size() : members.size();
}

json_value parse_json(const std::string& text, bool ascii_only)
{
    return reader(text, ascii_only).document();
}
