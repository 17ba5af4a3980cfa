// EraserProperty: one eraser skin (what the player sees, the stamped shape, its scale and
// detection radius). EraserPropertyPool: the catalogue of skins, looked up by id.
//
// Both are content assets, loaded by path once RegisterEraseComponents() ran:
//     erasers/eraser_0.eraser.json  {"id": "eraser_0", "spriteDisplay": "art/eraser.png",
//                                    "spriteMask": "art/brush.png", "scale": 1,
//                                    "detectPointRadius": 0.2}
//     erasers/pool.json             {"eraserProperties": ["erasers/eraser_0.eraser.json", ...]}
//     auto pool = eng::Assets::Load<scr::EraserPropertyPool>("erasers/pool.json");
//     std::shared_ptr<scr::EraserProperty> skin = pool->Get(userData.eraserId);  // null if unknown
// Traps: the mask sprite is stamped with the whole of its texture (0..1), so it must be a
// texture of its own, not an atlas region. Get has no fallback: an unknown id gives null.
// A skin file without both sprites, or with a scale or radius out of its range, is
// refused; a pool entry that fails to load is left out with one error line naming the pool,
// the entry and the field, so the rest of the catalogue still works.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/gfx/Sprite.h"

namespace scr {

class EraserProperty {
public:
    std::string id = "eraser_";
    std::shared_ptr<eng::Sprite> spriteDisplay;
    std::shared_ptr<eng::Sprite> spriteMask;
    float scale = 1;                 // kMinScale..kMaxScale
    float detectPointRadius = 0.2f;  // kMinRadius..kMaxRadius, world units
    // What a skin file may give; past these no level can be won with it.
    static constexpr float kMinScale = 0.05f, kMaxScale = 2;
    static constexpr float kMinRadius = 0.02f, kMaxRadius = 2;

    void Reflect(eng::FieldVisitor& f);
    // Null with `err` set when the file is not a usable skin.
    static std::shared_ptr<EraserProperty> LoadFile(const std::string& file, std::string& err);
};

class EraserPropertyPool {
public:
    std::vector<std::shared_ptr<EraserProperty>> eraserProperties;

    // The first entry carrying exactly this id, or null.
    std::shared_ptr<EraserProperty> Get(const std::string& id) const;

    static std::shared_ptr<EraserPropertyPool> LoadFile(const std::string& file, std::string& err);
};

}  // namespace scr
