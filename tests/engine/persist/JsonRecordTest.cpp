/*
 * Checks the conversion between C++ records and JSON text in both directions. A record lists its
 * members once, in a Fields template, and both ToText and FromText go through that list, so key
 * names and order cannot drift apart. The tests pin the exact text, then what a reader accepts,
 * reports or refuses, and last the values that JSON cannot carry.
 */
#include "engine/persist/JsonRecord.h"

#include <gtest/gtest.h>

namespace {

struct Item {
    int x = 0;
    std::string tag = "t";
    template <class F>
    void Fields(F& f) {
        f("x", x);
        f("tag", tag);
    }
    bool operator==(const Item&) const = default;
};

// The gap between the values shows that the number itself is written: B becomes 2, not its
// position 1.
enum class Mode { A = 0, B = 2 };

// n, f, on and mode default to something other than zero, so a field left at its default can be
// told from one that was zeroed.
struct Sample {
    int n = 3;
    std::string name = "a\"b";
    float f = 0.1f;
    bool on = true;
    Mode mode = Mode::B;
    Item inner;
    std::vector<std::string> list{"a", "b"};
    std::vector<Item> items{Item{2, "u"}};
    int64_t big = 5;
    template <class F>
    void Fields(F& f) {
        f("n", n);
        f("name", name);
        // The parameter f hides the member of the same name, hence this->f.
        f("f", this->f);
        f("on", on);
        f("mode", mode);
        f("inner", inner);
        f("list", list);
        f("items", items);
        f("big", big);
    }
    bool operator==(const Sample&) const = default;
};

TEST(JsonRecordTest, WritesCompactTextInDeclarationOrderAndReadsItBack) {
    Sample s;
    const std::string text = eng::Json::ToText(s);
    EXPECT_EQ(text, R"({"n":3,"name":"a\"b","f":0.1,"on":true,"mode":2,"inner":{"x":0,"tag":"t"},)"
                    R"("list":["a","b"],"items":[{"x":2,"tag":"u"}],"big":5})");

    Sample changed;
    changed.n = -7;
    changed.f = 1e-3f;
    changed.name = "ünï\n";
    changed.list = {};
    changed.items = {Item{1, "p"}, Item{9, "q"}};
    changed.big = int64_t{1} << 40;
    // Starts with the default list and items, so reading must replace their contents; appending to
    // them would fail the comparison below.
    Sample back;
    std::vector<std::string> problems;
    ASSERT_TRUE(eng::Json::FromText(eng::Json::ToText(changed), back, &problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(back, changed);
}

TEST(JsonRecordTest, ReadsTolerantly) {
    struct Case {
        const char* text;
        std::vector<std::string> problems;
        void (*expect)(const Sample&);
    };
    // Problems are listed in the order of Fields, not of the text: "on" stands before "f" in the
    // third text but is reported after it. A value that does not fit its type is a problem and
    // keeps the default, while 4.0 counts as the integer 4.
    const Case cases[] = {
        {R"({})", {}, [](const Sample& s) { EXPECT_EQ(s, Sample{}); }},
        {R"({"n":8,"unknown":{"deep":[1]},"Name":"case matters"})",
         {},
         [](const Sample& s) {
             EXPECT_EQ(s.n, 8);
             EXPECT_EQ(s.name, "a\"b");
         }},
        {R"({"n":"8","name":5,"on":1,"f":"x","inner":[],"list":"a","mode":null})",
         {"n", "name", "f", "on", "mode", "inner", "list"},
         [](const Sample& s) { EXPECT_EQ(s, Sample{}); }},
        {R"({"n":1e10,"big":1e30,"f":1e300})", {"n", "f", "big"}, [](const Sample& s) { EXPECT_EQ(s, Sample{}); }},
        {R"({"n":4.0,"big":-9223372036854775808})",
         {},
         [](const Sample& s) {
             EXPECT_EQ(s.n, 4);
             EXPECT_EQ(s.big, INT64_MIN);
         }},
        {R"({"n":4.5,"big":18446744073709551615})", {"n", "big"}, [](const Sample& s) { EXPECT_EQ(s, Sample{}); }},
        {R"({"list":["k",3,"m"],"items":[{"x":"bad","tag":"w"},7],"inner":{"x":6,"tag":false}})",
         {"inner.tag", "list[1]", "items[0].x", "items[1]"},
         [](const Sample& s) {
             // An element of the wrong type is dropped, but a record with one bad field stays,
             // with that field at its default. Paths count positions in the text, so 3 is list[1].
             EXPECT_EQ(s.list, (std::vector<std::string>{"k", "m"}));
             EXPECT_EQ(s.items, (std::vector<Item>{Item{0, "w"}}));
             EXPECT_EQ(s.inner, (Item{6, "t"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Sample s;
        std::vector<std::string> problems;
        ASSERT_TRUE(eng::Json::FromText(c.text, s, &problems));
        EXPECT_EQ(problems, c.problems);
        c.expect(s);
    }
}

TEST(JsonRecordTest, TextThatIsNoObjectLeavesTheRecordUntouched) {
    for (const char* text : {"", "{", "[1,2]", "12", "\"s\"", "{\"n\":1,}", "{\"n\":1} trailing", "\xff\xfe"}) {
        SCOPED_TRACE(text);
        Sample s;
        // Differs from the default 3, so a reset to defaults would show as well as a partial read.
        s.n = 99;
        EXPECT_FALSE(eng::Json::FromText(text, s));
        EXPECT_EQ(s.n, 99);
    }
}

TEST(JsonRecordTest, InvalidUtf8AndNonFiniteValuesStillWrite) {
    Sample s;
    // The explicit length takes "bad" and a lone lead byte, which begins a two-byte UTF-8 sequence
    // that never ends. It is written as U+FFFD, the bytes EF BF BD.
    s.name = std::string("bad\xC3", 4);
    s.f = std::numeric_limits<float>::infinity();
    const std::string text = eng::Json::ToText(s);
    EXPECT_NE(text.find("\"name\":\"bad\xEF\xBF\xBD\""), std::string::npos);
    EXPECT_NE(text.find("\"f\":null"), std::string::npos);
    Sample back;
    std::vector<std::string> problems;
    EXPECT_TRUE(eng::Json::FromText(text, back, &problems));
    // The null written for infinity is no number, so reading reports f, yet the call as a whole
    // succeeds.
    EXPECT_EQ(problems, std::vector<std::string>{"f"});
}

}  // namespace
