/*
 * Polls modification times and turns a changed file into a reload of the level, the texts or the
 * skins. Now() first lets Collect() bring the watch list up to date, then walks `files_`, passing
 * changed sources through Bring() and flagging the kind of each built file whose time moved. The
 * reloads run after that walk, at most once per kind, and each hands back a reason when it fails.
 * The outcome ends in `error_`, which Compose() reads to decide whether the frame gets its band.
 */
#include "editor/LiveReload.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>

#include "editor/FrameText.h"
#include "editor/JsonText.h"
#include "editor/LevelEditor.h"
#include "editor/LevelFile.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/TextAsset.h"
#include "erase/EraseBrushController.h"
#include "erase/EraserProperty.h"
#include "game/GameController.h"
#include "localization/LocalizeManager.h"
#include "localization/LocalizeTable.h"

extern char** environ;

namespace scr {
namespace {

namespace fs = std::filesystem;
constexpr const char* kTable = "localization/language_table.tsv";
constexpr const char* kSkinPool = "erase/eraser_pool.json";

// An empty path or a failed lookup gives the default time instead of an error. A watched file that
// disappears therefore counts as one change, and its return as another.
fs::file_time_type TimeOf(const std::string& path) {
    std::error_code ec;
    const auto t = path.empty() ? fs::file_time_type{} : fs::last_write_time(path, ec);
    return ec ? fs::file_time_type{} : t;
}

// The length is compared first because `s.size() - n` would wrap around for a string shorter than
// the tail.
bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::char_traits<char>::length(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Every string of a document that names a content file (a sprite, a texture, a skeleton).
void Names(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // The slash is required so that a bare name with such an ending is not taken for a content
        // path.
        if ((EndsWith(s, ".json") || EndsWith(s, ".png")) && s.find('/') != std::string::npos) out.insert(s);
    } else if (j.is_array() || j.is_object()) {
        // Iterating an object visits its values, so keys are not considered. A document that
        // failed to parse is neither string, array nor object and yields no names.
        for (const auto& v : j) Names(v, out);
    }
}

std::string ErrorLines(const eng::LogCapture& log) {
    std::string out;
    for (const auto& l : log.lines())
        if (l.level == eng::LogLevel::Error) out += (out.empty() ? "" : "; ") + l.text;
    return out;
}

// rsvg-convert, as the build runs it; false with the reason.
bool DrawSvg(const std::string& svg, const std::string& png, std::string& why) {
    // The drawing goes to a neighbouring file and is renamed over the PNG after a clean exit, so a
    // failed drawing leaves the built picture as it was.
    const std::string tmp = png + ".part.png";
    std::vector<std::string> args = {"rsvg-convert", "-o", tmp, svg};
    std::vector<char*> argv;
    // `argv` points into the strings of `args`, so `args` must stay alive and unchanged until the
    // process is started. The null entry added below ends the list, as the spawn call requires.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, argv.data(), environ) != 0) {
        why = "rsvg-convert cannot be started";
        return false;
    }
    int st = 0;
    waitpid(pid, &st, 0);
    // Death by a signal counts as failure just like a non-zero exit code, and the partial picture
    // is removed.
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
        std::remove(tmp.c_str());
        why = svg + ": rsvg-convert cannot draw it";
        return false;
    }
    if (std::rename(tmp.c_str(), png.c_str()) != 0) {
        why = "cannot replace " + png;
        return false;
    }
    return true;
}

// A template knows its full file path; the watch goes by content paths.
std::string ContentPathOf(const std::string& file) {
    // With the content folder /a/content, the file /a/content/levels/level_04.json becomes
    // levels/level_04.json. A file outside that folder keeps its full path.
    const std::string dir = eng::Assets::ContentDir();
    if (!dir.empty() && file.rfind(dir, 0) == 0) {
        std::string rest = file.substr(dir.size());
        while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
        return rest;
    }
    return file;
}

}  // namespace

LiveReload::LiveReload(std::chrono::milliseconds every) : every_(every) {}
LiveReload::~LiveReload() = default;

void LiveReload::Add(const std::string& contentPath, Kind kind) {
    // The first registration wins: a path already watched keeps its kind and its recorded times,
    // even if it is named again under another kind.
    if (files_.count(contentPath)) return;
    Watched w;
    w.contentPath = contentPath;
    w.built = eng::Assets::Resolve(contentPath);
    std::error_code ec;
    if (w.built.empty() || !fs::is_regular_file(w.built, ec)) return;
    // For art/x.png a source art/x.svg is looked for first. If there is none, the source is sought
    // under the PNG's own path.
    if (EndsWith(contentPath, ".png")) {
        const std::string svg = SourceOf(contentPath.substr(0, contentPath.size() - 4) + ".svg");
        if (!svg.empty()) w.source = svg, w.svg = true;
    }
    if (w.source.empty()) w.source = SourceOf(contentPath);
    // These times are the baseline: a change counts from the moment the file is added, not from
    // when the game loaded it.
    w.builtTime = TimeOf(w.built);
    w.sourceTime = TimeOf(w.source);
    // Stored before the names inside the file are followed, so two files that name each other end
    // the recursion at the check on entry.
    files_[contentPath] = {w, kind};
    // A sprite or skin file names its texture and its art in turn.
    if (EndsWith(contentPath, ".json") && kind != Kind::Level) {
        std::string text;
        if (ReadWholeFile(w.built, text)) {
            std::set<std::string> names;
            Names(nlohmann::json::parse(text, nullptr, false), names);
            for (const auto& n : names) Add(n, kind);
        }
    }
}

void LiveReload::Collect() {
    if (files_.empty()) {
        Add(kTable, Kind::Texts);
        Add(kSkinPool, Kind::Skin);
    }
    GameController* gc = GameController::Current();
    const auto tpl = gc ? gc->levelTemplate() : nullptr;
    // The template's address tells whether the list is still current, which makes the usual call a
    // cheap return.
    if (!tpl || tpl.get() == levelTemplate_) return;
    levelTemplate_ = tpl.get();
    // Entries for the table and the skins survive a change of level, with their recorded times.
    for (auto it = files_.begin(); it != files_.end();)
        it = it->second.second == Kind::Level ? files_.erase(it) : std::next(it);
    Add(ContentPathOf(tpl->file()), Kind::Level);
    std::set<std::string> names;
    Names(tpl->document(), names);
    // One level down: the sprite files name their textures, skeletons their atlases.
    std::set<std::string> more;
    for (const auto& n : names) {
        std::string text;
        if (EndsWith(n, ".json") && ReadWholeFile(eng::Assets::Resolve(n), text))
            Names(nlohmann::json::parse(text, nullptr, false), more);
    }
    // Merged after the loop, so that files found in `more` are not opened for names themselves.
    names.insert(more.begin(), more.end());
    for (const auto& n : names) Add(n, Kind::Level);
}

bool LiveReload::Bring(Watched& w, std::string& why) {
    if (w.svg) return DrawSvg(w.source, w.built, why);
    std::string text;
    if (!ReadWholeFile(w.source, text)) {
        why = "cannot read " + w.source;
        return false;
    }
    jsontext::Node root;
    std::string err;
    // JSON is parsed before anything is written, so a half-saved source cannot replace the working
    // built copy. The text itself is copied unchanged; the parsed tree is not used.
    if (EndsWith(w.source, ".json") && !jsontext::Parse(text, root, &err)) {
        why = w.source + ": not JSON (" + err + ")";
        return false;
    }
    return WriteWholeFile(w.built, text, &why);
}

bool LiveReload::ReloadLevel(std::string& why) {
    GameController* gc = GameController::Current();
    if (!gc || !gc->levelTemplate()) return true;
    // Captures what the loading below logs, so that its error lines can become the message in the
    // band.
    eng::LogCapture log;
    // The art is read again too: nothing the new level loads comes from the cache.
    eng::Assets::ClearCache();
    auto tpl = eng::Template::LoadFile(eng::Assets::Resolve(ContentPathOf(gc->levelTemplate()->file())));
    // The document was read through the resolved path; the template is made again under the file
    // name the running one carries, so that name stays the same across reloads.
    if (tpl) tpl = eng::Template::FromJson(tpl->document(), gc->levelTemplate()->file());
    if (!tpl || !gc->RestartLevelFrom(tpl)) {
        why = ErrorLines(log);
        if (why.empty()) why = gc->levelTemplate()->file() + ": the level cannot be made";
        return false;
    }
    // What the new version names is watched from now on.
    levelTemplate_ = nullptr;
    Collect();
    return true;
}

bool LiveReload::ReloadTexts(std::string& why) {
    LocalizeManager* lm = LocalizeManager::Instance();
    if (!lm) return true;
    eng::LogCapture log;
    std::string text;
    if (!ReadWholeFile(eng::Assets::Resolve(kTable), text)) {
        why = std::string("cannot read ") + kTable;
        return false;
    }
    // The whole table is checked before the running texts are touched. The callback keeps the
    // first bad line, and `badLine` stays 0 when none is reported.
    size_t badLine = 0, cells = 0;
    ParseLocalizeTable(text, [&](size_t line, const std::vector<std::string>& c) {
        if (!badLine) badLine = line, cells = c.size();
    });
    if (badLine) {
        why = std::string(kTable) + ", line " + std::to_string(badLine) + ": " + std::to_string(cells) +
              " cells, expected 14";
        return false;
    }
    eng::Assets::ClearCache();
    auto asset = eng::Assets::Load<eng::TextAsset>(kTable, &why);
    if (!asset) return false;
    lm->textAsset = asset;
    lm->BuildLanguageData();
    const LanguageType language = lm->CurrentLanguage();
    // Switching to UNKNOWN and back makes the second call a real change of language although the
    // player's choice is the same. It has to follow BuildLanguageData() so that the switch finds
    // the new texts.
    lm->SetCurrentLanguage(LanguageType::UNKNOWN);
    lm->SetCurrentLanguage(language);
    if (GameController* gc = GameController::Current()) gc->RefreshHud();
    return true;
}

bool LiveReload::ReloadSkins(std::string& why) {
    GameController* gc = GameController::Current();
    if (!gc) return true;
    eng::Assets::ClearCache();
    auto pool = eng::Assets::Load<EraserPropertyPool>(kSkinPool, &why);
    if (!pool) return false;
    gc->eraserPropertyPool = pool;
    if (gc->erasingController && gc->erasingController->brushController) {
        auto& brush = *gc->erasingController->brushController;
        // The brush's skin is found again by its id in the new pool. If the id is gone, the brush
        // keeps the property it has.
        const std::string id = brush.eraserProperty ? brush.eraserProperty->id : std::string();
        if (auto p = pool->Get(id)) brush.SetProperty(p);
    }
    return true;
}

void LiveReload::Tick() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    // Counted from now rather than from the previous due time, so a long pause is followed by one
    // look and not by a burst of them.
    next_ = now + every_;
    Now();
}

void LiveReload::Now() {
    Collect();
    // Indexed by Kind: 0 Level, 1 Texts, 2 Skin. Several changed files of one kind still cause a
    // single reload.
    bool changed[3] = {false, false, false};
    std::string why;
    for (auto& [path, entry] : files_) {
        Watched& w = entry.first;
        if (!w.source.empty() && TimeOf(w.source) != w.sourceTime) {
            // Recorded before Bring() is tried, so a bad source is attempted once per save and not
            // on every look.
            w.sourceTime = TimeOf(w.source);
            std::string err;
            if (!Bring(w, err)) {
                why = err;
                continue;
            }
        }
        // A source just brought over has given the built file a new time, so it is noticed in this
        // same pass. A built file changed directly is noticed here too.
        if (TimeOf(w.built) != w.builtTime) {
            w.builtTime = TimeOf(w.built);
            changed[int(entry.second)] = true;
        }
    }
    // The reloads must wait until the loop is over: ReloadLevel() calls Collect(), which erases
    // entries of `files_`. `why` holds one message, so a later failure replaces an earlier one.
    std::string err;
    if (changed[int(Kind::Level)]) {
        if (ReloadLevel(err))
            ++reloads_, last_ = "level";
        else
            why = err;
    }
    if (changed[int(Kind::Texts)]) {
        if (ReloadTexts(err))
            ++reloads_, last_ = "texts";
        else
            why = err;
    }
    if (changed[int(Kind::Skin)]) {
        if (ReloadSkins(err))
            ++reloads_, last_ = "skins";
        else
            why = err;
    }
    const bool any = changed[0] || changed[1] || changed[2];
    if (!why.empty()) {
        // The same message is logged once. A look that finds no change and no failure leaves
        // `error_` alone, so the band stays up between looks.
        if (why != error_) eng::Log::Error("watch: ", why, "; the last good version plays on");
        error_ = why;
    } else if (any) {
        if (!error_.empty()) eng::Log::Info("watch: mended");
        error_.clear();
        eng::Log::Info("watch: ", last_, " reloaded");
    }
}

eng::FrameView LiveReload::Compose(const eng::FrameView& frame) {
    if (error_.empty() || !frame.valid()) return frame;
    // The band is painted on a copy, leaving the caller's pixels untouched. The returned view
    // points into `copy_` and is good until the next call that paints a band.
    copy_.assign(frame.rgba, frame.rgba + size_t(frame.width) * size_t(frame.height) * 4);
    eng::FrameView v = frame;
    v.number = 0;
    v.rgba = copy_.data();
    // A height of 1400 gives px 20 and a band of 68 rows: three text lines starting at 4, 26 and
    // 48, the last ending at 68.
    const int px = std::max(12, frame.height / 70), band = px * 3 + 8;
    const bool up = frame.bottomUp;
    for (int y = 0; y < band && y < frame.height; ++y) {
        const int row = up ? frame.height - 1 - y : y;
        for (int x = 0; x < frame.width; ++x) {
            uint8_t* p = copy_.data() + (size_t(row) * size_t(frame.width) + size_t(x)) * 4;
            // Dividing by 4 leaves at most 63, so red reaches at most 213 and cannot overflow the
            // byte. Alpha is not changed.
            p[0] = uint8_t(p[0] / 4 + 150), p[1] = uint8_t(p[1] / 4), p[2] = uint8_t(p[2] / 4);
        }
    }
    if (!up) return v;  // frames from the renderer are bottom-up; the band alone shows otherwise
    static FrameText text;
    // Broken into pieces that fit the width (a long error wraps over two lines).
    const size_t perLine = size_t(std::max(20, frame.width * 2 / px));
    const std::string all = "watch: " + error_;
    for (int k = 0; k < 3 && size_t(k) * perLine < all.size(); ++k)
        text.Draw(copy_.data(), frame.width, frame.height, all.substr(size_t(k) * perLine, perLine), 6,
                  4 + k * (px + 2), px, {255, 255, 255});
    return v;
}

}  // namespace scr
