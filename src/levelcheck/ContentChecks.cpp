/*
 * Checks a level template without playing it: whether the files it names exist, which design id it
 * carries, and whether the language table holds drawable texts for that id. MissingAssets loads
 * the template and walks its JSON tree. DesignIdOf reads the number that callers pass on to
 * DescriptionCheck::Problems. DescriptionCheck loads the language table once, in its constructor,
 * so one object can serve many levels. Findings come back as lines of text, and an empty list
 * means no finding.
 */
#include <filesystem>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TextAsset.h"
#include "engine/ui/Font.h"
#include "levelcheck/LevelCheck.h"
#include "localization/LocalizeManager.h"
#include "localization/LocalizeTable.h"

namespace scr {
namespace {

// Column order of the language table.
const char* const kLanguages[] = {"English", "Vietnamese", "French",     "Japanese", "Korean",  "Chinese",   "Dutch",
                                  "German",  "Italian",    "Portuguese", "Russian",  "Spanish", "Indonesian"};

// A string value that names a content file rather than an object: it has a file ending.
bool LooksLikeAsset(const std::string& s) {
    static const char* const kEndings[] = {".png", ".json", ".svg", ".ogg", ".wav", ".ttf", ".ttc", ".otf", ".tsv"};
    for (const char* e : kEndings) {
        const size_t n = std::char_traits<char>::length(e);
        // The size must exceed the ending's, so a bare ".png" does not count as a file name. The
        // comparison is case-sensitive.
        if (s.size() > n && s.compare(s.size() - n, n, e) == 0) return true;
    }
    return false;
}

// Recurses through the children and builds a slash-separated path for the messages, such as
// "Root/Child". A node without a name shows as "?".
void WalkNode(const nlohmann::json& node, const std::string& parentPath, std::vector<std::string>& out) {
    if (!node.is_object()) return;
    const std::string path = (parentPath.empty() ? "" : parentPath + "/") + node.value("name", std::string("?"));
    auto check = [&](const std::string& value, const std::string& field) {
        // With an error_code, is_regular_file returns false on a file system error instead of
        // throwing, so such a file is reported like a missing one.
        std::error_code ec;
        const std::string full = eng::Assets::Resolve(value);
        if (full.empty() || !std::filesystem::is_regular_file(full, ec))
            out.push_back("object " + path + ", " + field + ": " + value + " does not exist");
    };
    // An include is checked whatever its ending, unlike the component values below.
    if (node.contains("include") && node["include"].is_string()) check(node["include"].get<std::string>(), "include");
    for (const auto& c : node.value("components", nlohmann::json::array())) {
        if (!c.is_object()) continue;
        const std::string type = c.value("type", std::string("?"));
        for (const auto& [key, value] : c.items()) {
            if (value.is_string() && LooksLikeAsset(value.get<std::string>()))
                check(value.get<std::string>(), type + "." + key);
            // Arrays are searched one level deep, and each bad element gives its own line under
            // the same field name.
            if (value.is_array())
                for (const auto& v : value)
                    if (v.is_string() && LooksLikeAsset(v.get<std::string>()))
                        check(v.get<std::string>(), type + "." + key);
        }
    }
    for (const auto& child : node.value("children", nlohmann::json::array())) WalkNode(child, path, out);
}

}  // namespace

std::vector<std::string> MissingAssets(const std::string& templatePath) {
    std::vector<std::string> out;
    std::string err;
    auto tpl = eng::Assets::Load<eng::Template>(templatePath, &err);
    if (!tpl) return {templatePath + ": " + err};
    const auto& doc = tpl->document();
    // A template document may hold one root object or an array of them.
    if (doc.is_array())
        for (const auto& root : doc) WalkNode(root, "", out);
    else
        WalkNode(doc, "", out);
    return out;
}

// Looks at the components of a single root object and not at its children. The result is -1 when
// there is no integer designId, which Problems() reports as a missing key.
int DesignIdOf(const std::string& templatePath) {
    auto tpl = eng::Assets::Load<eng::Template>(templatePath);
    if (!tpl || !tpl->document().is_object()) return -1;
    for (const auto& c : tpl->document().value("components", nlohmann::json::array()))
        if (c.is_object() && c.value("type", "") == "LevelController" && c.contains("designId") &&
            c["designId"].is_number_integer())
            return c["designId"].get<int>();
    return -1;
}

struct DescriptionCheck::State {
    eng::Ref<eng::GameObject> holder;
    LocalizeManager* manager = nullptr;
    LocalizeRows rows;
    std::string problem;
};

DescriptionCheck::DescriptionCheck() : s_(new State) {
    // The capture lasts for the whole constructor and its lines are not read, so a failed load is
    // reported through `problem` alone.
    eng::LogCapture quiet;
    auto tpl = eng::Assets::Load<eng::Template>("localization/localize_manager.json");
    eng::GameObject* go = tpl ? tpl->Instantiate() : nullptr;
    s_->holder = go;
    s_->manager = go ? go->GetComponent<LocalizeManager>() : nullptr;
    if (!s_->manager || !s_->manager->textAsset) {
        s_->problem = "localization/localize_manager.json does not give a language table";
        return;
    }
    s_->manager->BuildFontData();
    s_->manager->BuildLanguageData();
    s_->rows = ParseLocalizeTable(s_->manager->textAsset->text, [](size_t, const std::vector<std::string>&) {});
}

DescriptionCheck::~DescriptionCheck() {
    if (s_->holder) eng::Destroy(s_->holder.get());
    delete s_;
}

std::vector<std::string> DescriptionCheck::Problems(int designId) {
    if (!s_->problem.empty()) return {s_->problem};
    if (designId < 0) return {"no designId, so no description key"};
    const std::string key = std::to_string(designId);
    const std::vector<std::string>* row = nullptr;
    // The loop runs to the end, so with duplicate keys the last row counts.
    for (const auto& r : s_->rows)
        if (!r.empty() && r[0] == key) row = &r;
    if (!row) return {"description key \"" + key + "\" is not in the language table"};
    std::vector<std::string> out;
    // A full row is the key plus 13 texts. A row of 12 fields is reported as having 11 texts, and
    // those 11 are still checked.
    if (row->size() != 14)
        out.push_back("description key \"" + key + "\" has " + std::to_string(row->size() - 1) + " texts, not 13");
    // Column 0 is the key, so column 1 pairs with kLanguages[0]. The cap of 14 keeps a longer row
    // from reading past the end of kLanguages.
    for (size_t lang = 1; lang < std::min<size_t>(row->size(), 14); ++lang) {
        const std::string& text = (*row)[lang];
        const std::string what = std::string(kLanguages[lang - 1]) + " text of key \"" + key + "\"";
        if (text.empty()) {
            out.push_back(what + " is empty");
            continue;
        }
        if (text.rfind(kUnwrittenText, 0) == 0) {
            out.push_back(what + " is not written yet (still " + kUnwrittenText + ")");
            continue;
        }
        // GetFont() depends on the manager's current language, so the language is set first. It
        // stays on the last one checked.
        s_->manager->SetCurrentLanguage(static_cast<LanguageType>(lang));
        auto font = s_->manager->GetFont();
        if (!font)
            out.push_back("no font for " + std::string(kLanguages[lang - 1]));
        else if (const auto missing = font->MissingGlyphs(text); !missing.empty())
            out.push_back(what + " has " + std::to_string(missing.size()) + " characters its font cannot draw");
    }
    return out;
}

}  // namespace scr
