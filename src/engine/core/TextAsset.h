// A text file of the content folder, read whole (language tables, level lists).
#pragma once

#include <memory>
#include <string>

namespace eng {

struct TextAsset {
    std::string path;
    std::string text;
    // Reads the file; null (with one error line) when it cannot be read.
    static std::shared_ptr<TextAsset> Load(const std::string& path);
};

}  // namespace eng
