/*
 * Turns JSON text into two lists of id and clip pairs, and those into lookup maps on request.
 * LoadFile reads the bytes and passes them to Parse, which gives up only when the text is not a
 * JSON object; ReadList then fills each list and logs the entries it drops. Duplicate ids stay in
 * the lists and are settled when a dictionary is built, so every dictionary call repeats their
 * warnings.
 */
#include "audio/AudioDataPool.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content/JsonFieldReader.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace scr {

const std::vector<std::string>& SFXIdNames() {
    // A name's position is its enum value, so the order must follow SFXId: index 2 is Button.
    static const std::vector<std::string> n = {"Erase_Complete", "Erase_Failed", "Button", "Erase_Loop"};
    return n;
}
const std::vector<std::string>& BGMIdNames() {
    static const std::vector<std::string> n = {"BGM"};
    return n;
}

namespace {
template <class E>
std::string NameOf(E id, const std::vector<std::string>& names) {
    const auto v = static_cast<int>(id);
    // The sign is tested before the cast, because a negative value would become a huge size_t.
    // With four SFX names, 3 gives "Erase_Loop" and 7 gives "7".
    return v >= 0 && size_t(v) < names.size() ? names[size_t(v)] : std::to_string(v);
}

template <class Id, class Info>
std::map<Id, std::shared_ptr<eng::AudioClip>> Build(const std::vector<Info>& entries, const char* warning) {
    std::map<Id, std::shared_ptr<eng::AudioClip>> table;
    // emplace leaves an existing key untouched, so a later duplicate changes nothing in the table
    // and only warns.
    for (const Info& e : entries)
        if (!table.emplace(e.key, e.clip).second) eng::Log::Warning(warning, ToString(e.key));
    return table;
}

// Reads one list entry by entry, so a single bad entry costs only itself.
template <class Info>
void ReadList(const nlohmann::json& doc, const char* field, const std::string& name, std::vector<Info>& out) {
    // An absent list is not an error; the output just stays empty.
    if (!doc.contains(field)) return;
    const auto& list = doc[field];
    if (!list.is_array()) {
        eng::Log::Error(name, ": \"", field, "\" must be a list of {key, clip}");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = name + ": " + field + "[" + std::to_string(i) + "]";
        if (!list[i].is_object()) {
            eng::Log::Error(where, " must be an object {key, clip}");
            continue;
        }
        Info info;
        eng::JsonFieldReader reader(list[i]);
        info.Reflect(reader);
        // The key is looked up in the JSON itself because info.key starts out as a valid id, so
        // its value alone cannot show that the key was missing. The reader's own error comes
        // first, as it names the exact field.
        if (!reader.ok()) {
            eng::Log::Error(where, ".", reader.errorField(), ": ", reader.error());
        } else if (!list[i].contains("key")) {
            eng::Log::Error(where, " has no key");
        } else if (!info.clip) {
            eng::Log::Error(where, " has no clip");
        } else {
            out.push_back(std::move(info));
        }
    }
}
}  // namespace

std::string ToString(SFXId id) { return NameOf(id, SFXIdNames()); }
std::string ToString(BGMId id) { return NameOf(id, BGMIdNames()); }

void SoundInfo::Reflect(eng::FieldVisitor& f) {
    f.Field("key", key, SFXIdNames());
    f.Field("clip", clip);
}

void MusicInfo::Reflect(eng::FieldVisitor& f) {
    f.Field("key", key, BGMIdNames());
    f.Field("clip", clip);
}

std::map<SFXId, std::shared_ptr<eng::AudioClip>> AudioDataPool::GetSoundDictionary() const {
    return Build<SFXId>(soundData, "SFX Id duplicate: ");
}

std::map<BGMId, std::shared_ptr<eng::AudioClip>> AudioDataPool::GetMusicDictionary() const {
    return Build<BGMId>(musicData, "BGM Id duplicate: ");
}

std::shared_ptr<AudioDataPool> AudioDataPool::Parse(const std::string& text, const std::string& name,
                                                    std::string& err) {
    nlohmann::json doc;
    if (std::string why; !eng::ParseJson(text, doc, why)) {
        err = "not valid JSON: " + why;
        return nullptr;
    }
    if (!doc.is_object()) {
        err = "not a JSON object";
        return nullptr;
    }
    auto pool = std::make_shared<AudioDataPool>();
    ReadList(doc, "soundData", name, pool->soundData);
    ReadList(doc, "musicData", name, pool->musicData);
    return pool;
}

std::shared_ptr<AudioDataPool> AudioDataPool::LoadFile(const std::string& file, std::string& err) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err = "cannot read " + file;
        return nullptr;
    }
    std::stringstream ss;
    // The text is passed on unjudged; whether it is usable JSON is for Parse to say.
    ss << in.rdbuf();
    return Parse(ss.str(), file, err);
}

}  // namespace scr
