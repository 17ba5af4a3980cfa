// The game's session: its context (shared/GameContext.h) and what the app plugs into it.
//
//     RegisterModules();  StartSession();   ...frames...   Engine::Get().Reset();  EndSession();
// StartSession makes the game context and wires the pieces that know nothing of each
// other: the erasing engine's judgement sounds play through the game's audio. EndSession
// runs after the last object is gone; a ScopedSession does both on every way out.
#pragma once

namespace scr {
void StartSession();
void EndSession();

struct ScopedSession {
    ScopedSession() { StartSession(); }
    ~ScopedSession() { EndSession(); }
    ScopedSession(const ScopedSession&) = delete;
    ScopedSession& operator=(const ScopedSession&) = delete;
};
}  // namespace scr
