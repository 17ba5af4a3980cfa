// A text file of the content folder, read whole (language tables, level lists).
#pragma once

#include <memory>
#include <string>

namespace eng {

struct TextAsset {
    std::string path;
    std::string text;
    // Reads the file; null when it cannot be read, with the reason in err when given,
    // else as one error line.
    static std::shared_ptr<TextAsset> Load(const std::string& path, std::string* err = nullptr);
};

}  // namespace eng
