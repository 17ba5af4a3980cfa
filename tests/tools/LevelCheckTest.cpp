// scrubla --check-levels over a copy of the built content whose catalogue plays a small
// fixture level, once as it is and once per kind of breakage a level designer can make:
// each must fail that level with a line that says where and why.
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameBinary.h"

namespace {

using nlohmann::json;
using scrubla_test::GameBinary;
using scrubla_test::Outcome;
using scrubla_test::ReadAll;
namespace fs = std::filesystem;

// Each test works on its own private copy of the content: it edits files there through Read and
// Write, runs the real binary with Check, and judges the printed lines and the exit code. Edits
// stay until a test writes the old value back, so a test with several runs must undo one fault
// before it looks for the next.
class LevelCheck : public GameBinary {
protected:
    // Root of the copy. The paths given to Read and Write are relative to it, and the checker is
    // pointed at it with --content-dir.
    fs::path content;
    void SetUp() override {
        GameBinary::SetUp();
        content = dir / "copy";
        fs::copy(SCRUBLA_BUILD_DIR "/content", content, fs::copy_options::recursive);
        // Every level of the catalogue becomes the small fixture, with its description in
        // every language, so each run of the checker stays quick (also under sanitizers).
        for (const char* f : {"probe_level.json", "probe_back.sprite.json"})
            fs::copy_file(fs::path(SCRUBLA_SOURCE_DIR "/tests/fixtures/levels") / f, content / "levels" / f,
                          fs::copy_options::overwrite_existing);
        // Only the values are zeroed and the arrays keep their length, so the checker still walks
        // as many levels as the real catalogue has. Each level's pair becomes (0, 0), which the
        // one-entry pool written below answers.
        json index = Read("levels/level_index.json");
        for (auto& v : index["subsceneIndices"]) v = 0;
        for (auto& v : index["subIndices"]) v = 0;
        Write("levels/level_index.json", index);
        Write("levels/pool_0.json", {{"levelPrefabs_1", {kProbe}}});
        // A table row is the key followed by thirteen tab-separated texts, one per language. The
        // loop has to give all thirteen.
        std::string row = "9001";
        for (int lang = 1; lang <= 13; ++lang) row += "\tScrape the mud off";
        AppendRow(row);
    }
    // Relative to the content root. The same string is looked for in the FAIL lines, so the
    // checker has to name the file in this form.
    static constexpr const char* kProbe = "levels/probe_level.json";
    // A valid point this far right on the probe's mud lies just inside its visible edge.
    static constexpr double kEdgeX = 1.5;
    // The table is read in full before the output stream opens, because opening it truncates the
    // file. A newline goes in first only when the table is not empty and does not end in one, so
    // the new row never runs on from the last one and no blank line appears.
    void AppendRow(const std::string& row) {
        const std::string table = ReadAll(content / "localization/language_table.tsv");
        std::ofstream(content / "localization/language_table.tsv")
            << table << (table.empty() || table.back() == '\n' ? "" : "\n") << row << "\n";
    }
    // Text that is not valid JSON makes the parse throw, which fails the test at that point.
    json Read(const std::string& rel) { return json::parse(ReadAll(content / rel)); }
    // Replaces the whole file. The stream is a temporary, so it is flushed and closed by the end
    // of the statement, before a following Check starts the game.
    void Write(const std::string& rel, const json& j) { std::ofstream(content / rel) << j.dump(1); }
    Outcome Check() { return Start({"--check-levels", "--content-dir", content.string()}); }
    // The checker's lines for designed level 1 (its own, its problems', its stages').
    static std::string LevelOne(const std::string& out) {
        std::string lines;
        std::istringstream in(out);
        // The number is padded to two places, so level 1 prints as "level  1 " with two blanks and
        // "level 10 " does not match. If nothing matches the result is empty, and a test that only
        // looks for the absence of a text would then pass; look for a text that must be there as
        // well.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("level  1 ", 0) == 0) lines += line + "\n";
        return lines;
    }
};

// Every node of a template, depth first.
void ForEachNode(json& node, const std::function<void(json&)>& fn) {
    // The node comes before its children, and fn may edit it in place. It must not add or remove
    // siblings of that node, because the loop below is iterating over the array that holds them.
    fn(node);
    if (node.contains("children"))
        for (auto& c : node["children"]) ForEachNode(c, fn);
}
// Gives a pointer into root itself, so writing through it edits the template. It is good only
// until an array on the way to it grows or shrinks, and it is null when no node carries the type.
json* FirstComponent(json& root, const std::string& type) {
    json* found = nullptr;
    ForEachNode(root, [&](json& n) {
        // The walk cannot be stopped early, so once a match is found the remaining nodes are
        // visited but passed over. This keeps the first match in depth-first order.
        if (found || !n.contains("components")) return;
        for (auto& c : n["components"])
            if (!found && c.value("type", "") == type) found = &c;
    });
    return found;
}

TEST_F(LevelCheck, PrintsALinePerLevelAndASummary) {
    Outcome r = Check();
    const json index = Read("levels/level_index.json");
    const size_t n = index["subIndices"].size();
    // Levels are numbered from 1 and padded to two places, so the heads looked for run "level  1
    // ", "level  2 " and on to "level 10 ".
    for (size_t i = 1; i <= n; ++i) {
        char head[16];
        std::snprintf(head, sizeof head, "level %2zu ", i);
        EXPECT_NE(r.out.find(head), std::string::npos) << head << "\n" << r.out;
    }
    EXPECT_NE(r.out.find(std::to_string(n) + " levels checked: "), std::string::npos) << r.out;
    // The real skins are checked too, so this does not demand a pass; it demands that the exit
    // code agrees with the text: 1 if FAIL stands anywhere, otherwise 0.
    EXPECT_EQ(r.code, r.out.find("FAIL") == std::string::npos ? 0 : 1) << r.out;
}

TEST_F(LevelCheck, EachBreakageFailsItsLevelWithFileObjectAndField) {
    struct Case {
        const char* name;
        std::function<void(json&)> breakLevel;  // edits the first level's template
        // Texts that level 1's lines must hold after the edit and must not hold before it.
        std::vector<const char*> mentions;
        std::vector<const char*> absent = {};  // what a right check must not say
    };
    const Case cases[] = {
        {"a missing asset",
         [](json& t) { (*FirstComponent(t, "SpriteRenderer"))["sprite"] = "art/levels/no_such_picture.png"; },
         {"no_such_picture.png", "SpriteRenderer.sprite", "object "}},
        {"a point list that is not pairs",
         [](json& t) { (*FirstComponent(t, "PointCollection"))["points"] = json::parse("[[0.5], [0.1, 0.2]]"); },
         {"field \"PointCollection.points[0]\": expected [x, y]"}},
        {"a stage naming a mask the template lacks",
         [](json& t) {
             // The path starts with the template's real root name, so only the last part fails to
             // resolve.
             t["components"][0]["stages"][0]["rendererMasks"] = {t["name"].get<std::string>() + "/NoSuchLayer"};
         },
         {"NoSuchLayer"}},
        {"invalid points a careless stroke misses",
         [](json& t) { t["children"][2]["components"][0]["points"] = json::parse("[[40, 40]]"); },
         {"stage 1: a straight swipe through the valid points solved it; its invalid points must "
          "stop careless strokes",
          "stage 1: the straight swipe from", "invalid point (40.00, 41.65) lies outside the picture"}},
        {"nothing to keep",
         [](json& t) { t["children"].erase(2); },
         {"stage 1: nothing to keep: scrubbing everything would win"}},
        {"a valid point off the layer to erase",
         [](json& t) {
             // Points are local to their object, while messages give world positions. This object
             // stands at y 1.5, so -2.5 is reported as -1.00.
             t["children"][1]["components"][2]["points"].push_back({0, -2.5});
         },
         {"stage 1: valid point (0.00, -1.00) is off the layer to erase"}},
        {"a stage no stroke can solve",
         [](json& t) {
             // An invalid point on top of a valid one.
             t["children"][1]["components"].push_back(
                 {{"type", "PointCollection"}, {"valid", false}, {"points", json::parse("[[0, 0.6]]")}});
         },
         {"stage 1: no stroke solves it"}},
        {"a keep-point beside the target",
         [](json& t) {
             // The keep-points' object stands at y 1.65, so this one is at (1.90, 1.65). The mud
             // reaches at least (1.50, 1.50), about 0.43 away, which is well under the 0.84 asked
             // for.
             t["children"][2]["components"][0]["points"].push_back({1.9, 0});
         },
         {"stage 1: keep-point (1.90, 1.65) lies 0.", "from the visible target (at least 2 x r_max = 0.84)"}},
        {"a keep-point on an object drawn over the target, beside a valid point",
         [](json& t) {
             // Lands at (0.30, 1.65), exactly 0.70 left of the Lid's keep-point at (1.00, 1.65).
             t["children"][1]["components"][2]["points"].push_back({0.3, 0.15});
             // The Lid's sorting order puts it above the mud, so its keep-point is over the target
             // but not on a visible part of it. The checker must report the distance to what still
             // shows, not claim that the point lies on the target.
             t["children"].push_back(
                 json::parse(R"({ "name": "Lid", "transform": { "position": [1.0, 1.65, 0], "scale": 2 },
                 "components": [ { "type": "SpriteRenderer", "sprite": "art/erase/brush.png", "sortingOrder": 5,
                                   "color": [0.2, 0.2, 0.6, 1] },
                                 { "type": "PointCollection", "valid": false, "points": [[0, 0]] } ] })"));
         },
         {"stage 1: keep-point (1.00, 1.65) lies 0.6",
          "stage 1: keep-point (1.00, 1.65) lies 0.70 from valid point (0.30, 1.65)"},
         {"keep-point (1.00, 1.65) lies on the visible target"}},
        {"a valid point at the target's edge",
         [](json& t) {
             // World position (1.50, 1.50). The expected text stops at "0.0", so the test asks for
             // a margin under 0.1 without fixing its last digit.
             t["children"][1]["components"][2]["points"].push_back({kEdgeX, 0});
         },
         {"stage 1: valid point (1.50, 1.50) lies only 0.0"}},
        {"a keep-point in the middle of the target",
         [](json& t) {
             // 1.65 - 0.35 puts the point at height 1.30, in the way of both the sideways and the
             // up-and-down scrub.
             t["children"][2]["components"][0]["points"].push_back({0, -0.35});
         },
         {"stage 1: keep-point (0.00, 1.30) lies on the visible target",
          "stage 1: a person's scrub loses with eraser_0 (radius 0.31): across it touches keep-point (0.00, 1.30); "
          "down it "
          "touches keep-point (0.00, 1.30)"}},
        {"the same, announced as a trick",
         [](json& t) {
             t["children"][2]["components"][0]["points"].push_back({0, -0.35});
             // The keep-point is the same as in the case before. The flag drops only the scrub;
             // the complaint about the point's place must remain.
             t["components"][0]["stages"][0]["trick"] = true;
         },
         {"stage 1: keep-point (0.00, 1.30) lies on the visible target", "a trick stage (no scrub asked)"},
         {"a person's scrub loses"}},
        {"hint masks that are not the stage's layers or come twice",
         [](json& t) {
             // Spot is a real object with a mask of its own, so the complaint can only be that the
             // stage does not list it, not that it is missing.
             t["children"].push_back(json::parse(R"({ "name": "Spot", "transform": { "position": [0, -2, 0] },
                 "components": [ { "type": "SpriteRenderer", "sprite": "art/erase/sandbox_cover.png", "sortingOrder": 1 },
                                 { "type": "SpriteRendererMask", "width": 64, "height": 64 } ] })"));
             // One list carries both faults: Spot is foreign to the stage, and Mud comes twice.
             t["components"][0]["stages"][0]["hintMasks"] = {"Probe/Mud", "Probe/Spot", "Probe/Mud"};
         },
         {"stage 1: hint mask Spot is not one of its rendererMasks", "stage 1: hint mask Mud is listed twice"}},
    };
    const std::string file = kProbe;
    const json original = Read(file);
    // The untouched fixture is the baseline. The asserts below end the test if it does not pass,
    // since a failure after an edit would then prove nothing.
    const std::string before = LevelOne(Check().out);
    ASSERT_NE(before.find(" ok "), std::string::npos) << before;
    ASSERT_EQ(before.find("FAIL"), std::string::npos) << before;
    for (const Case& c : cases) {
        // Each case edits a new copy of the original, so breakages never add up.
        json t = original;
        c.breakLevel(t);
        Write(file, t);
        Outcome r = Check();
        EXPECT_EQ(r.code, 1) << c.name;
        const std::string line = LevelOne(r.out);
        EXPECT_NE(line.find("FAIL"), std::string::npos) << c.name << ": " << line;
        EXPECT_NE(line.find(file), std::string::npos) << c.name << ": " << line;
        for (const char* m : c.mentions) {
            EXPECT_NE(line.find(m), std::string::npos) << c.name << ": wants \"" << m << "\" in\n" << line;
            // A text already present in the baseline would be found whether or not the breakage
            // was noticed, so such a mention is refused as worthless.
            EXPECT_EQ(before.find(m), std::string::npos) << c.name << ": \"" << m << "\" already in\n" << before;
        }
        for (const char* m : c.absent)
            EXPECT_EQ(line.find(m), std::string::npos) << c.name << ": \"" << m << "\" in\n" << line;
    }
}

TEST_F(LevelCheck, CatalogueAndTextFaultsAreNamed) {
    json index = Read("levels/level_index.json");
    const json good = index;
    // The pool holds a single template, so 0 is the only index that exists in it.
    index["subIndices"][0] = 99;
    Write("levels/level_index.json", index);
    Outcome r = Check();
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(LevelOne(r.out).find("subIndices = 99"), std::string::npos) << r.out;

    index = good;
    // All three tables are cut together so that their lengths agree and only the count is at
    // fault. More than 20 are needed, so 20 is the largest count that must still fail.
    for (const char* key : {"subsceneIndices", "subIndices", "levelIconIndices_Config_1"})
        index[key].get_ref<json::array_t&>().resize(20);
    // The second level takes the first one's icon, so this run shows the repeated icon beside the
    // short catalogue.
    index["levelIconIndices_Config_1"][1] = index["levelIconIndices_Config_1"][0];
    Write("levels/level_index.json", index);
    r = Check();
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("catalogue  FAIL  levels/level_index.json: subIndices has 20 levels; more than 20 are needed"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("repeats an icon"), std::string::npos) << r.out;
    // Tables of unequal length name the level that has lost its place.
    index = good;
    // Only one table loses its last entry. With 30 levels, say, the tables would hold 30 and 29
    // entries, and level 30 is the one to be named.
    index["subIndices"].get_ref<json::array_t&>().pop_back();
    Write("levels/level_index.json", index);
    r = Check();
    EXPECT_EQ(r.code, 1);
    const std::string n = std::to_string(good["subIndices"].size());
    EXPECT_NE(r.out.find("catalogue  FAIL  levels/level_index.json: subsceneIndices has " + n +
                         " entries and subIndices " + std::to_string(good["subIndices"].size() - 1) + ", so level " +
                         n + " has no place in its sub-scene\n"),
              std::string::npos)
        << r.out;
    // The catalogue has to be whole again, or the exit code of the next run would say nothing
    // about the texts.
    Write("levels/level_index.json", good);

    // The fixture's key again, later in the table: one text missing, one that the
    // language's font cannot draw.
    json level = Read(kProbe);
    // Moves the fixture to another key, so the good row that SetUp added for 9001 no longer serves
    // it.
    level["components"][0]["designId"] = 9002;
    Write(kProbe, level);
    const std::string key = "9002";
    std::string row = key + "\t漢字 only";
    // The English text is already in the row, so the loop starts at language 2, Vietnamese, and
    // leaves that one empty; 3 to 13 get plain text. The two Chinese characters take six bytes in
    // UTF-8, so the expected count of 2 also shows that characters are counted, not bytes.
    for (int lang = 2; lang <= 13; ++lang) row += lang == 2 ? "\t" : "\tsome text";
    AppendRow(row);
    r = Check();
    EXPECT_EQ(r.code, 1);
    const std::string line = LevelOne(r.out);
    EXPECT_NE(line.find("Vietnamese text of key \"" + key + "\" is empty"), std::string::npos) << line;
    EXPECT_NE(line.find("English text of key \"" + key + "\" has 2 characters its font cannot draw"), std::string::npos)
        << line;
}

TEST_F(LevelCheck, ClippedArtAndSkinRadiiAreMeasuredNotTrusted) {
    // The probe's backdrop fills its texture to the edge on purpose; unmarked, it is clipped art.
    json back = Read("levels/probe_back.sprite.json");
    back.erase("fullBleed");
    Write("levels/probe_back.sprite.json", back);
    Outcome r = Check();
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(
        LevelOne(r.out).find("level  1  sprite levels/probe_back.sprite.json: its art touches the top, bottom, left "
                             "and right edges of its texture (clipped)"),
        std::string::npos)
        << r.out;
    // Mended before the skin is edited, so that the next failing exit code comes from the sponge.
    back["fullBleed"] = true;
    Write("levels/probe_back.sprite.json", back);

    // The sponge typed at the radius it had before it was measured.
    json sponge = Read("erase/eraser_4.eraser.json");
    const json measured = sponge;
    // Only the typed number changes. The checker must set it against the 0.4 the eraser clears,
    // and eraser_0 must still read ok, so the fault stays with its own skin.
    sponge["detectPointRadius"] = 0.32;
    Write("erase/eraser_4.eraser.json", sponge);
    r = Check();
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("skin eraser_4  FAIL  detects within 0.32 but clears 0.4"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("skin eraser_0  ok "), std::string::npos) << r.out;
    Write("erase/eraser_4.eraser.json", measured);
}

// The target is what the hint names: another erasable layer of the stage is a decoy the
// eraser visibly changes, so a keep-point at its centre is fair until the hint names it too.
TEST_F(LevelCheck, KeepPointsMaySitOnADecoyTheHintDoesNotName) {
    const json original = Read(kProbe);
    json t = original;
    t["children"].push_back(json::parse(R"({ "name": "Decoy", "transform": { "position": [0, -2, 0] },
        "components": [ { "type": "SpriteRenderer", "sprite": "art/erase/sandbox_cover.png", "sortingOrder": 1 },
                        { "type": "SpriteRendererMask", "width": 64, "height": 64 },
                        { "type": "PointCollection", "valid": false, "points": [[0, 0]] } ] })"));
    // Decoy becomes erasable in this stage while hintMasks is left as it was. Its keep-point sits
    // at its own origin, world (0.00, -2.00).
    t["components"][0]["stages"][0]["rendererMasks"] = {"Probe/Mud", "Probe/Decoy"};
    Write(kProbe, t);
    Outcome r = Check();
    std::string line = LevelOne(r.out);
    EXPECT_EQ(r.code, 0) << line;
    EXPECT_EQ(line.find("FAIL"), std::string::npos) << line;

    // Nothing else differs from the passing run, so the new failure can come only from the hint
    // naming Decoy.
    t["components"][0]["stages"][0]["hintMasks"] = {"Probe/Mud", "Probe/Decoy"};
    Write(kProbe, t);
    r = Check();
    line = LevelOne(r.out);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(line.find("keep-point (0.00, -2.00) lies on the visible target"), std::string::npos) << line;
    Write(kProbe, original);
}

// Points on a moving object are judged over their loop: a keep-point whose swing comes
// near the target fails at that phase, a valid point going round on the target is waited
// for and the stage is solved with every skin.
TEST_F(LevelCheck, MovingPointsAreCheckedOverTheirLoop) {
    const json original = Read(kProbe);
    // Builds an object that swings between its own position and that of a marker named after it
    // with "To" added. The caller must add that marker too. Yoyo plays the 1 s move forth and
    // back, so the full loop is 2.00 s, or 120 frames at 60 a second.
    auto mover = [](const std::string& name, bool valid, json from) {
        return json{{"name", name},
                    {"transform", {{"position", from}}},
                    {"components",
                     {{{"type", "TweenTranslate"},
                       {"subject", "Probe/" + name},
                       {"target", "Probe/" + name + "To"},
                       {"duration", 1},
                       {"loop", -1},
                       {"loopType", "Yoyo"},
                       {"playOnAwake", true}},
                      {{"type", "PointCollection"}, {"valid", valid}, {"isStatic", false}, {"points", {{0, 0}}}}}}};
    };
    auto mark = [](const std::string& name, json at) {
        return json{{"name", name}, {"transform", {{"position", at}}}};
    };

    json t = original;
    // The swing runs from x 2.5 in to 1.7, 0.8 nearer the mud than where the file places it. The
    // message must therefore give a time in the loop as well as a distance.
    t["children"].push_back(mover("Bug", false, {2.5, 0.6, 0}));
    t["children"].push_back(mark("BugTo", {1.7, 0.6, 0}));
    Write(kProbe, t);
    Outcome r = Check();
    EXPECT_EQ(r.code, 1);
    std::string line = LevelOne(r.out);
    EXPECT_NE(line.find("from the visible target (at least 2 x r_max = 0.84) at "), std::string::npos) << line;
    EXPECT_NE(line.find("s of its 2.00 s loop"), std::string::npos) << line;
    EXPECT_NE(line.find("moving, loop 120 frames"), std::string::npos) << line;

    t = original;
    // A valid point this time, crossing the mud from x -0.7 to 0.7. Exit code 0 shows that
    // movement alone is no fault, and the loop length in the line shows that the point was treated
    // as moving.
    t["children"].push_back(mover("Fly", true, {-0.7, 1.0, 0}));
    t["children"].push_back(mark("FlyTo", {0.7, 1.0, 0}));
    Write(kProbe, t);
    r = Check();
    line = LevelOne(r.out);
    EXPECT_EQ(r.code, 0) << line;
    EXPECT_NE(line.find(" ok "), std::string::npos) << line;
    EXPECT_NE(line.find("moving, loop 120 frames"), std::string::npos) << line;
    Write(kProbe, original);
}

}  // namespace
