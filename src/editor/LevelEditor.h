// LevelEditor: a level on the main scene's own camera, eraser and erasing controller,
// with an editing layer drawn over the frame (scrubla --edit N).
//
// What it shows, for the stage being edited: the outline of what shows of the stage's
// target (rendered as the level checker renders it), its valid points green and its
// keep-points red, each with rings for the smallest, the default and the largest skin's
// detection radius, every keep-point's clearance to the target (green when it is at
// least 2 x r_max, red with its figure in radii when not), the other stages' points
// dimmed; the findings of the checker's rules in the panels above and below the picture,
// and after a full check (C) the planned stroke and a person's scrub across and down,
// each marked with whether it wins.
//
// Keys and mouse: click adds a valid point to the stage, Shift+click a keep-point; a
// drag moves a point; Delete removes the one under the pointer; Ctrl+Z / Ctrl+Shift+Z
// undo and redo; Tab / Shift+Tab change stage (the picture shows that stage's state,
// the earlier stages solved); P plays the stage with the mouse through the real
// judgement, then comes back with the masks reset; C runs every rule of the level
// checker on the edited level in a process of its own; Ctrl+S saves (see LevelFile);
// Escape over unsaved edits warns, a second Escape quits without them.
// The quick rules (hint masks, points, clearances, the planned stroke's geometry) run
// again after every edit while they take under kAutoCheckMs; so does the full check,
// were it ever that fast.
//
// Points are added to the stage's first list of that kind (valid or keep); a stage with
// no such list says so and adds nothing, since a save changes only point arrays.
// Points are snapped to the hundredth of a unit the files are written in.
// Traps: every edit builds the level again from the edited document (an instance takes
// well under a millisecond), so components of the level restart their animations.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/FrameText.h"
#include "editor/LevelFile.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/math/Types.h"
#include "engine/platform/Frame.h"
#include "engine/ui/EventSystem.h"
#include "erase/EraserProperty.h"
#include "erase/ErasingController.h"
#include "game/LevelController.h"
#include "levelcheck/Fairness.h"

namespace scr {

class LevelEditor : public eng::Component,
                    public eng::IPointerDownHandler,
                    public eng::IDragHandler,
                    public eng::IPointerUpHandler {
public:
    static constexpr double kAutoCheckMs = 50;
    static constexpr float kPickRadius = 0.15f;  // world units around a point that pick it

    int level = 0;          // designed level (catalogue position, from 1)
    std::string levelFile;  // or a content path; found from `level` when empty
    eng::Ref<ErasingController> controller;
    std::shared_ptr<EraserPropertyPool> eraserPool;
    std::string checkProgram;  // the game binary for the full check; "" = this program

    enum class Mode { Edit, Play };

    struct Quick {  // the rules that run in this process
        std::vector<std::string> lines;
        std::vector<fairness::ClearanceFault> clearances;  // every keep-point's, to the target
        fairness::TargetImage target;
        std::vector<eng::Vec2> planned;
        double ms = -1;
        long serial = -1;  // the edit it describes
    };
    struct StageFindings {
        std::vector<fairness::ClearanceFault> faults;
        std::vector<eng::Vec2> planned, scrubAcross, scrubDown;
        bool trick = false, acrossWins = false, downWins = false;
        std::string figures;
    };
    struct Full {  // the checker's run on the edited level
        bool running = false, done = false;
        std::vector<std::string> lines;  // as --check-levels prints them for this level
        std::vector<StageFindings> stages;
        double ms = -1;
        long serial = -1;
        std::string error;
    };

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Reflect(eng::FieldVisitor& f) override;
    void OnPointerDown(const eng::PointerEventData& e) override;
    void OnDrag(const eng::PointerEventData& e) override;
    void OnPointerUp(const eng::PointerEventData& e) override;

    // The frame with the editing layer drawn on a copy.
    eng::FrameView Compose(const eng::FrameView& frame);

    // State, for the panel and for tests.
    bool ready() const { return ready_; }
    const std::string& problem() const { return problem_; }
    Mode mode() const { return mode_; }
    int stage() const { return stage_; }
    int stageCount() const { return stageCount_; }
    const std::vector<PointList>& lists() const { return lists_; }
    int StageOf(size_t list) const { return list < stageOf_.size() ? stageOf_[list] : -1; }
    eng::Vec2 World(size_t list, size_t point) const;
    const LevelFile& file() const { return file_; }
    const std::string& status() const { return status_; }
    const Quick& quick() const { return quick_; }
    const Full& full() const { return full_; }
    long serial() const { return serial_; }
    size_t undoDepth() const { return undo_.size(); }
    bool Unsaved() const;  // the points differ from the file's
    size_t redoDepth() const { return redo_.size(); }
    float radiusMin() const { return rMin_; }
    float radiusDefault() const { return rDefault_; }
    float radiusMax() const { return rMax_; }

private:
    struct Pick {
        int list = -1, point = -1;
        bool ok() const { return list >= 0; }
    };
    bool Open();
    bool MapStages();
    void Rebuild();
    void RunQuick();
    void StartFull();
    void PollFull();
    void Commit(std::vector<PointList> next, const std::string& what);
    void Undo();
    void Redo();
    void StepHistory(std::vector<std::vector<PointList>>& from, std::vector<std::vector<PointList>>& to,
                     const char* none, const char* done);
    void Save();
    void Play();
    void EndPlay();
    void Keys();
    Pick PickAt(eng::Vec2 world) const;
    eng::Vec2 ToWorld(eng::Vec2 screen) const;
    eng::Vec2 ToLocal(size_t list, eng::Vec2 world) const;

    bool ready_ = false;
    std::string problem_;
    LevelFile file_;
    std::string contentPath_;  // levels/level_NN.json
    std::vector<PointList> lists_;
    std::vector<int> stageOf_;
    std::vector<eng::Mat4> matrix_;  // per list: local to world as its stage begins
    std::vector<std::vector<PointList>> undo_, redo_;
    long serial_ = 0;
    int stage_ = 0, stageCount_ = 0;
    Mode mode_ = Mode::Edit;
    eng::GameObject* root_ = nullptr;
    std::shared_ptr<eng::Template> tpl_;
    LevelController* level_ = nullptr;
    int pendingQuick_ = 0;  // frames until the quick rules run on a rebuilt level
    bool overwriteArmed_ = false;
    bool quitArmed_ = false;  // Escape warned about unsaved edits
    std::string status_;
    Quick quick_;
    Full full_;
    float rMin_ = 0, rDefault_ = 0, rMax_ = 0;
    // A drag of a point.
    Pick drag_;
    bool dragMoved_ = false;
    eng::Vec2 dragAt_{0};
    // Play mode.
    bool played_ = false, playCompleted_ = false;
    int playMissed_ = 0, playTouched_ = 0;
    // The full check's process.
    int childPid_ = -1;
    std::string checkDir_;
    std::string checkedCopy_;  // the edited level as the check reads it
    std::chrono::steady_clock::time_point fullStarted_;
    std::set<int> timedStages_;  // stages whose quick rules' time is in the log
    // Drawing.
    std::vector<uint8_t> copy_;
    FrameText texts_;
};

// The scene "level-editor" on designed level `level` (built when it loads).
void RegisterEditorScene(int level);
void RegisterEditorComponents();
// The editor of the scene that runs, or null.
LevelEditor* LiveEditor();
// The source file of a built content path when the build says where its sources are
// (content/.source beside the built content), else "".
std::string SourceOf(const std::string& contentPath);

}  // namespace scr
