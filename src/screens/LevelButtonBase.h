// LevelButtonBase: what both level-select cells hold (LevelViewButton on the normal grid,
// EventLevelViewButton on the event grid): the number label, the frame, the icon and the
// level the cell stands for. The cell's Button calls the subclass's "ButtonPressed".
// CellLooks and ShowLook() give a cell its look for the player's progress; a look sprite
// left unset keeps what the template drew.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace scr {

class LevelButtonBase : public eng::Component {
public:
    eng::Ref<eng::Text> text;
    eng::Ref<eng::Image> btnImage;
    eng::Ref<eng::Image> image;
    eng::Ref<eng::RectTransform> rectTransform;
    int level = 1;

    void Awake() override;
    void Reflect(eng::FieldVisitor& f) override;
};

// What a grid shows on its cells: reached levels with their icon and the unlocked frame,
// the others with the unknown icon and frame; the current level's frame tinted.
struct CellLooks {
    eng::Rgba selectedColor{1, 1, 1, 1};
    std::shared_ptr<eng::Sprite> unknownIcon, unknownFrame, unlockedFrame;
};
void ShowLook(LevelButtonBase& cell, const CellLooks& looks, bool reached, bool current,
              const std::shared_ptr<eng::Sprite>& icon);

// The cell a grid scrolls to on opening: the current level's, else the furthest reached
// (a player past the designed levels sees the end of the grid). Null when none.
template <class Cell>
Cell* CellToShow(const std::vector<eng::Ref<Cell>>& cells, int current, int reachable) {
    Cell* best = nullptr;
    for (const auto& c : cells) {
        if (!c) continue;
        if (c->level == current) return c.get();
        if (c->level <= reachable && (!best || c->level > best->level)) best = c.get();
    }
    return best;
}
// Scrolls the grid around `cell` so that the cell is in view.
void ScrollToCell(LevelButtonBase* cell);

// The common step of both cells: store the choice, then let the HUD's level-load
// sequence hide the change (no rating prompt) with `closeGrid` as its preload step, and
// send "select_level".
// False (nothing done, no sound) when `level` is past `reachable`.
bool ChooseLevel(int level, int reachable, bool eventTrack, std::function<void()> closeGrid);

}  // namespace scr
