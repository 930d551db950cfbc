// A strict reader of JSON text, for the tests of -json: anything RFC 8259 does
// not allow (a trailing comma, a raw control character in a string, a bad
// escape, text after the value, a key given twice) is refused.
#pragma once

#include <map>
#include <string>
#include <vector>

struct json_value {
    enum class kind { null, boolean, number, string, array, object };
    kind k = kind::null;
    bool boolean = false;
    std::string text;              // a string's bytes; a number as written
    std::vector<json_value> items; // an array's values
    std::map<std::string, json_value> members;

    bool is_null() const { return k == kind::null; }
    long number() const;                                // an integral number; throws for anything else
    const std::string& string() const;                  // throws unless a string
    const json_value& at(const std::string& key) const; // throws when not an object or no such key
    const json_value& at(std::size_t i) const;          // throws when not an array or out of range
    std::size_t size() const;                           // items or members
};

// The value `text` holds. An escape \u00XX gives the byte XX, so that bytes written
// that way come back as they were; a higher code point gives its UTF-8 bytes. With
// `ascii_only`, a byte above 126 in the text is refused too. Throws
// std::runtime_error naming the offset of the first fault.
json_value parse_json(const std::string& text, bool ascii_only = false);
