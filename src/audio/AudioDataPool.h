// AudioDataPool: the content table that maps sound ids to clips.
//
//     audio/audio_data_pool.json
//       {"soundData": [{"key": "Button", "clip": "sounds/button_click.wav"}, ...],
//        "musicData": [{"key": "BGM", "clip": "sounds/bgm.ogg"}]}
//     auto pool = eng::Assets::Load<scr::AudioDataPool>("audio/audio_data_pool.json");
//     auto sounds = pool->GetSoundDictionary();   // warns on ids listed twice
// Keys are the id names (or their numbers). An entry whose key or clip cannot be read is
// left out with one error line naming the file and entry; the rest of the table works.
// When an id is listed twice the first entry wins and building the table warns
// "SFX Id duplicate: <name>" / "BGM Id duplicate: <name>".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioIds.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"

namespace scr {

struct SoundInfo {
    SFXId key = SFXId::Erase_Complete;
    std::shared_ptr<eng::AudioClip> clip;
    void Reflect(eng::FieldVisitor& f);
};

struct MusicInfo {
    BGMId key = BGMId::BGM;
    std::shared_ptr<eng::AudioClip> clip;
    void Reflect(eng::FieldVisitor& f);
};

class AudioDataPool {
public:
    std::vector<SoundInfo> soundData;
    std::vector<MusicInfo> musicData;

    std::map<SFXId, std::shared_ptr<eng::AudioClip>> GetSoundDictionary() const;
    std::map<BGMId, std::shared_ptr<eng::AudioClip>> GetMusicDictionary() const;

    // `name` is used in error lines. Null (with err set, nothing logged) only when the
    // text is not a JSON object; bad entries are dropped and logged.
    static std::shared_ptr<AudioDataPool> Parse(const std::string& text, const std::string& name, std::string& err);
    static std::shared_ptr<AudioDataPool> LoadFile(const std::string& file, std::string& err);
};

}  // namespace scr
