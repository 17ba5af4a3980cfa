/*
 * Reads a level's JSON and finds its point lists, then writes edited points back while leaving the
 * rest of the text as it was. Opening parses the text twice: one tree gives each list's byte span
 * in the text, the other gives a document that can be copied and changed. An edited set goes out
 * either as such a document or as the original text with only the changed spans replaced, which is
 * what a save writes. Both count on edited lists that come from the last successful open, since
 * paths and offsets refer to that text.
 */
#include "editor/LevelFile.h"

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "editor/JsonText.h"

namespace scr {
namespace {

using jsontext::Node;

// Elements past the second in a point are ignored. On false, out may already hold the points
// before the bad one, so the caller must drop it.
bool ReadPoints(const Node& n, std::vector<eng::Vec2>& out) {
    if (!n.IsArray()) return false;
    for (const Node& p : n.items) {
        if (!p.IsArray() || p.items.size() < 2 || p.items[0].kind != Node::Kind::Number ||
            p.items[1].kind != Node::Kind::Number)
            return false;
        out.push_back({std::stof(p.items[0].text), std::stof(p.items[1].text)});
    }
    return true;
}

// Goes depth first, so lists come out in document order, a node's own before its children's. A bad
// list is skipped and the walk goes on, but only the first error is kept.
void Walk(const Node& node, const std::string& path, std::vector<int>& childPath, std::vector<PointList>& out,
          std::string& error) {
    if (!node.IsObject()) return;
    if (const Node* comps = node.Get("components"); comps && comps->IsArray())
        for (size_t c = 0; c < comps->items.size(); ++c) {
            const Node& comp = comps->items[c];
            const Node* type = comp.Get("type");
            if (!type || type->text != "PointCollection") continue;
            PointList list;
            list.object = path;
            list.childPath = childPath;
            // The index counts components of every type, because Document uses it directly on the
            // components array.
            list.component = static_cast<int>(c);
            const Node* valid = comp.Get("valid");
            // A missing flag counts as true; only the text false turns it off. The same holds for
            // isStatic.
            list.valid = !valid || valid->text != "false";
            const Node* isStatic = comp.Get("isStatic");
            list.isStatic = !isStatic || isStatic->text != "false";
            const Node* pts = comp.Get("points");
            if (!pts || !ReadPoints(*pts, list.points)) {
                if (error.empty()) error = path + ": a PointCollection without a list of [x, y] points";
                continue;
            }
            list.begin = pts->begin;
            list.end = pts->end;
            out.push_back(std::move(list));
        }
    if (const Node* kids = node.Get("children"); kids && kids->IsArray())
        for (size_t k = 0; k < kids->items.size(); ++k) {
            const Node* name = kids->items[k].Get("name");
            // Pushed and popped around the recursion, so childPath always leads from the root to
            // the node being walked.
            childPath.push_back(static_cast<int>(k));
            Walk(kids->items[k], path + "/" + (name ? name->text : std::string()), childPath, out, error);
            childPath.pop_back();
        }
}

// Shortest form with at most two decimals: 1.50 gives 1.5, 2.00 gives 2, and -0.001 rounds to
// -0.00 and ends as 0. The two decimals printed guarantee a point that stops the stripping, so 100
// keeps its zeros.
std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(LevelFile::Round(v)));
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Writes a neighbouring .part file and renames it over the target, so a failed write leaves the
// old contents in place.
bool WriteWholeFile(const std::string& path, const std::string& text, std::string* error) {
    const std::string tmp = path + ".part";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o << text;
        // Flushed before the test, so that an error held back by buffering shows here; the block
        // then closes the file before the rename.
        o.flush();
        if (!o) {
            if (error) *error = "cannot write " + tmp;
            std::remove(tmp.c_str());
            return false;
        }
    }
    // Keep the file's mode (a designer's checkout may have its own).
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) ::chmod(tmp.c_str(), st.st_mode & 07777);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        if (error) *error = "cannot replace " + path;
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

float LevelFile::Round(float v) { return std::round(v * 100.0f) / 100.0f; }

std::string LevelFile::FormatPoints(const std::vector<eng::Vec2>& points) {
    std::string s = "[";
    for (size_t i = 0; i < points.size(); ++i)
        s += (i ? ", [" : "[") + Number(points[i].x) + ", " + Number(points[i].y) + "]";
    return s + "]";
}

bool LevelFile::Open(const std::string& path, std::string* error) {
    path_ = path;
    lists_.clear();
    if (!ReadWholeFile(path, text_)) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    Node root;
    std::string why;
    if (!jsontext::Parse(text_, root, &why)) {
        if (error) *error = path + ": not JSON (" + why + ")";
        return false;
    }
    // With exceptions off, a parse failure comes back as a discarded value, tested next.
    doc_ = nlohmann::json::parse(text_, nullptr, false);
    if (doc_.is_discarded() || !root.IsObject()) {
        if (error) *error = path + ": a level file holds one object, the level's root";
        return false;
    }
    const Node* name = root.Get("name");
    std::vector<int> childPath;
    Walk(root, name ? name->text : std::string(), childPath, lists_, why);
    if (!why.empty()) {
        if (error) *error = path + ": " + why;
        return false;
    }
    return true;
}

nlohmann::json LevelFile::Document(const std::vector<PointList>& edited) const {
    nlohmann::json doc = doc_;
    for (const PointList& l : edited) {
        nlohmann::json* node = &doc;
        for (int k : l.childPath) node = &(*node)["children"][static_cast<size_t>(k)];
        nlohmann::json pts = nlohmann::json::array();
        for (eng::Vec2 p : l.points) pts.push_back({Round(p.x), Round(p.y)});
        (*node)["components"][static_cast<size_t>(l.component)]["points"] = std::move(pts);
    }
    return doc;
}

std::string LevelFile::Spliced(const std::vector<PointList>& edited) const {
    // Spans are replaced from the last to the first, so earlier offsets hold.
    std::vector<size_t> order(std::min(edited.size(), lists_.size()));
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // With spans at 10 to 20 and 50 to 60, replacing the later one first leaves offset 10 valid
    // even if the new text is longer.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lists_[a].begin > lists_[b].begin; });
    std::string out = text_;
    for (size_t i : order) {
        const PointList& was = lists_[i];
        // An untouched list keeps its original spacing and number format.
        if (edited[i].points == was.points) continue;
        out.replace(was.begin, was.end - was.begin, FormatPoints(edited[i].points));
    }
    return out;
}

// A file that can no longer be read counts as changed.
bool LevelFile::ChangedOnDisk() const {
    std::string now;
    return !ReadWholeFile(path_, now) || now != text_;
}

LevelFile::SaveResult LevelFile::Save(const std::vector<PointList>& edited, bool overwriteChanged,
                                      std::string* message) {
    const std::string next = Spliced(edited);
    std::string onDisk;
    const bool readable = ReadWholeFile(path_, onDisk);
    if (readable && onDisk != text_ && !overwriteChanged) {
        if (message) *message = path_ + " changed on disk since it was opened";
        return SaveResult::ChangedOnDisk;
    }
    // Returning here also keeps the existing backup from being replaced by a copy of the current
    // file.
    if (readable && onDisk == next) {
        if (message) *message = "nothing to save";
        return SaveResult::Unchanged;
    }
    std::string why;
    // The backup takes what is on disk now, not the text that was opened, so a forced overwrite
    // still keeps the other change in .bak.
    if (readable && !WriteWholeFile(path_ + ".bak", onDisk, &why)) {
        if (message) *message = "no backup, nothing saved: " + why;
        return SaveResult::Failed;
    }
    if (!WriteWholeFile(path_, next, &why)) {
        if (message) *message = why;
        return SaveResult::Failed;
    }
    for (const std::string& m : mirrors_)
        if (!WriteWholeFile(m, next, &why)) {
            if (message) *message = "saved, but the copy the game reads was not: " + why;
            return SaveResult::Failed;
        }
    // What is now on disk is what the next save compares with.
    const std::string keepPath = path_;
    const auto mirrors = mirrors_;
    std::string err;
    Open(keepPath, &err);
    mirrors_ = mirrors;
    if (message) *message = "saved " + path_ + " (backup " + path_ + ".bak)";
    return SaveResult::Saved;
}

}  // namespace scr
