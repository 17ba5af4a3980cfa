// --record and --replay through the real binary: an autoplayed solve of the erasing
// sandbox, replayed to the same masks and the same judgements.
#include <regex>

#include "app/GameBinary.h"

namespace {

using scrubla_test::GameBinary;
using scrubla_test::Outcome;
using scrubla_test::ReadAll;
namespace fs = std::filesystem;

// Keeps whole lines, so two runs compare equal only if everything printed about their strokes
// agrees.
std::vector<std::string> JudgementLines(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find("erase-sandbox: stroke") != std::string::npos) out.push_back(line);
    return out;
}

// Returns bare file names, so that listings of two folders can be compared. They are sorted
// because directory_iterator gives no fixed order. Every entry is listed, whatever its extension.
std::vector<fs::path> Pngs(const fs::path& d) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(d)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

class StrokeReplay : public GameBinary {
protected:
    fs::path record;
    // A failed ASSERT returns from this function only, which is why the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void Record() {
        record = dir / "solve.strokes";
        Outcome r = Start({"--headless", "--scene", "erase-sandbox", "--autoplay", "1", "--record", record.string(),
                           "--dump-targets", (dir / "recorded").string(), "--log", (dir / "recorded.log").string(),
                           "--data-dir", (dir / "data").string()});
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_NE(r.out.find("stage complete"), std::string::npos) << r.out;
    }
    // Passes neither a scene nor a seed, so the run has only the recording to go by. dumpDir names
    // both outputs: "replayed" gives the folder replayed and the log replayed.log.
    Outcome Replay(const fs::path& file, const std::string& dumpDir) {
        return Start({"--headless", "--replay", file.string(), "--dump-targets", (dir / dumpDir).string(), "--log",
                      (dir / (dumpDir + ".log")).string()});
    }
};

TEST_F(StrokeReplay, AReplayedSolveGivesTheSameMasksAndJudgements) {
    ASSERT_NO_FATAL_FAILURE(Record());
    const std::string text = ReadAll(record);
    // The newlines on both sides require the seed to stand on a line of its own, after the first.
    EXPECT_TRUE(std::regex_search(text, std::regex("\nseed [0-9]+\n"))) << text;
    EXPECT_NE(text.find(" down "), std::string::npos);
    EXPECT_NE(text.find("\nj "), std::string::npos);

    Outcome r = Replay(record, "replayed");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("identical"), std::string::npos) << r.out;

    const auto judged = JudgementLines(ReadAll(dir / "recorded.log"));
    // Without this count, two logs with no judgement at all would compare as equal.
    ASSERT_EQ(judged.size(), 1u);
    EXPECT_EQ(JudgementLines(ReadAll(dir / "replayed.log")), judged);
    // Byte for byte: the brush target and every mask.
    const auto files = Pngs(dir / "recorded");
    // Keeps the byte comparison below from passing on an empty folder.
    ASSERT_GE(files.size(), 4u);
    // The names are compared first, so that a mask missing from the replay, or an extra one, fails
    // too.
    EXPECT_EQ(Pngs(dir / "replayed"), files);
    for (const auto& f : files) EXPECT_EQ(ReadAll(dir / "replayed" / f), ReadAll(dir / "recorded" / f)) << f;
}

TEST_F(StrokeReplay, AReplayThatStrokesElsewhereSaysWhereItDiffers) {
    ASSERT_NO_FATAL_FAILURE(Record());
    // Every drag moved into a corner: the stroke misses the valid points and fails.
    std::string text = ReadAll(record);
    // Group 1 keeps everything up to the two coordinates, so "p 7 move 0 1.5 2" becomes "p 7 move
    // 0 5 5", while "down" and "up" lines stay as they are. The lookahead leaves the line's final
    // newline unread, because the next match has to begin with it; consuming it would skip every
    // second line in a run of moves.
    const std::regex drag("(\np [0-9]+ move [-0-9]+) [-0-9.e]+ [-0-9.e]+(?=\n)");
    text = std::regex_replace(text, drag, "$1 5 5");
    const fs::path bent = dir / "bent.strokes";
    std::ofstream(bent) << text;
    Outcome r = Replay(bent, "bent");
    // Code 1 means that the replay ran and came out differently; a recording that cannot be used
    // gives 2, as in the next test.
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("judgement 1"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("identical"), std::string::npos);
}

TEST_F(StrokeReplay, BadRecordingsAndClashingOptionsGetOneLine) {
    struct Case {
        std::string content;
        std::vector<std::string> extra;
        const char* mentions;
    };
    // The first two contents are malformed, with "sideways" on the third line, counted from 1. The
    // third goes from 9 back to 4. The last two are accepted as recordings and fail only through
    // the extra option.
    const Case cases[] = {
        {"not a recording\n", {}, "not a stroke recording"},
        {"scrubla-strokes 1\nseed 1\np 4 sideways 0 1 2\n", {}, "line 3"},
        {"scrubla-strokes 1\np 9 down 0 1 2\np 4 up 0 1 2\n", {}, "back in time"},
        {"scrubla-strokes 1\nseed 1\n", {"--seed", "4"}, "leave out --seed"},
        {"scrubla-strokes 1\nseed 1\n", {"--autoplay", "1"}, "leave out --autoplay"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / "case.strokes";
        // The same path is used for each case; opening it for writing drops the previous content.
        std::ofstream(file) << c.content;
        std::vector<std::string> args = {"--headless", "--replay", file.string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Outcome r = Start(args);
        EXPECT_EQ(r.code, 2) << c.mentions;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        // Exactly one newline means that nothing else was logged before or after the refusal.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    Outcome missing = Start({"--headless", "--replay", (dir / "none.strokes").string()});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("none.strokes"), std::string::npos) << missing.err;
}

}  // namespace
