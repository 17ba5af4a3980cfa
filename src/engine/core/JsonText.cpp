/*
 * Turns text into JSON, and a failure into one readable sentence. ParseJson scans the brackets for
 * depth, then parses; if that fails it parses again with ErrorOnly, whose byte offset goes through
 * TextPosition and whose message goes through Tidy. ReadJsonFile feeds it the bytes of a file.
 * DescribeJson stands apart: it prints a value through Preview and cuts the result to 40 bytes.
 */
#include "engine/core/JsonText.h"

#include <fstream>
#include <sstream>

namespace eng {

using nlohmann::json;

namespace {

// Offset of the first bracket that goes past maxDepth, or npos. Strings are skipped so
// brackets inside them do not count.
size_t TooDeepAt(const std::string& text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Steps over the escaped character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, the text "[[[" is refused at offset 2.
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            // May drop below zero on stray closing brackets; the parser reports those afterwards.
            --depth;
        }
    }
    return std::string::npos;
}

// Keeps only the first error of a failed parse; builds nothing.
struct ErrorOnly : nlohmann::json_sax<json> {
    size_t position = 0;
    std::string what;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t pos, const std::string& lastToken, const nlohmann::detail::exception& ex) override {
        // The parser stands one past the byte it choked on; a number too large for a double
        // is only known at its end, so point at its start instead.
        const size_t back = ex.id == 406 ? lastToken.size() : 1;
        // With pos 4 and one byte back the offset is 3, which TextPosition tells as column 4 on
        // the first line.
        position = pos >= back ? pos - back : 0;
        what = ex.what();
        // False stops the parser, so a later error cannot replace this one.
        return false;
    }
};

// "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." →
// "syntax error ..."; the position is told once, by us.
std::string Tidy(std::string what) {
    // Each prefix is cut only if present: an out-of-range message has no "parse error" part and
    // loses just its bracketed id.
    if (what.rfind("[json.exception.", 0) == 0)
        if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
    if (what.rfind("parse error", 0) == 0)
        if (auto colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
    return what;
}

void Preview(const json& j, std::string& out, size_t budget) {
    // Stops adding once the budget is passed, so a large array costs little. The text may still
    // overshoot; DescribeJson makes the final cut.
    if (out.size() > budget) return;
    if (j.is_array() || j.is_object()) {
        const bool obj = j.is_object();
        out += obj ? '{' : '[';
        bool first = true;
        for (auto it = j.begin(); it != j.end() && out.size() <= budget; ++it) {
            if (!first) out += ',';
            first = false;
            if (obj) out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace) + ':';
            Preview(*it, out, budget);
        }
        out += obj ? '}' : ']';
    } else if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        // One byte beyond the budget is kept, so a shortened string still comes out too long and
        // gets its dots. The cut may split a UTF-8 character, and the replace handler keeps dump
        // from throwing on that.
        out += json(s.substr(0, budget + 1)).dump(-1, ' ', false, json::error_handler_t::replace);
    } else {
        out += j.dump();
    }
}

}  // namespace

std::string TextPosition(const std::string& text, size_t offset) {
    size_t line = 1, col = 1;
    // An offset past the end gives the position just after the last byte.
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

bool ParseJson(const std::string& text, json& out, std::string& err, int maxDepth) {
    // Has to come before the parse, which would otherwise build the deep value first. Here out
    // keeps its old value, while a syntax error sets it to null.
    if (const size_t at = TooDeepAt(text, maxDepth); at != std::string::npos) {
        err = TextPosition(text, at) + ": nested deeper than " + std::to_string(maxDepth) + " levels";
        return false;
    }
    try {
        // With exceptions off, a failure comes back as a discarded value that carries no position,
        // hence the second parse.
        out = json::parse(text, nullptr, false);
        if (!out.is_discarded()) return true;
        ErrorOnly e;
        json::sax_parse(text, &e);
        err = TextPosition(text, e.position) + ": " + Tidy(e.what);
    } catch (const std::exception& e) {
        err = std::string("cannot be read: ") + e.what();
    }
    out = json();
    return false;
}

bool ReadJsonFile(const std::string& path, json& out, std::string& err, int maxDepth) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = "cannot read the file";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseJson(ss.str(), out, err, maxDepth);
}

std::string DescribeJson(const json& j) {
    std::string s;
    Preview(j, s, 40);
    // 37 bytes and three dots make 40, the same limit as the test.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

}  // namespace eng
