/*
 * Works out the canvas size from the screen and the scaler's settings, then scales the image by
 * one factor for both axes. The two static helpers do the arithmetic without checks, so Start
 * tests the sizes before calling them.
 */
#include "screens/ImageFitScreen.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/system/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace scr {

void ImageFitScreen::Reflect(eng::FieldVisitor& f) {
    f.Field("canvas", canvas);
    f.Field("image", image);
}

eng::Vec2 ImageFitScreen::CanvasSize(eng::Vec2 screen, eng::Vec2 reference, float match) {
    // Blends the width and height ratios: match 0 uses only the width, 1 only the height. A 1080 x
    // 2400 screen with a 1080 x 1920 reference gives 1080 x 2400 at match 0, and at match 1 s =
    // 1.25 and 864 x 1920.
    const float s = std::pow(screen.x / reference.x, 1 - match) * std::pow(screen.y / reference.y, match);
    return screen / s;
}

float ImageFitScreen::CoverScale(eng::Vec2 canvasSize, eng::Vec2 imageSize) {
    // The larger ratio leaves no gap: a 1080 x 1920 image on a 1080 x 2400 canvas gets 1.25 and
    // becomes 1350 x 2400.
    return std::max(canvasSize.x / imageSize.x, canvasSize.y / imageSize.y);
}

void ImageFitScreen::Start() {
    if (!canvas || !image) {
        eng::Log::Warning("ImageFitScreen on '", gameObject()->name(), "' is missing its canvas or image");
        return;
    }
    auto* scaler = canvas->gameObject()->GetComponent<eng::CanvasScaler>();
    auto* rect = image->gameObject()->GetComponent<eng::RectTransform>();
    const eng::Vec2 screen(eng::Screen::width(), eng::Screen::height());
    if (!scaler || !rect || screen.x <= 0 || screen.y <= 0 || scaler->referenceResolution.x <= 0 ||
        scaler->referenceResolution.y <= 0) {
        eng::Log::Warning("ImageFitScreen on '", gameObject()->name(), "' has no scaler, rectangle or screen to fit");
        return;
    }
    const eng::Vec2 size = CanvasSize(screen, scaler->referenceResolution, scaler->matchWidthOrHeight);
    const eng::Vec2 own = rect->size();
    if (own.x <= 0 || own.y <= 0) return;
    const float k = CoverScale(size, own);
    image->transform().SetLocalScale({k, k, 1});
}

}  // namespace scr
