/*
 * Measures a level's SVG layers by their viewBox and writes the files that make them a playable
 * level. MakeNewLevel() first works out the stages, the next design id and the place in the
 * catalogue, and looks for files in the way before its first write. It then writes sprite files,
 * template, pool, catalogue and description row in that order, so the catalogue names the level
 * after its files exist. The JSON is put together as text, so commas between entries are decided
 * by hand.
 */
#include "editor/NewLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <vector>

#include "editor/LevelFile.h"
#include "engine/content/Assets.h"
#include "engine/math/Types.h"

namespace scr {
namespace {

namespace fs = std::filesystem;

struct Box {
    float x = 0, y = 0, w = 0, h = 0;  // the SVG viewBox
    // Converts hundredths to world units and turns y upwards. A viewBox of "100 -300 200 100" has
    // its centre at (2, 2.5).
    eng::Vec2 Centre() const { return {(x + w / 2) / 100.0f, -(y + h / 2) / 100.0f}; }
};

// False covers a file that cannot be read, one without a matching viewBox, and an empty box. Width
// and height must be positive because the pivot is later divided by them.
bool ViewBox(const fs::path& svg, Box& b) {
    std::string text;
    if (!ReadWholeFile(svg.string(), text)) return false;
    std::smatch m;
    // Accepts numbers parted by spaces or commas, in double quotes. Just the origin may be
    // negative.
    static const std::regex re(R"(viewBox\s*=\s*"\s*(-?[\d.]+)[\s,]+(-?[\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)\s*")");
    if (!std::regex_search(text, m, re)) return false;
    b = {std::stof(m[1]), std::stof(m[2]), std::stof(m[3]), std::stof(m[4])};
    return b.w > 0 && b.h > 0;
}

std::string Num(float v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, double(v));
    std::string s = buf;
    // Trailing zeros are cut only behind a decimal point, so "100" stays whole while "2.50"
    // becomes "2.5" and "3.00" becomes "3". A small negative that rounds to "-0" is written as
    // "0".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

std::string IntList(const std::vector<int>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
    return s + "]";
}

// Hands back the exit code, so a failed check can end the caller with a single return.
int Fail(const std::string& why) {
    std::fprintf(stderr, "scrubla: --new-level: %s\n", why.c_str());
    return 2;
}

}  // namespace

int MakeNewLevel(const std::string& name, const std::string& description) {
    // The name goes unescaped into file names and JSON strings below, which this narrow set of
    // characters allows.
    static const std::regex okName("[a-z][a-z0-9_]*");
    if (!std::regex_match(name, okName))
        return Fail("NAME is the files' stem: lowercase letters, digits and _ (\"" + name + "\" is not)");
    // The designer's content: where the build's sources are, else the folder given.
    std::string rootText;
    fs::path root = eng::Assets::ContentDir();
    // The file's text is used as a path, so a trailing newline or space has to go first.
    if (ReadWholeFile((root / ".source").string(), rootText)) {
        while (!rootText.empty() && (rootText.back() == '\n' || rootText.back() == ' ')) rootText.pop_back();
        root = rootText;
    }
    const fs::path art = root / "art/levels";
    std::error_code ec;
    Box back;
    if (!ViewBox(art / (name + "_back.svg"), back))
        return Fail((art / (name + "_back.svg")).string() + " is missing or has no viewBox");
    std::vector<Box> targets;
    std::vector<bool> steps;
    // Counting stops at the first gap: with target1 and target3 but no target2 the level has one
    // stage. `steps` runs parallel to `targets` and records whether that stage has a step picture.
    for (int k = 1;; ++k) {
        Box b;
        if (!ViewBox(art / (name + "_target" + std::to_string(k) + ".svg"), b)) break;
        targets.push_back(b);
        Box s;
        steps.push_back(ViewBox(art / (name + "_step" + std::to_string(k) + ".svg"), s));
    }
    if (targets.empty()) return Fail((art / (name + "_target1.svg")).string() + " is missing or has no viewBox");

    // The catalogue and the next design id.
    const fs::path indexFile = root / "levels/level_index.json";
    std::string indexText;
    if (!ReadWholeFile(indexFile.string(), indexText)) return Fail("cannot read " + indexFile.string());
    const auto index = nlohmann::json::parse(indexText, nullptr, false);
    // Parsing without exceptions gives a discarded value for bad JSON, which fails this test as an
    // array or a number would.
    if (!index.is_object()) return Fail(indexFile.string() + " is not JSON");
    // A missing key gives an empty list, and entries that are not integers are skipped.
    auto ints = [&](const char* key) {
        std::vector<int> v;
        for (const auto& x : index.value(key, nlohmann::json::array()))
            if (x.is_number_integer()) v.push_back(x.get<int>());
        return v;
    };
    // Parallel lists with one entry per level, in level order: the sub-scene, the position inside
    // it and the icon index.
    std::vector<int> subscenes = ints("subsceneIndices"), positions = ints("subIndices"),
                     icons = ints("levelIconIndices_Config_1");
    // The next id is one above the highest found in the level files or implied by the icons, where
    // an icon index is the id less one. With 12 as the highest id in the files and 12 as the
    // highest icon index, the icon stands for 13 and the new level gets 14.
    int design = 0;
    for (const auto& e : fs::directory_iterator(root / "levels", ec)) {
        std::string text;
        if (e.path().extension() != ".json" || !ReadWholeFile(e.path().string(), text)) continue;
        static const std::regex id(R"("designId"\s*:\s*(\d+))");
        std::smatch m;
        // The first designId in the text is taken by pattern, so a level file need not be valid
        // JSON to hold its number.
        if (std::regex_search(text, m, id)) design = std::max(design, std::stoi(m[1]));
    }
    for (int i : icons) design = std::max(design, i + 1);
    ++design;
    char stem[32];
    std::snprintf(stem, sizeof stem, "level_%02d", design);
    const std::string levelPath = std::string("levels/") + stem + ".json";
    // Skips the six characters of "level_": id 7 gives the stem level_07 and the root name
    // Level_07.
    const std::string root_name = std::string("Level_") + (stem + 6);
    if (fs::exists(root / levelPath, ec)) return Fail((root / levelPath).string() + " exists already");

    // The level joins the sub-scene of the last entry unless that one already has ten. With ten
    // entries for 0 and three for 1 it goes to 1 at position 3; with ten for 1 as well, a new
    // sub-scene 2 is opened. The maximum is used there because the last entry need not be the
    // highest.
    int sub = subscenes.empty() ? 0 : subscenes.back();
    const int inSub = int(std::count(subscenes.begin(), subscenes.end(), sub));
    const bool newSub = subscenes.empty() || inSub >= 10;
    if (newSub) sub = subscenes.empty() ? 0 : *std::max_element(subscenes.begin(), subscenes.end()) + 1;
    const fs::path poolFile = root / ("levels/pool_" + std::to_string(sub) + ".json");
    const fs::path sceneFile = root / ("scenes/LevelSubscene_" + std::to_string(sub) + ".json");
    if (newSub && (fs::exists(poolFile, ec) || fs::exists(sceneFile, ec)))
        return Fail(poolFile.string() + " or " + sceneFile.string() + " exists already");

    // Sprite files: the pivot at the viewBox origin.
    std::vector<std::pair<std::string, Box>> layers = {{name + "_back", back}};
    for (size_t k = 0; k < targets.size(); ++k) {
        layers.push_back({name + "_target" + std::to_string(k + 1), targets[k]});
        if (steps[k]) {
            Box s;
            ViewBox(art / (name + "_step" + std::to_string(k + 1) + ".svg"), s);
            layers.push_back({name + "_step" + std::to_string(k + 1), s});
        }
    }
    // The whole list is checked before the first sprite is written, so a clash here is refused
    // with nothing changed on disk.
    for (const auto& [layer, b] : layers)
        if (fs::exists(art / (layer + ".sprite.json"), ec))
            return Fail((art / (layer + ".sprite.json")).string() + " exists already");
    std::string err;
    for (const auto& [layer, b] : layers) {
        // The pivot is a fraction of the box, with y measured from the bottom, and may lie outside
        // 0 to 1. For "100 -300 200 100" it is (-0.5, -2): the layer, 2 units wide and 1 high,
        // then starts at x 1 and y 2, which agrees with the centre (2, 2.5).
        const std::string sprite = "{\"texture\": \"art/levels/" + layer + ".png\", \"pivot\": [" + Num(-b.x / b.w, 5) +
                                   ", " + Num((b.h + b.y) / b.h, 5) + "], \"pixelsPerUnit\": 200" +
                                   (layer == name + "_back" ? ", \"fullBleed\": true" : ", \"meshType\": \"tight\"") +
                                   "}\n";
        if (!WriteWholeFile((art / (layer + ".sprite.json")).string(), sprite, &err)) return Fail(err);
    }

    // The template.
    const std::string n = root_name;
    std::string stages, children;
    children +=
        "    {\"name\": \"Picture\", \"components\": [{\"type\": \"SpriteRenderer\", \"sprite\": \"art/levels/" + name +
        "_back.sprite.json\", \"sortingOrder\": -10}]},\n";
    for (size_t k = 0; k < targets.size(); ++k) {
        const std::string K = std::to_string(k + 1), target = n + "/Target" + K;
        const bool last = k + 1 == targets.size();
        // A solved stage enables the next Step object. The last stage enables Solved if it has a
        // step picture, and otherwise its objectEnabled key is left out.
        std::string enabled;
        if (!last)
            enabled = n + "/Step" + std::to_string(k + 2);
        else if (steps[k])
            enabled = n + "/Solved";
        stages += std::string("      {\"rendererMasks\": [\"") + target + "\"], \"hintMasks\": [\"" + target +
                  "\"], \"objectDisabled\": \"" + target + "\"" +
                  (enabled.empty() ? "" : ", \"objectEnabled\": \"" + enabled + "\"") + "}" + (last ? "\n" : ",\n");
        // Earlier targets lie on top: three targets get the orders 8, 7 and 6, above the step
        // pictures at 1 and the back picture at -10.
        children += "    {\"name\": \"Target" + K +
                    "\", \"components\": [{\"type\": \"SpriteRenderer\", \"sprite\": \"art/levels/" + name + "_target" +
                    K + ".sprite.json\", \"sortingOrder\": " + std::to_string(5 + int(targets.size() - k)) +
                    "}, {\"type\": \"SpriteRendererMask\", \"width\": 256, \"height\": 256}]},\n";
    }
    for (size_t k = 0; k < targets.size(); ++k) {
        const std::string K = std::to_string(k + 1);
        const eng::Vec2 c = targets[k].Centre();
        // A first keep-point in the corner of the picture farthest from the target.
        const eng::Vec2 corners[4] = {{-2.2f, 2.4f}, {1.4f, 2.0f}, {-2.2f, -2.8f}, {2.2f, -2.8f}};
        // The comparison is strict, so the earlier corner wins a tie. For a target centred at (2,
        // 2.5) the result is (-2.2, -2.8), about 6.8 units away.
        eng::Vec2 keep = corners[0];
        for (eng::Vec2 q : corners)
            if (glm::length(q - c) > glm::length(keep - c)) keep = q;
        // The picture for a solved stage belongs to the following Step, which is what that stage
        // enables. NAME_step1 thus sits in Step2, and the last stage's picture goes to Solved
        // below.
        std::string picture;
        if (k > 0 && steps[k - 1])
            picture =
                "      {\"name\": \"Picture\", \"components\": [{\"type\": \"SpriteRenderer\", \"sprite\": "
                "\"art/levels/" +
                name + "_step" + std::to_string(k) + ".sprite.json\", \"sortingOrder\": 1}]},\n";
        // Step1 alone starts active; the later ones wait for their stage's objectEnabled.
        children += "    {\"name\": \"Step" + K + "\", \"active\": " + (k == 0 ? "true" : "false") +
                    ", \"children\": [\n" + picture +
                    "      {\"name\": \"Erase\", \"components\": [{\"type\": \"PointCollection\", \"valid\": true, "
                    "\"points\": [[" +
                    Num(LevelFile::Round(c.x), 2) + ", " + Num(LevelFile::Round(c.y), 2) + "]]}]},\n" +
                    "      {\"name\": \"Keep\", \"components\": [{\"type\": \"PointCollection\", \"valid\": false, "
                    "\"points\": [[" +
                    Num(keep.x, 2) + ", " + Num(keep.y, 2) + "]]}]}\n    ]}";
        // A comma is needed when another Step follows or when Solved will close the list, since
        // JSON allows none after the last entry.
        children += (k + 1 < targets.size() || steps.back()) ? ",\n" : "\n";
    }
    if (steps.back())
        children +=
            "    {\"name\": \"Solved\", \"active\": false, \"components\": [{\"type\": \"SpriteRenderer\", "
            "\"sprite\": \"art/levels/" +
            name + "_step" + std::to_string(targets.size()) + ".sprite.json\", \"sortingOrder\": 1}]}\n";
    // The description is free text, so it passes through the JSON library to be quoted and
    // escaped. Without one the name stands in.
    const std::string text = nlohmann::json(description.empty() ? name : description).dump();
    const std::string level = "{ \"name\": \"" + n +
                              "\",\n  \"components\": [ { \"type\": \"LevelController\", "
                              "\"description\": " +
                              text + ", \"designId\": " + std::to_string(design) + ", \"stages\": [\n" + stages +
                              "  ] } ],\n  \"children\": [\n" + children + "  ]\n}\n";
    if (!WriteWholeFile((root / levelPath).string(), level, &err)) return Fail(err);

    // The sub-scene's pool, and the sub-scene when it is a new one.
    if (newSub) {
        const std::string pool = "{ \"levelPrefabs_1\": [\n    \"" + levelPath + "\"\n] }\n";
        const std::string scene =
            "[\n  { \"name\": \"SubLevelPool\", \"components\": [\n      { \"type\": "
            "\"SubLevelPoolController\", \"subLevelPool\": \"levels/pool_" +
            std::to_string(sub) + ".json\" } ] }\n]\n";
        if (!WriteWholeFile(poolFile.string(), pool, &err) || !WriteWholeFile(sceneFile.string(), scene, &err))
            return Fail(err);
    } else {
        std::string pool;
        if (!ReadWholeFile(poolFile.string(), pool)) return Fail("cannot read " + poolFile.string());
        // The new path is put in behind the last quoted entry before the closing bracket, which
        // keeps the rest of the pool's text as it is.
        const size_t close = pool.rfind(']');
        const size_t lastQuote = pool.rfind('"', close);
        if (close == std::string::npos || lastQuote == std::string::npos)
            return Fail(poolFile.string() + " has no list");
        pool.insert(lastQuote + 1, ",\n    \"" + levelPath + "\"");
        if (!WriteWholeFile(poolFile.string(), pool, &err)) return Fail(err);
    }
    subscenes.push_back(sub);
    // Positions count from 0, so a sub-scene that held three levels gives 3, the place of the path
    // just appended to its pool.
    positions.push_back(newSub ? 0 : inSub);
    icons.push_back(design - 1);
    // The catalogue is written anew from the three lists rather than spliced, so a further key in
    // it would have to be read and written here as well.
    const std::string catalogue = "{\n  \"subsceneIndices\": " + IntList(subscenes) +
                                  ",\n  \"subIndices\": " + IntList(positions) +
                                  ",\n  \"levelIconIndices_Config_1\": " + IntList(icons) + "\n}\n";
    if (!WriteWholeFile(indexFile.string(), catalogue, &err)) return Fail(err);

    // The description: English given, the other twelve languages marked as unwritten.
    const fs::path table = root / "localization/language_table.tsv";
    std::string rows;
    if (!ReadWholeFile(table.string(), rows)) return Fail("cannot read " + table.string());
    // Without a final newline the new row would run on from the end of the last one.
    if (!rows.empty() && rows.back() != '\n') rows += '\n';
    // The id, the English text and twelve marks make the 14 cells a table line must have.
    std::string row = std::to_string(design) + "\t" + (description.empty() ? name : description);
    for (int k = 0; k < 12; ++k) row += std::string("\t") + kUnwritten;
    rows += row + "\n";
    if (!WriteWholeFile(table.string(), rows, &err)) return Fail(err);

    // The level number is the length of the catalogue after the new entry and can differ from the
    // design id. It is this number, not the id, that the hint below passes to --edit.
    std::printf("new level %d (design id %d): %s, %zu stage%s, in LevelSubscene_%d at %d%s\n", int(subscenes.size()),
                design, (root / levelPath).string().c_str(), targets.size(), targets.size() == 1 ? "" : "s", sub,
                positions.back(), newSub ? " (a new sub-scene)" : "");
    std::printf(
        "next: scripts/grid-cells (its cells in the level grids), build, place its points with  scrubla --edit %d  and "
        "write its 12 texts (\"%s\" in %s)\n",
        int(subscenes.size()), kUnwritten, table.string().c_str());
    return 0;
}

}  // namespace scr
