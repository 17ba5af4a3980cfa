// JsonText: a JSON text read into a tree that remembers where each value stands in the
// text (byte offsets), so a tool can replace one value and keep every other byte of the
// file (layout, order, spacing) as it was.
//     scr::jsontext::Node root;
//     if (!scr::jsontext::Parse(text, root, &err)) ...
//     const Node* pts = root.Get("points");   // pts->begin, pts->end: its span in `text`
// Strings keep their decoded text in `text` (escapes \" \\ \/ \n \t \r \b \f; \u is
// kept as written). Numbers and literals keep their source text.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace scr::jsontext {

struct Member;

struct Node {
    enum class Kind { Object, Array, String, Number, Literal };
    Kind kind = Kind::Literal;
    size_t begin = 0, end = 0;  // [begin, end) of the value in the text
    std::string text;
    std::vector<Member> members;  // objects, in order
    std::vector<Node> items;      // arrays

    const Node* Get(const std::string& key) const;
    bool IsObject() const { return kind == Kind::Object; }
    bool IsArray() const { return kind == Kind::Array; }
};

// An object's member. Named as a pair's halves so it reads like one; a std::pair would need
// Node complete inside Node's own definition, which some standard libraries refuse.
struct Member {
    std::string first;
    Node second;
};

// False (with the byte offset in `error`) when the text is not one JSON value.
bool Parse(const std::string& text, Node& out, std::string* error);

}  // namespace scr::jsontext
