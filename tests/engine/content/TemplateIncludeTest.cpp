/*
 * Checks how a template node with an "include" key is replaced by the root object of another
 * template file. The fixture writes small JSON files into a temporary content directory; each test
 * parses an outer document that names them, builds it, and looks at the objects or at the one
 * error line. Link components carry path references, so the tests can tell which copy of an
 * included file a path led to. Engine, component registry and content directory are process-wide,
 * so SetUp must have run before a template is built, and TearDown undoes it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"

namespace {

// Points at another object by path, as a HUD button points at its panel.
class Link : public eng::Component {
public:
    eng::Ref<eng::GameObject> to;
    // The name given here is the JSON key, and error lines repeat it after the type, as in
    // "Link.to".
    void Reflect(eng::FieldVisitor& f) override { f.Field("to", to); }
};

class TemplateInclude : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        eng::Engine::Get().Reset();
        eng::ComponentRegistry::Register<Link>("Link");
        // The process id keeps test processes running side by side out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("tpl_include_" + std::to_string(::getpid()));
        // Creates the content root along with "ui". Write only opens files and makes no
        // directories, so both must exist first.
        std::filesystem::create_directories(dir / "ui");
        eng::Assets::SetContentDir(dir.string());
    }
    void TearDown() override {
        eng::Engine::Get().Reset();
        eng::Assets::ClearCache();
        std::filesystem::remove_all(dir);
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read on the next line.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    // Follows a path relative to go, without go's own name. Null means nothing was found; go
    // itself must not be null.
    static eng::GameObject* Child(eng::GameObject* go, const std::string& path) {
        eng::Transform* t = go->transform().Find(path);
        return t ? t->gameObject() : nullptr;
    }
    // The object must carry a Link, since the component is dereferenced unchecked.
    static eng::GameObject* LinkOf(eng::GameObject* go) { return go->GetComponent<Link>()->to.get(); }
};

// The panel's own paths start at its own root name, whatever the includer calls it.
constexpr const char* kPanel = R"({"name": "Panel",
  "transform": {"position": [5, 6, 0], "scale": 2},
  "children": [
    {"name": "Close", "components": [{"type": "Link", "to": "Panel/Body"}]},
    {"name": "Body", "components": [{"type": "Link", "to": "Panel"}]}]})";

}  // namespace

TEST_F(TemplateInclude, IncludedRootIsBuiltInPlaceWithItsOwnPathsAndOverrides) {
    Write("ui/panel.json", kPanel);
    // Both children include the same file under different names. The canvas link runs through the
    // include node's name "Second", not through "Panel", to reach an object defined in the other
    // file.
    auto tpl = eng::Template::Parse(R"({"name": "Canvas",
      "components": [{"type": "Link", "to": "Canvas/Second/Body"}],
      "children": [
        {"name": "First", "include": "ui/panel.json", "transform": {"position": [1, 2, 0]}},
        {"name": "Second", "include": "ui/panel.json", "active": false}]})",
                                    "scenes/main.json");
    // Starts after Parse, so the empty log below speaks for Instantiate alone.
    eng::LogCapture cap;
    eng::GameObject* canvas = tpl->Instantiate();
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(cap.lines().empty());
    eng::GameObject* first = Child(canvas, "First");
    eng::GameObject* second = Child(canvas, "Second");
    ASSERT_TRUE(first && second);
    // Two, because an included root takes the place of its node. A wrapper object would put
    // "Close" one level further down and break the lookups below.
    EXPECT_EQ(canvas->transform().childCount(), 2);

    // Position replaced by the include node, scale kept from the included root.
    EXPECT_EQ(first->transform().localPosition(), eng::Vec3(1, 2, 0));
    // The single number 2 in the panel's JSON stands for all three axes.
    EXPECT_EQ(first->transform().localScale(), eng::Vec3(2));
    // This node has no "transform" key, so the panel's whole transform stays.
    EXPECT_EQ(second->transform().localPosition(), eng::Vec3(5, 6, 0));
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());

    // Each copy's inner paths lead to its own objects; the outer file names them in full.
    EXPECT_EQ(LinkOf(Child(first, "Close")), Child(first, "Body"));
    EXPECT_EQ(LinkOf(Child(second, "Close")), Child(second, "Body"));
    // The panel wrote this path as "Panel", its own root name, although the built object is called
    // "Second".
    EXPECT_EQ(LinkOf(Child(second, "Body")), second);
    EXPECT_EQ(LinkOf(canvas), Child(second, "Body"));
}

// Here the outer document is an array, and one of its roots is itself an include that includes a
// further file.
TEST_F(TemplateInclude, SceneRootsMayBeIncludesAndIncludesNest) {
    Write("ui/button.json", R"({"name": "Button", "components": [{"type": "Link", "to": "Button"}]})");
    Write("ui/hud.json", R"({"name": "Hud", "children": [
        {"name": "Ok", "include": "ui/button.json"},
        {"name": "Label", "components": [{"type": "Link", "to": "Hud/Ok"}]}]})");
    // "Top/Ok" crosses two files: "Top" is the included hud and "Ok" the button included inside
    // it.
    auto tpl = eng::Template::Parse(R"([
        {"name": "Top", "include": "ui/hud.json"},
        {"name": "Pointer", "components": [{"type": "Link", "to": "Top/Ok"}]}])",
                                    "scenes/main.json");
    std::vector<eng::GameObject*> roots;
    ASSERT_TRUE(tpl->InstantiateAll(eng::SceneManager::GetActiveScene(), &roots));
    // Has to stop the test on failure, as both entries are indexed below.
    ASSERT_EQ(roots.size(), 2u);
    eng::GameObject* ok = Child(roots[0], "Ok");
    ASSERT_TRUE(ok);
    EXPECT_EQ(roots[0]->name(), "Top");
    // The button's file says "Button", its own root name, so the link must come back to the object
    // itself.
    EXPECT_EQ(LinkOf(ok), ok);
    EXPECT_EQ(LinkOf(Child(roots[0], "Label")), ok);
    EXPECT_EQ(LinkOf(roots[1]), ok);
}

TEST_F(TemplateInclude, BadIncludesLogOneLineNamingTheFilesAndCreateNothing) {
    // These two files include each other, so following them would not end.
    Write("ui/a.json", R"({"name": "A", "children": [{"name": "B", "include": "ui/b.json"}]})");
    Write("ui/b.json", R"({"name": "B", "children": [{"name": "A", "include": "ui/a.json"}]})");
    Write("ui/two.json", R"([{"name": "X"}, {"name": "Y"}])");
    Write("ui/broken.json", R"({"name": "X", "components": [{"type": "Link", "to": 3}]})");
    // "Root/Other" does exist in the outer document below, yet an included file's paths cannot
    // reach out of that file.
    Write("ui/outward.json", R"({"name": "X", "components": [{"type": "Link", "to": "Root/Other"}]})");
    Write("ui/notjson.json", "{");
    Write("ui/ok.json", R"({"name": "X"})");
    // Builds a chain from d0 to d11, each including the next. d11 names d12, which is not written,
    // but the limit of 8 files is hit before the chain gets there.
    for (int i = 0; i < 12; ++i)
        Write("ui/d" + std::to_string(i) + ".json",
              R"({"name": "D", "children": [{"include": "ui/d)" + std::to_string(i + 1) + R"(.json"}]})");
    struct Case {
        const char* include;
        const char* extra;   // more keys on the include node
        const char* expect;  // a piece of the one error line
    };
    // Faults inside an included file are reported with that file, its includer and its own object
    // name "X". Faults on the include node itself carry the outer path "Root/Part".
    const Case cases[] = {
        {"ui/a.json", "", "include cycle: scenes/main.json -> ui/a.json -> ui/b.json -> ui/a.json"},
        {"ui/d0.json", "", "includes nest deeper than 8 files: scenes/main.json -> ui/d0.json -> "},
        {"ui/none.json", "", "field \"include\": cannot include \"ui/none.json\""},
        {"../outside.json", "", "field \"include\": cannot include \"../outside.json\""},
        {"ui/notjson.json", "", "cannot include \"ui/notjson.json\": not valid JSON"},
        {"ui/two.json", "", "has one root object, \"ui/two.json\" has 2"},
        {"ui/broken.json", "",
         "template ui/broken.json (included from scenes/main.json): object \"X\", field "
         "\"Link.to\""},
        {"ui/outward.json", "",
         "ui/outward.json (included from scenes/main.json): object \"X\", field \"Link.to\": no "
         "object at path \"Root/Other\""},
        {"ui/two.json", R"(, "children": [])",
         "object \"Root/Part\", field \"children\": unknown key beside \"include\""},
        {"ui/ok.json", R"(, "active": 1)", "object \"Root/Part\", field \"active\": expected true or false"},
    };
    eng::GameObject::Create("Existing");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.include);
        // With "ui/ok.json" and the extra text for "active", the second child reads {"name":
        // "Part", "include": "ui/ok.json", "active": 1}.
        const std::string doc = std::string(R"({"name": "Root", "children": [{"name": "Other"},
            {"name": "Part", "include": ")") +
                                c.include + "\"" + c.extra + "}]}";
        const size_t before = eng::Engine::Get().objectCount();
        // A fresh capture per case, opened before Parse, so the single line may come from either
        // step.
        eng::LogCapture cap;
        // Parse must hand back a template even for these documents, as its result is dereferenced
        // here; the null comes from Instantiate.
        EXPECT_EQ(eng::Template::Parse(doc, "scenes/main.json")->Instantiate(), nullptr);
        EXPECT_EQ(eng::Engine::Get().objectCount(), before);
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_NE(cap.lines()[0].text.find(c.expect), std::string::npos) << cap.lines()[0].text;
    }
}
