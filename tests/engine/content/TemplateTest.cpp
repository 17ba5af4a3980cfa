/*
 * Covers building objects from JSON templates, along with the scene registration and asset cache
 * that templates rely on. The fixture registers two component types and a file loader, then the
 * tests parse documents, build them and compare fields, references and log lines. Probe holds one
 * field for each kind of value under test and counts its Awake calls, which shows when objects
 * wake and that failed builds wake none. Registry, content directory, asset cache and that counter
 * are shared by the whole process, so SetUp puts them in a known state before each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"

namespace {

// The order must match the name list in Probe::Reflect: "Wild" is the third name and yields the
// third value.
enum class Kind { Plain, Fancy, Wild };

// Element type of a list field. It is a plain struct with its own Reflect, so its keys are checked
// like a component's and errors can point at "Probe.notes[1].speed".
struct Note {
    std::string text;
    float speed = 1;
    void Reflect(eng::FieldVisitor& f) {
        f.Field("text", text);
        f.Field("speed", speed);
    }
};

// Stands in as the asset type. It keeps the text it was loaded from, so a test can tell an old
// load from a new one.
struct Blob {
    std::string source;
};

class Probe : public eng::Component {
public:
    // Starts at a value no document here uses, so a field that was not written can be told from
    // one that was.
    int count = 7;
    float weight = 0.5f;
    bool flag = false;
    std::string label = "keep";
    eng::Vec2 offset{0};
    eng::Vec3 axis{0};
    eng::Vec2i cell{0};
    eng::Rgba tint{1, 1, 1, 1};
    Kind kind = Kind::Plain;
    std::vector<Note> notes;
    std::vector<int> numbers;
    // Both references are written as object paths. For buddy the path gives the object, for anchor
    // the Transform on that object.
    eng::Ref<eng::GameObject> buddy;
    eng::Ref<eng::Transform> anchor;
    std::shared_ptr<Blob> blob;
    // What Awake saw: refs must already point at their targets then.
    bool buddyAtAwake = false;

    // These names are the accepted JSON keys. A key that matches none of them, such as "cuont",
    // makes the build fail.
    void Reflect(eng::FieldVisitor& f) override {
        f.Field("count", count);
        f.Field("weight", weight);
        f.Field("flag", flag);
        f.Field("label", label);
        f.Field("offset", offset);
        f.Field("axis", axis);
        f.Field("cell", cell);
        f.Field("tint", tint);
        f.Field("kind", kind, {"Plain", "Fancy", "Wild"});
        f.Field("notes", notes);
        f.Field("numbers", numbers);
        f.Field("buddy", buddy);
        f.Field("anchor", anchor);
        f.Field("blob", blob);
    }
    void Awake() override {
        // Recorded here because a check made after Instantiate could not tell whether the
        // reference was set before or after waking.
        buddyAtAwake = static_cast<bool>(buddy);
        ++awakes;
    }
    // Shared by all instances and not touched by Engine::Reset, so SetUp zeroes it.
    static inline int awakes = 0;
};

class Other : public eng::Component {
public:
    // The path names an object, which must have a Probe on it. Pointing it at an object without
    // one is among the malformed cases.
    eng::Ref<Probe> probe;
    void Reflect(eng::FieldVisitor& f) override { f.Field("probe", probe); }
};

class TemplateTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        // Clears objects left in the engine before the test counts any.
        eng::Engine::Get().Reset();
        eng::ComponentRegistry::Register<Probe>("Probe");
        eng::ComponentRegistry::Register<Other>("Other");
        Probe::awakes = 0;
        dir = std::filesystem::temp_directory_path() / ("tpl_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "data");
        eng::Assets::SetContentDir(dir.string());
        // Reads only the first line of the file. A null result with err filled is how a loader
        // reports failure; a file holding "bad" triggers it on demand.
        eng::Assets::RegisterLoader<Blob>([](const std::string& file, std::string& err) -> std::shared_ptr<Blob> {
            std::ifstream in(file);
            std::string s;
            std::getline(in, s);
            if (s == "bad") {
                err = "blob is bad";
                return nullptr;
            }
            return std::make_shared<Blob>(Blob{s});
        });
        // Write needs the "data" directory made above.
        Write("data/a.blob", "alpha");
        Write("data/bad.blob", "bad");
    }
    void TearDown() override {
        eng::Engine::Get().Reset();
        // Without this a later test could be handed an asset cached from a directory that no
        // longer exists.
        eng::Assets::ClearCache();
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

// Gives every Probe field a value other than its default. Other on the root refers to Body, which
// comes later in the document, and Body refers to its later sibling Hidden, so references cannot
// be resolved in a single forward pass. A reference may be a plain path or an object with "ref";
// both forms appear.
const char* kGood = R"({
  "name": "Root",
  "transform": {"position": [1, 2, 3], "rotation": 90, "scale": 2},
  "components": [{"type": "Other", "probe": "Root/Body"}],
  "children": [
    {"name": "Body", "components": [{
        "type": "Probe", "count": 3, "weight": 2.5, "flag": true, "label": "hi",
        "offset": [1, -1], "axis": {"y": 4}, "cell": [2, 3], "tint": "#ff000080", "kind": "Wild",
        "notes": [{"text": "a"}, {"text": "b", "speed": 4}], "numbers": [5, 6, 7],
        "buddy": {"ref": "Root/Hidden"}, "anchor": "Root", "blob": "data/a.blob"}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Probe", "enabled": false}]}
  ]
})";

TEST_F(TemplateTest, BuildsTreeFieldsAndReferencesBeforeWaking) {
    auto tpl = eng::Template::Parse(kGood, "good.json");
    ASSERT_TRUE(tpl);
    // A good template must build without logging anything.
    eng::LogCapture cap;
    eng::GameObject* root = tpl->Instantiate();
    ASSERT_TRUE(root);
    EXPECT_TRUE(cap.lines().empty());
    EXPECT_EQ(root->name(), "Root");
    EXPECT_FLOAT_EQ(root->transform().localPosition().y, 2);
    // A single number for "rotation" turns about z.
    EXPECT_NEAR(root->transform().localEulerAngles().z, 90, 1e-3);
    EXPECT_FLOAT_EQ(root->transform().localScale().z, 2);
    ASSERT_EQ(root->transform().childCount(), 2);

    eng::GameObject* body = root->transform().GetChild(0)->gameObject();
    eng::GameObject* hidden = root->transform().GetChild(1)->gameObject();
    auto* p = body->GetComponent<Probe>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->weight, 2.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->offset, eng::Vec2(1, -1));
    // The object form sets only the axes it names; x and z keep their default 0.
    EXPECT_EQ(p->axis, eng::Vec3(0, 4, 0));
    EXPECT_EQ(p->cell, eng::Vec2i(2, 3));
    // The last two hex digits of "#ff000080" are alpha: 80 hex is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(p->tint.r, 1);
    EXPECT_EQ(p->kind, Kind::Wild);
    ASSERT_EQ(p->notes.size(), 2u);
    EXPECT_EQ(p->notes[1].text, "b");
    EXPECT_FLOAT_EQ(p->notes[0].speed, 1);  // absent keys keep defaults
    EXPECT_FLOAT_EQ(p->notes[1].speed, 4);
    EXPECT_EQ(p->numbers, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(p->buddy.get(), hidden);
    // Holds although Hidden comes after Body in the document and is inactive: the whole tree
    // exists and is linked before the first Awake.
    EXPECT_TRUE(p->buddyAtAwake);
    EXPECT_EQ(p->anchor.get(), &root->transform());
    ASSERT_TRUE(p->blob);
    EXPECT_EQ(p->blob->source, "alpha");
    EXPECT_EQ(root->GetComponent<Other>()->probe.get(), p);  // a reference to a later object

    EXPECT_FALSE(hidden->activeSelf());
    auto* hp = hidden->GetComponent<Probe>();
    // "enabled" belongs to the component and "active" to the object; this one has both switched
    // off.
    EXPECT_FALSE(hp->enabled());
    EXPECT_EQ(Probe::awakes, 1);  // the inactive one wakes only when activated
    EXPECT_EQ(hp->label, "keep");
    // Awake follows the object's activation, not the component's enabled flag, so the count rises
    // although this Probe is disabled.
    hidden->SetActive(true);
    EXPECT_EQ(Probe::awakes, 2);
}

TEST_F(TemplateTest, EachInstanceIsFreshAndRefersToItsOwnObjects) {
    // One parsed template serves both instances; building from it does not use it up.
    auto tpl = eng::Template::Parse(kGood, "good.json");
    eng::GameObject* holder = eng::GameObject::Create("Holder");
    eng::GameObject* a = tpl->Instantiate(&holder->transform());
    eng::GameObject* b = tpl->Instantiate(&holder->transform());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    EXPECT_EQ(holder->transform().childCount(), 2);
    auto* pb = b->transform().GetChild(0)->gameObject()->GetComponent<Probe>();
    // Both copies are called "Root" under the same holder, so a lookup by path in the scene could
    // find the first one. Paths are resolved inside the instance being built.
    EXPECT_EQ(pb->buddy.get(), b->transform().GetChild(1)->gameObject());
    EXPECT_EQ(b->GetComponent<Other>()->probe.get(), pb);
    // Both share the one loaded asset.
    EXPECT_EQ(pb->blob, a->transform().GetChild(0)->gameObject()->GetComponent<Probe>()->blob);
}

// One malformed document and the place its error line must name. The field is "-" when the fault
// lies in no single field.
struct BadCase {
    const char* doc;
    const char* object;  // expected object path in the error line
    const char* field;   // expected field in the error line
};

TEST_F(TemplateTest, MalformedTemplatesLogOneLineAndCreateNothing) {
    // A nameless or badly named child is reported by its index, as "R/children[0]". A slash in a
    // name is refused because it separates the parts of a path. A document with two roots counts
    // as malformed here because Instantiate builds exactly one.
    const BadCase cases[] = {
        {R"({"name": "R", "components": [{"type": "Nope"}]})", "\"R\"", "components[0].type"},
        {R"({"name": "R", "components": [{"type": "Probe", "count": "three"}]})", "\"R\"", "Probe.count"},
        {R"({"name": "R", "components": [{"type": "Probe", "count": 2.5}]})", "\"R\"", "Probe.count"},
        {R"({"name": "R", "components": [{"type": "Probe", "cuont": 2}]})", "\"R\"", "Probe.cuont"},
        {R"({"name": "R", "children": [{"name": "C", "components": [{"type": "Probe", "notes": [{}, {"speed": "x"}]}]}]})",
         "\"R/C\"", "Probe.notes[1].speed"},
        {R"({"name": "R", "components": [{"type": "Probe", "kind": "Tame"}]})", "\"R\"", "Probe.kind"},
        {R"({"name": "R", "components": [{"type": "Probe", "offset": [1]}]})", "\"R\"", "Probe.offset"},
        {R"({"name": "R", "components": [{"type": "Probe", "tint": "#12"}]})", "\"R\"", "Probe.tint"},
        {R"({"name": "R", "components": [{"type": "Probe", "buddy": "R/Missing"}]})", "\"R\"", "Probe.buddy"},
        {R"({"name": "R", "components": [{"type": "Other", "probe": "R"}]})", "\"R\"", "Other.probe"},
        {R"({"name": "R", "components": [{"type": "Probe", "blob": "data/none.blob"}]})", "\"R\"", "Probe.blob"},
        {R"({"name": "R", "components": [{"type": "Probe", "blob": "data/bad.blob"}]})", "\"R\"", "Probe.blob"},
        {R"({"name": "R", "components": [{"type": "Probe", "blob": "../../etc/passwd"}]})", "\"R\"", "Probe.blob"},
        {R"({"name": "R", "transform": {"position": "up"}})", "\"R\"", "transform.position"},
        {R"({"name": "R", "children": [{"name": "a/b"}]})", "\"R/children[0]\"", "name"},
        {R"({"name": "R", "children": [7]})", "\"R/children[0]\"", "-"},
        {R"({"name": "R", "active": 1})", "\"R\"", "active"},
        {R"({"name": "R", "colour": 1})", "\"R\"", "colour"},
        {R"([{"name": "A"}, {"name": "B"}])", "(document)", "-"},
        {R"({"name": "R", "components": [{"type": "Probe",)", "(document)", "-"},
    };
    // Makes sure the object count is compared against a scene that already holds something.
    eng::GameObject::Create("Existing");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        const size_t before = eng::Engine::Get().objectCount();
        eng::LogCapture cap;
        auto tpl = eng::Template::Parse(c.doc, "levels/bad.json");
        // Either step may refuse a document, so a null from Parse is accepted as well. What
        // matters is that no object comes out.
        eng::GameObject* go = tpl ? tpl->Instantiate() : nullptr;
        EXPECT_EQ(go, nullptr);
        EXPECT_EQ(eng::Engine::Get().objectCount(), before);
        // Must be an assertion, since the first line is read below. One fault gives one line, with
        // no follow-up errors.
        ASSERT_EQ(cap.lines().size(), 1u);
        const std::string& line = cap.lines()[0].text;
        EXPECT_EQ(cap.lines()[0].level, eng::LogLevel::Error);
        EXPECT_NE(line.find("levels/bad.json"), std::string::npos) << line;
        // Expected names that start with a quote are used as they are, closing quote included, so
        // "R" does not match "R/C". For (document) the opening quote is added here.
        EXPECT_NE(line.find(std::string("object ") + (c.object[0] == '"' ? "" : "\"") + c.object), std::string::npos)
            << line;
        EXPECT_NE(line.find(std::string("field \"") + c.field + "\""), std::string::npos) << line;
    }
    EXPECT_EQ(Probe::awakes, 0);
    eng::Engine::Get().Step(0.016f);  // nothing half-built takes part in a frame
    // Passing true includes inactive objects, so a half-built one that was merely switched off
    // would be found too.
    EXPECT_EQ(eng::FindObjectsOfType<Probe>(true).size(), 0u);
}

TEST_F(TemplateTest, SceneFromTemplateFile) {
    Write("data/scene.json", R"([{"name": "A", "components": [{"type": "Probe", "count": 9}]}, {"name": "B"}])");
    // An empty array is the wrong type for an int field, so the file is valid JSON but cannot be
    // built.
    Write("data/broken.json", R"([{"name": "A", "components": [{"type": "Probe", "count": []}]}])");
    eng::RegisterTemplateScene("tpl-scene", "data/scene.json");
    eng::RegisterTemplateScene("tpl-broken", "data/broken.json");
    eng::Scene* s = eng::SceneManager::LoadScene("tpl-scene");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->rootObjects().size(), 2u);
    EXPECT_EQ(s->rootObjects()[0]->GetComponent<Probe>()->count, 9);
    EXPECT_EQ(eng::FindObjectOfType<Probe>()->gameObject()->scene(), s);

    // Opened after the good load, so the count below belongs to the broken scene.
    eng::LogCapture cap;
    eng::Scene* broken = eng::SceneManager::LoadScene("tpl-broken");
    ASSERT_TRUE(broken);  // the scene loads, empty, with one error line
    EXPECT_TRUE(broken->rootObjects().empty());
    EXPECT_EQ(cap.Count(eng::LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains("broken.json"));
    // Takes the scene names out again, which TearDown does not do itself.
    eng::SceneManager::ClearRegistry();
}

TEST_F(TemplateTest, ASceneTemplateHeldAheadIsTheOneItsSceneIsBuiltFrom) {
    Write("data/scene.json", R"([{"name": "A", "components": [{"type": "Probe", "count": 9}]}])");
    eng::RegisterTemplateScene("tpl-ahead", "data/scene.json");
    std::string err;
    // The result has to be held until the scene loads; the variable keeps the parsed template
    // alive.
    auto held = eng::SceneTemplate("tpl-ahead", &err);
    ASSERT_TRUE(held) << err;
    // The file now says 4 while the held template says 9, so the count read below shows which of
    // them built the scene.
    Write("data/scene.json", R"([{"name": "A", "components": [{"type": "Probe", "count": 4}]}])");
    eng::Scene* s = eng::SceneManager::LoadScene("tpl-ahead");
    ASSERT_TRUE(s && s->rootObjects().size() == 1u);
    EXPECT_EQ(s->rootObjects()[0]->GetComponent<Probe>()->count, 9);  // parsed once, ahead

    // An unknown name gives null and puts the name into err.
    EXPECT_FALSE(eng::SceneTemplate("no-such-scene", &err));
    EXPECT_NE(err.find("no-such-scene"), std::string::npos);
    eng::SceneManager::ClearRegistry();
    // The template is still held here, so the lookup fails because the name is gone, not because
    // the template died. The error argument may be left out.
    EXPECT_FALSE(eng::SceneTemplate("tpl-ahead"));  // gone with the registry
}

TEST_F(TemplateTest, AssetsAreCachedWhileHeldAndRefuseEscapingPaths) {
    auto a = eng::Assets::Load<Blob>("data/a.blob");
    auto b = eng::Assets::Load<Blob>("data/a.blob");
    ASSERT_TRUE(a);
    // Compares pointers: the second load returned the same object, not an equal copy.
    EXPECT_EQ(a, b);
    Write("data/a.blob", "changed");
    // Both handles must go. While either is held, the cache would keep returning the blob that
    // says "alpha".
    a.reset();
    b.reset();
    EXPECT_EQ(eng::Assets::Load<Blob>("data/a.blob")->source, "changed");  // weak cache let it go

    eng::LogCapture cap;
    // An absolute path, and below it one that climbs out of the content directory after starting
    // inside it. Both are refused with null and one error each, as is the missing loader.
    EXPECT_FALSE(eng::Assets::Load<Blob>("/etc/hostname"));
    EXPECT_FALSE(eng::Assets::Load<Blob>("data/../../x"));
    EXPECT_FALSE(eng::Assets::Load<int>("data/a.blob"));  // no loader for int
    EXPECT_EQ(cap.Count(eng::LogLevel::Error), 3);
}

TEST_F(TemplateTest, LoadAssetsHoldsWhatAnInstanceWouldLoadAndMakesNothing) {
    auto tpl = eng::Template::Parse(kGood, "good.json");
    ASSERT_TRUE(tpl);
    const size_t objects = eng::Engine::Get().objectCount();
    eng::LogCapture cap;
    std::vector<std::shared_ptr<void>> held = tpl->LoadAssets();
    // Only Body names a blob; the Probe on Hidden leaves the field out and adds nothing.
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(eng::Engine::Get().objectCount(), objects);
    // Assets are collected without any component waking.
    EXPECT_EQ(Probe::awakes, 0);
    EXPECT_TRUE(cap.lines().empty());

    // Held, the asset is not read again: the instance gets the one loaded ahead.
    Write("data/a.blob", "changed");
    eng::GameObject* root = tpl->Instantiate();
    ASSERT_TRUE(root);
    const auto* p = root->transform().GetChild(0)->gameObject()->GetComponent<Probe>();
    ASSERT_TRUE(p && p->blob);
    // Comparing addresses proves that the instance took the asset loaded ahead.
    EXPECT_EQ(p->blob.get(), held[0].get());
    EXPECT_EQ(p->blob->source, "alpha");

    // A template that cannot be made keeps what loaded before the fault and says nothing.
    auto broken = eng::Template::Parse(
        R"({"name": "R", "components": [{"type": "Probe", "blob": "data/a.blob"}, {"type": "Nope"}]})", "broken.json");
    ASSERT_TRUE(broken);
    // The blob on the first component loads before the unknown type "Nope" is reached. Unlike
    // Instantiate, LoadAssets logs nothing about the fault.
    EXPECT_EQ(broken->LoadAssets().size(), 1u);
    EXPECT_TRUE(cap.lines().empty());
}

}  // namespace
