// JsonText: the one way content, records and tables turn text into JSON.
//
//     nlohmann::json doc;  std::string err;
//     if (!eng::ParseJson(text, doc, err)) Log::Error("scene ", file, ": ", err);
//     // err: "line 3, column 14: syntax error while parsing object key - ..."
// Nothing throws: syntax errors, numbers out of range and nesting deeper than
// kMaxJsonDepth all come back as one sentence with the line and column where the text
// broke. The depth bound is what lets every reader below (copies, dumps, recursive
// builders) recurse without a stack to spare.
// DescribeJson gives a short, bounded preview of a value for error lines.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace eng {

// Arrays and objects inside each other; real content stays far below.
inline constexpr int kMaxJsonDepth = 256;

bool ParseJson(const std::string& text, nlohmann::json& out, std::string& err, int maxDepth = kMaxJsonDepth);
// Reads and parses a file; err names no file (the caller does).
bool ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& err, int maxDepth = kMaxJsonDepth);

// "line L, column C" of a byte offset (columns count bytes from 1).
std::string TextPosition(const std::string& text, size_t offset);

// Short text of a JSON value for error lines ("a string", "[1,2,3]", "{\"a\":...").
std::string DescribeJson(const nlohmann::json& j);

}  // namespace eng
