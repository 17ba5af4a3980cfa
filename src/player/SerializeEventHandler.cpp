/*
 * Ties the player record to the application's life: loaded on creation, written on pause and quit,
 * and on demand through SaveProgress.
 */
#include "player/SerializeEventHandler.h"

#include <chrono>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/persist/PlayerPrefs.h"
#include "player/UserData.h"

namespace scr {

void SerializeEventHandler::Awake() {
    // Passing false keeps a record that is already loaded, along with its unsaved changes.
    UserData::Load(false);
    eng::DontDestroyOnLoad(gameObject());
}

void SerializeEventHandler::OnApplicationPause(bool paused) {
    if (paused) SaveRecord();  // coming back changes nothing worth writing
}

void SerializeEventHandler::OnApplicationQuit() { SaveRecord(); }

void SerializeEventHandler::SaveRecord() {
    UserData::Save();
    // UserData::Save returns before its own flush when no record is loaded, so this call still
    // covers the other settings.
    eng::PlayerPrefs::Save();  // also whatever other screens changed since the last flush
}

bool SaveProgress(const std::string& after) {
    // A steady clock, so a change of system time cannot distort the measured duration.
    const auto began = std::chrono::steady_clock::now();
    const bool saved = UserData::Save();
    if (!saved) return false;
    char took[32];
    std::snprintf(took, sizeof took, "%.1f ms",
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
    eng::Log::Info(after, ": record saved in ", took);
    return true;
}

}  // namespace scr
