// SerializeEventHandler: loads the player record when it is created (unless someone
// already has) and saves it when the game pauses or quits, and at no other moment.
// Put one in the main scene; it survives scene changes.
#pragma once

#include "engine/core/Component.h"

namespace scr {

class SerializeEventHandler : public eng::Component {
  public:
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

  private:
    void SaveRecord();
};

}  // namespace scr
