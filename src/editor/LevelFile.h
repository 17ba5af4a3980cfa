// LevelFile: a level template file as the editor opens and saves it. Only the `points`
// arrays of its PointCollection components are ever written back; every other byte of
// the file stays as it was (layout, order, spacing).
//     scr::LevelFile f;
//     if (!f.Open("/src/content/levels/level_04.json", &err)) ...
//     std::vector<scr::PointList> lists = f.lists();   // edit the points
//     auto doc = f.Document(lists);                    // the template with the edits
//     switch (f.Save(lists, /*overwriteChanged=*/false, &msg)) { ... }
// Save first copies the file as it is on disk to FILE.bak beside it, then writes the new
// text through a temporary file and a rename, and copies it to every mirror (the built
// content the game reads). A file whose bytes on disk differ from those opened (or last
// saved) is not overwritten unless `overwriteChanged` is set: ChangedOnDisk is returned.
// Points are written with at most two decimals, as the shipped files have them.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/math/Types.h"

namespace scr {

struct PointList {
    std::string object;          // path of names from the root, root included: "Level_04/Step1/Erase"
    std::vector<int> childPath;  // indices into "children" arrays from the root to the object
    int component = 0;           // index of the component in the object's "components"
    bool valid = true;
    bool isStatic = true;
    std::vector<eng::Vec2> points;  // the object's local coordinates
    size_t begin = 0, end = 0;      // span of the "points" value in the file text
};

class LevelFile {
public:
    enum class SaveResult { Saved, Unchanged, ChangedOnDisk, Failed };

    bool Open(const std::string& path, std::string* error);
    // Also written on every save (the built copy of a source file).
    void AddMirror(const std::string& path) { mirrors_.push_back(path); }

    const std::string& path() const { return path_; }
    const std::string& text() const { return text_; }
    const nlohmann::json& document() const { return doc_; }
    const std::vector<PointList>& lists() const { return lists_; }
    // The template document with `edited` in place of the opened points.
    nlohmann::json Document(const std::vector<PointList>& edited) const;
    // The file text with `edited` points spliced in (the rest byte for byte).
    std::string Spliced(const std::vector<PointList>& edited) const;
    bool ChangedOnDisk() const;
    SaveResult Save(const std::vector<PointList>& edited, bool overwriteChanged, std::string* message);

    static std::string FormatPoints(const std::vector<eng::Vec2>& points);
    static float Round(float v);  // to the hundredth the files are written in

private:
    std::string path_, text_;
    nlohmann::json doc_;
    std::vector<PointList> lists_;
    std::vector<std::string> mirrors_;
};

// The whole file, or false.
bool ReadWholeFile(const std::string& path, std::string& out);
// Through a temporary file beside it and a rename; false with `error` set.
bool WriteWholeFile(const std::string& path, const std::string& text, std::string* error);

}  // namespace scr
