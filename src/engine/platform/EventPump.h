// EventPump: drains SDL's event queue once a frame and turns it into engine input and
// application notifications.
//   mouse (left button) and touch  → Input pointer press / drag / release, in game pixels
//   Escape, the phone back key     → Input::GetKeyDown(KeyCode::Back)
//   F3, F9                         → KeyCode::F3, KeyCode::F9 (the designer's keys)
//   Tab, Delete, C, P, S, Z        → the level editor's keys; every key event and press
//                                    first queues the Shift / Ctrl state (Input::modifiers)
//   focus lost / gained, minimised / restored, background / foreground → Application,
//                                    which pauses while unfocused or minimised and
//                                    notifies OnApplicationPause once per change
//   window closed, SDL_QUIT        → Engine::RequestQuit() (the main loop ends and sends
//                                    NotifyQuit once)
//   window resized                 → the GameArea is fitted again (onResize is told)
// Touch events that SDL also reports as mouse events are taken once, as touches. A press
// outside the game picture (on the bars) is ignored.
// Needs SDL's event subsystem; a window is optional (tests push synthetic events).
#pragma once

#include <SDL.h>

#include <functional>
#include <map>

#include "engine/platform/GameArea.h"

namespace eng {

class EventPump {
public:
    EventPump() = default;

    void SetArea(const GameArea& area) { area_ = area; }
    const GameArea& area() const { return area_; }
    // Called on a window size change with the window's new size in points; returns the
    // new fitted area (the window supplies it).
    std::function<GameArea()> onResize;

    // Drains every pending SDL event.
    void Poll();
    // One event; true when it was used.
    bool Handle(const SDL_Event& e);

private:
    int FingerIndex(SDL_FingerID id, bool create);

    GameArea area_;
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace eng
