#include "player/SerializeEventHandler.h"

#include "engine/core/GameObject.h"
#include "engine/persist/PlayerPrefs.h"
#include "player/UserData.h"

namespace scr {

void SerializeEventHandler::Awake() {
    UserData::Load(false);
    eng::DontDestroyOnLoad(gameObject());
}

void SerializeEventHandler::OnApplicationPause(bool paused) {
    if (paused) SaveRecord();  // coming back changes nothing worth writing
}

void SerializeEventHandler::OnApplicationQuit() {
    SaveRecord();
}

void SerializeEventHandler::SaveRecord() {
    UserData::Save();
    eng::PlayerPrefs::Save();  // also whatever other screens changed since the last flush
}

}  // namespace scr
