/*
 * Reads JSON by recursive descent in one pass over the text. Parse starts a Reader at byte 0;
 * Value looks at the first character of a value, calls itself for members and items, and writes
 * the byte span of each value into its Node. The cursor `i` is shared by the whole descent, and a
 * failure leaves through plain false returns with the message kept in the Reader.
 */
#include "editor/JsonText.h"

#include <cctype>

namespace scr::jsontext {
namespace {

// Bounds the recursion of Value, and so the stack a deeply nested text can use. The root is at
// depth 0; a value at depth 256 is still read, one at 257 is refused.
constexpr int kMaxDepth = 256;

struct Reader {
    const std::string& s;
    size_t i = 0;
    std::string error;

    void Space() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }
    // Keeps the first message and returns false, so a caller can fail and leave in one statement.
    // The byte named is where the cursor stands at that moment.
    bool Fail(const char* what) {
        if (error.empty()) error = std::string(what) + " at byte " + std::to_string(i);
        return false;
    }
    bool String(std::string& out) {
        if (i >= s.size() || s[i] != '"') return Fail("a string expected");
        ++i;
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (static_cast<unsigned char>(c) < 0x20) return Fail("a control character in a string");
            if (c == '\\') {
                if (i >= s.size()) return Fail("an unfinished escape");
                const char e = s[i++];
                switch (e) {
                    case 'n': c = '\n'; break;
                    case 't': c = '\t'; break;
                    case 'r': c = '\r'; break;
                    case 'b': c = '\b'; break;
                    case 'f': c = '\f'; break;
                    case 'u': out += "\\u"; continue;
                    default: c = e;
                }
            }
            out += c;
        }
        if (i >= s.size()) return Fail("an unfinished string");
        ++i;
        return true;
    }
    bool Value(Node& n, int depth) {
        if (depth > kMaxDepth) return Fail("nesting too deep");
        Space();
        if (i >= s.size()) return Fail("a value expected");
        n.begin = i;
        const char c = s[i];
        if (c == '{') {
            n.kind = Node::Kind::Object;
            ++i;
            Space();
            if (i < s.size() && s[i] == '}') {
                ++i;
            } else {
                for (;;) {
                    Space();
                    std::string key;
                    if (!String(key)) return false;
                    Space();
                    if (i >= s.size() || s[i] != ':') return Fail("':' expected");
                    ++i;
                    // The member goes in before its value is read, and the value is filled in
                    // place. The reference stays good because the nested call grows the child's
                    // own vectors, not this one.
                    n.members.push_back(Member{std::move(key), Node{}});
                    if (!Value(n.members.back().second, depth + 1)) return false;
                    Space();
                    if (i < s.size() && s[i] == ',') {
                        // After a comma the loop demands another key, so an object that ends in
                        // ",}" fails with "a string expected".
                        ++i;
                        continue;
                    }
                    if (i < s.size() && s[i] == '}') {
                        ++i;
                        break;
                    }
                    return Fail("',' or '}' expected");
                }
            }
        } else if (c == '[') {
            n.kind = Node::Kind::Array;
            ++i;
            Space();
            if (i < s.size() && s[i] == ']') {
                ++i;
            } else {
                for (;;) {
                    n.items.emplace_back();
                    if (!Value(n.items.back(), depth + 1)) return false;
                    Space();
                    if (i < s.size() && s[i] == ',') {
                        ++i;
                        continue;
                    }
                    if (i < s.size() && s[i] == ']') {
                        ++i;
                        break;
                    }
                    return Fail("',' or ']' expected");
                }
            }
        } else if (c == '"') {
            n.kind = Node::Kind::String;
            if (!String(n.text)) return false;
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            n.kind = Node::Kind::Number;
            while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-' || s[i] == '+' ||
                                    s[i] == '.' || s[i] == 'e' || s[i] == 'E'))
                ++i;
            n.text = s.substr(n.begin, i - n.begin);
        } else {
            n.kind = Node::Kind::Literal;
            for (const char* lit : {"true", "false", "null"})
                if (s.compare(i, std::char_traits<char>::length(lit), lit) == 0) {
                    i += std::char_traits<char>::length(lit);
                    n.text = lit;
                    n.end = i;
                    return true;
                }
            return Fail("a value expected");
        }
        n.end = i;
        return true;
    }
};

}  // namespace

// A linear search in text order: of two members with the same key the first is returned. The
// pointer leads into this node's members.
const Node* Node::Get(const std::string& key) const {
    for (const auto& [k, v] : members)
        if (k == key) return &v;
    return nullptr;
}

// `out` is reset first; after a failure it may hold the part read so far. `error` may be null.
bool Parse(const std::string& text, Node& out, std::string* error) {
    Reader r{text, 0, {}};
    out = Node{};
    bool ok = r.Value(out, 0);
    if (ok) {
        r.Space();
        if (r.i != text.size()) ok = r.Fail("text after the value");
    }
    if (!ok && error) *error = r.error;
    return ok;
}

}  // namespace scr::jsontext
