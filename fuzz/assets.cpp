// Every asset loader on one file: the first byte picks the kind, the rest is the file.
// The file sits in the content folder so that the paths it names resolve as in the game.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Harness.h"
#include "audio/AudioDataPool.h"
#include "engine/anim/SkeletonData.h"
#include "engine/anim/SpriteSkinData.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Template.h"
#include "engine/core/TextAsset.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/AnimatorController.h"
#include "engine/ui/Font.h"
#include "erase/EraserProperty.h"

namespace {

// Pairs the file extension with the loader to call, behind one signature whatever the asset type.
struct Kind {
    const char* extension;
    std::shared_ptr<void> (*load)(const std::string& path, std::string* why);
};

// A shared_ptr<T> converts to shared_ptr<void> and still deletes as T, so every instantiation fits
// the same function pointer. A null result stays null.
template <class T>
std::shared_ptr<void> LoadAs(const std::string& path, std::string* why) {
    return eng::Assets::Load<T>(path, why);
}

// The order is part of the input format: inserting or moving a row changes what the first byte of
// saved inputs means. Add new kinds at the end, though even that shifts the modulo. Rows sharing
// ".json" differ by loader.
const Kind kKinds[] = {
    {".json", LoadAs<eng::Template>},
    {".png", LoadAs<eng::Texture2D>},
    {".sprite.json", LoadAs<eng::Sprite>},
    {".mat.json", LoadAs<eng::Material>},
    {".skeleton.json", LoadAs<eng::SkeletonData>},
    {".skin.json", LoadAs<eng::SpriteSkinData>},
    {".controller.json", LoadAs<eng::AnimatorController>},
    {".font.json", LoadAs<eng::Font>},
    {".wav", LoadAs<eng::AudioClip>},
    {".json", LoadAs<scr::AudioDataPool>},
    {".eraser.json", LoadAs<scr::EraserProperty>},
    {".json", LoadAs<scr::EraserPropertyPool>},
    {".tsv", LoadAs<eng::TextAsset>},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A function static, so the modules are set up on the first input and kept for the rest.
    static const bool ready = fuzz::InitModules();
    // The process id keeps parallel fuzzing processes from overwriting each other's file.
    static const std::string folder = "fuzz-input-" + std::to_string(getpid());
    (void)ready;
    if (size < 1) return 0;
    // Any byte selects a valid row: with 13 kinds, 14 gives row 1, ".png".
    const Kind& kind = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
    const std::string path = folder + "/input" + kind.extension;
    std::filesystem::create_directories(eng::Assets::ContentDir() + "/" + folder);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded. An input of one byte writes an empty file.
    std::ofstream(eng::Assets::ContentDir() + "/" + path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    fuzz::Quiet quiet;
    // Inputs of one kind reuse the same path, so a cached asset would hide the new contents.
    eng::Assets::ClearCache();
    std::string why;
    // Rejecting a malformed file is fine; returning null with an empty reason is what counts as
    // broken.
    if (!kind.load(path, &why) && why.empty()) fuzz::Broken("an asset failed without a reason");
    return 0;
}
