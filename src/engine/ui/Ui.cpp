/*
 * Connects the UI to the rest of the engine: asset loading, frame rendering, input and toasts.
 * Init runs the permanent registrations through RegisterOnce and then installs the toast handler,
 * which Shutdown clears. Two flags keep these lifetimes apart, so an Init after Shutdown restores
 * the handler without adding a second overlay pass. The overlay's callbacks share one draw list,
 * which carries the recorded polygons from comparison to drawing and on to the next frame's
 * comparison.
 */
#include "engine/ui/Ui.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/JsonText.h"
#include "engine/gfx/Damage.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/system/Toast.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/ToastView.h"
#include "engine/ui/UiDrawList.h"

namespace eng::ui {

namespace {

// Only the last extension counts: "menu.font.json" gives ".json" and is read as JSON. Failures
// return null with the reason in err.
std::shared_ptr<Font> LoadFont(const std::string& file, std::string& err) {
    const std::string ext = std::filesystem::path(file).extension().string();
    if (ext == ".ttf" || ext == ".ttc" || ext == ".otf") {
        auto f = Font::FromFile(file);
        if (!f) err = "not a font file";
        return f;
    }
    nlohmann::json doc;
    // The comma expression sets err before yielding null, and its right side still reads what
    // ReadJsonFile left there.
    if (!ReadJsonFile(file, doc, err)) return err = "not valid JSON: " + err, nullptr;
    if (!doc.is_object()) return err = "a font file is a JSON object with \"lang\" and/or \"family\"", nullptr;
    // A missing key and a non-string value both become empty, so {"lang": 5} is rejected below
    // like {}.
    const auto str = [&](const char* k) {
        return doc.contains(k) && doc[k].is_string() ? doc[k].get<std::string>() : std::string();
    };
    const std::string family = str("family"), lang = str("lang");
    if (family.empty() && lang.empty()) return err = "a font file needs \"lang\" or \"family\"", nullptr;
    // With both keys present the family leads and lang is passed along with it.
    auto f = family.empty() ? Font::ForLanguage(lang) : Font::ByFamily(family, lang);
    if (!f) err = "no installed face matches";
    return f;
}

}  // namespace

namespace {
bool gRegistered = false;
bool gUp = false;

void RegisterOnce() {
    if (gRegistered) return;
    gRegistered = true;
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<InputField>("InputField");
    ComponentRegistry::Register<Animator>("Animator");
    ComponentRegistry::Register<RectMask>("RectMask");
    ComponentRegistry::Register<ScrollRect>("ScrollRect");
    Assets::RegisterLoader<Font>(LoadFont);
    Assets::RegisterLoader<AnimatorController>(
        [](const std::string& file, std::string& err) { return AnimatorController::LoadFile(file, err); });
    // Recorded, so a frame in which no canvas changed draws none and a changed one only
    // where it changed.
    auto list = std::make_shared<UiDrawList>();
    FrameRenderer::Get().AddOverlayPass(FrameRenderer::RecordedPass{
        [list](RenderTexture& target, Damage& damage, const Damage& before) {
            {
                // The inner block ends the recording before Compare; until then polygons aimed at
                // this target are stored, not drawn.
                UiDrawList::Recording recording(*list, target);
                Canvas::RenderAll(target);
            }
            list->Compare(target, damage, &before);
        },
        [list](RenderTexture& target, const std::vector<IntRect>* region) { list->Draw(target, region); },
        [list](const RenderTexture&) { return list->HidesBelow(); },
        [list](RenderTexture& target, const std::vector<IntRect>& region, std::vector<IntRect>& redraw) {
            // Must run before Draw: it leaves the choice of what to skip or restore, which the
            // next Draw uses up.
            return list->RestoreBelow(target, region, redraw);
        }});
    EventSystem::Get().Install();
}
}  // namespace

void Init() {
    RegisterOnce();
    if (gUp) return;
    gUp = true;
    Toast::SetHandler([](const std::string& m) { ToastView::Show(m); });
}

void Shutdown() {
    // Without a preceding Init this leaves a handler set elsewhere in place.
    if (!gUp) return;
    gUp = false;
    Toast::SetHandler({});
}

}  // namespace eng::ui
