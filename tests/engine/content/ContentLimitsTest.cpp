// Content that is hostile rather than merely wrong: nesting past any real scene, numbers
// past a float, broken text. Each gives one error line naming the file and creates nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

namespace {

// Wraps one leaf in depth objects, so the result holds depth + 1 objects. Each wrapper adds two
// JSON levels, its object and its "children" array: a depth of 120 gives 241 JSON levels but only
// 121 objects.
std::string NestedChildren(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"name":"n","children":[)";
    s += R"({"name":"leaf"})";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class ContentLimitsTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Engine::Get().Reset(); }
    void TearDown() override { eng::Engine::Get().Reset(); }

    // The one error line of a document that must not build.
    std::string FailureOf(const std::string& doc) {
        eng::LogCapture cap;
        // Counted before Parse, so an object left behind by either Parse or Instantiate would
        // show.
        const size_t before = eng::Engine::Get().objectCount();
        auto tpl = eng::Template::Parse(doc, "scenes/hostile.json");
        // The document may be refused at once, with a null template, or only when it is built.
        // Both count as the same failure here.
        EXPECT_EQ(tpl ? tpl->Instantiate() : nullptr, nullptr);
        EXPECT_EQ(eng::Engine::Get().objectCount(), before);
        EXPECT_EQ(cap.lines().size(), 1u);
        // The size check above does not stop the function, so this guards the indexing below.
        if (cap.lines().empty()) return "";
        EXPECT_EQ(cap.lines()[0].level, eng::LogLevel::Error);
        EXPECT_NE(cap.lines()[0].text.find("scenes/hostile.json"), std::string::npos) << cap.lines()[0].text;
        return cap.lines()[0].text;
    }
};

TEST_F(ContentLimitsTest, NestingPastTheLimitIsOneErrorWherever) {
    struct Case {
        std::string doc;
        const char* says;
    };
    // Each case is stopped by a different limit. The third has 241 JSON levels, under the 256
    // allowed for text, so only the builder's limit of 100 objects can refuse it.
    const Case cases[] = {
        {NestedChildren(9000), "line 1, column "},
        {R"({"name":"R","transform":{"position":)" + Repeat("[", 100000) + Repeat("]", 100000) + "}}",
         "nested deeper than 256 levels"},
        // Deep enough objects within the text limit still stop the builder.
        {NestedChildren(120), "objects nested deeper than 100 levels"},
    };
    for (const auto& c : cases) {
        const std::string line = FailureOf(c.doc);
        EXPECT_NE(line.find(c.says), std::string::npos) << line.substr(0, 300);
        // The input runs to 200000 brackets, so the error must not carry it along.
        EXPECT_LT(line.size(), 400u);
    }
    // A hundred levels is still a scene.
    eng::LogCapture cap;
    // Ninety-nine wrappers and the leaf make exactly 100 objects, the last depth that is accepted.
    auto tpl = eng::Template::Parse(NestedChildren(99), "scenes/deep.json");
    ASSERT_TRUE(tpl);
    EXPECT_NE(tpl->Instantiate(), nullptr);
    EXPECT_EQ(cap.lines().size(), 0u);
}

TEST_F(ContentLimitsTest, BadTextSaysLineAndColumn) {
    struct Case {
        const char* doc;
        const char* says;
    };
    // An empty document still has a position to report, and the cut-off "tru" is found on the
    // third line, counted from 1.
    const Case cases[] = {
        {"3e599", "line 1, column 1: number overflow"},
        {"{\n  \"name\": \"R\",\n  \"active\": tru\n}", "line 3, column "},
        {"{\"name\": \"R\"", "line 1, column "},
        {"", "line 1, column 1"},
    };
    for (const auto& c : cases) {
        const std::string line = FailureOf(c.doc);
        EXPECT_NE(line.find("not valid JSON"), std::string::npos) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
    }
}

TEST_F(ContentLimitsTest, AQuotedValueStaysShort) {
    // 200 levels deep and a megabyte wide: the error quotes a bounded preview of it.
    const std::string deep = Repeat("[", 200) + Repeat("]", 200);
    // Half a million "1," pairs and the closing part come to 1000003 characters on a single level.
    const std::string wide = "[" + Repeat("1,", 500000) + "1]";
    for (const std::string& v : {deep, wide}) {
        nlohmann::json j;
        std::string err;
        ASSERT_TRUE(eng::ParseJson(v, j, err)) << err;
        EXPECT_LE(eng::DescribeJson(j).size(), 40u);
        // The value is valid JSON of the wrong type, so the failure is a field error that quotes
        // it, not a syntax error.
        const std::string line = FailureOf(R"({"name":"R","active":)" + v + "}");
        EXPECT_NE(line.find("field \"active\""), std::string::npos) << line;
        EXPECT_LT(line.size(), 200u);
    }
}

struct Fragile {};

TEST_F(ContentLimitsTest, ALoaderThatThrowsIsAFailedAssetWithAReason) {
    TempDir dir;
    eng::Assets::SetContentDir(dir.path);
    // The temporary stream closes at the end of the statement, so the file is complete before Load
    // looks for it.
    std::ofstream(dir.path + "/a.fragile") << "x";
    eng::Assets::RegisterLoader<Fragile>([](const std::string&, std::string&) -> std::shared_ptr<Fragile> {
        throw std::length_error("vector too long");
    });
    std::string why;
    EXPECT_EQ(eng::Assets::Load<Fragile>("a.fragile", &why), nullptr);
    EXPECT_EQ(why, "cannot be read: vector too long");
    // The content directory is a process-wide setting and would otherwise still point into this
    // test's folder in later tests.
    eng::Assets::SetContentDir("content");
}

}  // namespace
