// A small strict JSON reader for checking traces: every line the replay
// driver prints must parse here, and the checks look values up by path.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace json {

// One node of a parsed document. kind says which of the other fields counts; the rest keep their
// defaults. Members stay in the order of the text, and a repeated key is kept twice.
struct Value {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Value> items;                            // Array
    std::vector<std::pair<std::string, Value>> members;  // Object, in order

    // Declared here and defined below, once Value is complete: the pair
    // above needs a complete Value, and clang instantiates these early.
    Value();
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    // Gives the first member of that name, or null if there is none, which includes any value that
    // is not an object. The pointer leads into this Value and lasts only as long as its members
    // are left unchanged.
    const Value* Member(std::string_view name) const;
    bool operator==(const Value& o) const;
    // Drops the fraction, so 3.9 gives 3. A value that is not a number gives 0.
    long long Int() const { return static_cast<long long>(number); }
};

inline Value::Value() = default;
inline Value::Value(const Value&) = default;
inline Value::Value(Value&&) noexcept = default;
inline Value& Value::operator=(const Value&) = default;
inline Value& Value::operator=(Value&&) noexcept = default;
inline Value::~Value() = default;

inline const Value* Value::Member(std::string_view name) const {
    for (const auto& [key, value] : members)
        if (key == name)
            return &value;
    return nullptr;
}

// Compares whole trees, and through the vectors' own comparison it calls itself for the children.
inline bool Value::operator==(const Value& o) const {
    if (kind != o.kind)
        return false;
    switch (kind) {
        case Null:
            return true;
        case Bool:
            return boolean == o.boolean;
        // Compares the converted doubles, so 1 and 1.0 are equal however they were written.
        case Number:
            return number == o.number;
        case String:
            return text == o.text;
        case Array:
            return items == o.items;
        // Order counts: the same members written in another order make a different object.
        case Object:
            return members == o.members;
    }
    return false;
}

// A recursive descent over one shared position i. Each reading step that succeeds leaves i just
// behind what it read; the first that fails records why and the false travels up unchanged. The
// text is only viewed, so it must outlive the parser, and since i is never set back a parser
// serves for one Parse.
class Parser {
public:
    explicit Parser(std::string_view text) : s(text) {}

    // False with a message on anything that is not exactly one JSON value.
    bool Parse(Value* out, std::string* error) {
        // After a failure *out may hold the part read so far and should not be used.
        if (!ParseValue(out, 0)) {
            *error = "bad JSON at offset " + std::to_string(i) + ": " + why;
            return false;
        }
        // Blanks may follow the value, nothing else. For "1 2" the value ends at offset 1, the
        // blank is skipped, and the 2 is reported at offset 2.
        Blanks();
        if (i != s.size()) {
            *error = "text after the value at offset " + std::to_string(i);
            return false;
        }
        return true;
    }

private:
    std::string_view s;
    size_t i = 0;
    std::string why;

    bool Fail(const char* what) {
        why = what;
        return false;
    }
    void Blanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }
    // Compares only as many characters as the word has; in "truex" the x is left for the caller to
    // refuse.
    bool Literal(std::string_view word) {
        if (s.substr(i, word.size()) != word)
            return Fail("unknown literal");
        i += word.size();
        return true;
    }
    // Expects i on the opening quote and leaves it behind the closing one, appending the decoded
    // text to *out.
    bool ParseString(std::string* out) {
        if (i >= s.size() || s[i] != '"')
            return Fail("expected a string");
        ++i;
        while (i < s.size() && s[i] != '"') {
            // Unsigned, because bytes from 0x80 up could be negative as char and would then pass
            // for control characters. Such bytes are copied as they are.
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c < 0x20)
                return Fail("control character in a string");
            if (c == '\\') {
                if (++i >= s.size())
                    return Fail("unfinished escape");
                // Steps past the escape letter here, so an escaped quote never reaches the loop's
                // test for the closing one.
                char e = s[i++];
                switch (e) {
                    case '"':
                    case '\\':
                    case '/':
                        *out += e;
                        break;
                    case 'n':
                        *out += '\n';
                        break;
                    case 't':
                        *out += '\t';
                        break;
                    case 'r':
                        *out += '\r';
                        break;
                    case 'b':
                        *out += '\b';
                        break;
                    case 'f':
                        *out += '\f';
                        break;
                    case 'u': {
                        if (i + 4 > s.size())
                            return Fail("short \\u escape");
                        unsigned code =
                            static_cast<unsigned>(std::stoul(std::string(s.substr(i, 4)), nullptr, 16));
                        i += 4;
                        if (code < 0x80) {
                            *out += static_cast<char>(code);
                        } else if (code < 0x800) {
                            *out += static_cast<char>(0xC0 | (code >> 6));
                            *out += static_cast<char>(0x80 | (code & 0x3F));
                        } else {
                            *out += static_cast<char>(0xE0 | (code >> 12));
                            *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                            *out += static_cast<char>(0x80 | (code & 0x3F));
                        }
                        break;
                    }
                    default:
                        return Fail("unknown escape");
                }
            } else {
                *out += static_cast<char>(c);
                ++i;
            }
        }
        // The loop stops at the closing quote or at the end of the text; only the first is a
        // finished string.
        if (i >= s.size())
            return Fail("unfinished string");
        ++i;
        return true;
    }
    // Fills a fresh Value, choosing the form by its first character. Containers call this again
    // for their contents.
    bool ParseValue(Value* v, int depth) {
        // Bounds the recursion, so that deeply nested input ends in an error and not in an
        // exhausted stack. A value may lie inside at most 64 containers.
        if (depth > 64)
            return Fail("too deep");
        Blanks();
        if (i >= s.size())
            return Fail("unexpected end");
        char c = s[i];
        if (c == '{') {
            v->kind = Value::Object;
            ++i;
            Blanks();
            // The empty object is settled before the loop, which can then insist on a key after
            // every comma: {"a":1,} fails with "expected a string".
            if (i < s.size() && s[i] == '}')
                return ++i, true;
            for (;;) {
                Blanks();
                std::string key;
                if (!ParseString(&key))
                    return false;
                Blanks();
                if (i >= s.size() || s[i] != ':')
                    return Fail("expected ':'");
                ++i;
                Value member;
                if (!ParseValue(&member, depth + 1))
                    return false;
                v->members.emplace_back(std::move(key), std::move(member));
                Blanks();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == '}')
                    return ++i, true;
                return Fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            v->kind = Value::Array;
            ++i;
            Blanks();
            // As with objects, only here may the bracket close without an item, so [1,] is
            // refused.
            if (i < s.size() && s[i] == ']')
                return ++i, true;
            for (;;) {
                Value item;
                if (!ParseValue(&item, depth + 1))
                    return false;
                v->items.push_back(std::move(item));
                Blanks();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == ']')
                    return ++i, true;
                return Fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            v->kind = Value::String;
            return ParseString(&v->text);
        }
        if (c == 't' || c == 'f') {
            v->kind = Value::Bool;
            v->boolean = c == 't';
            return Literal(c == 't' ? "true" : "false");
        }
        // A fresh Value already has the kind Null, so there is nothing to set.
        if (c == 'n')
            return Literal("null");
        if (c == '-' || (c >= '0' && c <= '9')) {
            // The end of the number is found first, because stod needs a string of its own holding
            // just that part.
            size_t start = i;
            if (s[i] == '-')
                ++i;
            while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == 'e' ||
                                    s[i] == 'E' || s[i] == '+' || s[i] == '-'))
                ++i;
            v->kind = Value::Number;
            v->number = std::stod(std::string(s.substr(start, i - start)));
            return true;
        }
        return Fail("unexpected character");
    }
};

// Uses a new Parser for each text; *error is written only on failure.
inline bool Parse(std::string_view text, Value* out, std::string* error) {
    return Parser(text).Parse(out, error);
}

// "state.players.0.coins"; "length" of an array is its size.
inline const Value* Find(const Value& root, std::string_view path, Value* scratch) {
    // Walks down one key per round. The result points into root or to *scratch, so both must
    // outlive its use; an empty path gives root itself.
    const Value* v = &root;
    while (!path.empty()) {
        size_t dot = path.find('.');
        std::string_view key = path.substr(0, dot);
        // Without a further dot the rest becomes empty, which ends the loop after this key.
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
        if (v->kind == Value::Array) {
            // The size is no node of the tree, so it is put into the caller's scratch. Any key
            // after it finds a number there and ends in null. In an object "length" is an ordinary
            // member name.
            if (key == "length") {
                scratch->kind = Value::Number;
                scratch->number = static_cast<double>(v->items.size());
                v = scratch;
                continue;
            }
            // Reads the key as a decimal index; a sign or any other character means there is no
            // such element.
            size_t index = 0;
            for (char c : key) {
                if (c < '0' || c > '9')
                    return nullptr;
                index = index * 10 + static_cast<size_t>(c - '0');
            }
            // An empty key, as in "a..b", would otherwise count as index 0.
            if (key.empty() || index >= v->items.size())
                return nullptr;
            v = &v->items[index];
        } else if (v->kind == Value::Object) {
            v = v->Member(key);
            if (!v)
                return nullptr;
        } else {
            // Path is left over, but a string, number, boolean or null has nothing below it.
            return nullptr;
        }
    }
    return v;
}

}  // namespace json
