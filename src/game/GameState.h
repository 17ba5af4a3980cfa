// GameState: what the game controller and the HUD share about the level in hand.
// levelLoadingFinished is false while a level is being loaded and true once its templates
// are there and the level is instantiated (or the load gave up); the HUD's cover waits on it.
#pragma once

namespace scr {

class GameState {
public:
    bool levelLoadingFinished = false;
};

}  // namespace scr
