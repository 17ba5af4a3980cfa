// LiveReload: the game with --watch. Four times a second it looks at the files behind
// what is on screen: the current level's template and every asset it names (sprite
// files, their textures, skeletons, skins), the language table, and the eraser skins.
// When one changes it takes the new version in and keeps the level and its stage:
//   - a source file (where the build says its sources are, content/.source) is brought
//     to the built content first: JSON and text copied, an SVG drawn to its PNG with
//     rsvg-convert as the build does; a PNG changed in either place is taken as it is;
//   - a template or its art: the level starts again from its file at the same stage;
//   - the language table: the texts on screen change;
//   - a skin: the brush takes the new values.
// A file that cannot be used (not JSON, a template that cannot be made, art that does not
// draw, a table line without its 14 cells) changes nothing: the last good version plays
// on and its error shows in a red band at the top until the file is mended.
//     scr::LiveReload watch;
//     ... each frame: watch.Tick();  present(watch.Compose(frame));
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Frame.h"

namespace scr {

class LiveReload {
public:
    // `every`: real time between looks (4 a second gives a change on screen within a
    // second, the SVG's drawing included).
    explicit LiveReload(std::chrono::milliseconds every = std::chrono::milliseconds(250));
    ~LiveReload();
    // Looks when it is time; Now() looks at once (tests).
    void Tick();
    void Now();
    eng::FrameView Compose(const eng::FrameView& frame);

    const std::string& error() const { return error_; }
    int reloads() const { return reloads_; }
    const std::string& lastReload() const { return last_; }

private:
    struct Watched {
        std::string contentPath;
        std::string built, source;  // full paths; source "" when the build has none
        bool svg = false;           // the source is an SVG drawn to the built PNG
        std::filesystem::file_time_type builtTime{}, sourceTime{};
    };
    enum class Kind { Level, Texts, Skin };
    void Collect();
    void Add(const std::string& contentPath, Kind kind);
    bool Bring(Watched& w, std::string& why);
    bool ReloadLevel(std::string& why);
    bool ReloadTexts(std::string& why);
    bool ReloadSkins(std::string& why);

    std::chrono::milliseconds every_;
    std::chrono::steady_clock::time_point next_{};
    std::map<std::string, std::pair<Watched, Kind>> files_;
    const void* levelTemplate_ = nullptr;  // the template the list was collected for
    std::string error_, last_;
    int reloads_ = 0;
    std::vector<uint8_t> copy_;
};

}  // namespace scr
