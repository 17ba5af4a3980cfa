// ImageFitScreen: scales a full-screen UI image, on its first frame, so that it covers
// the whole canvas without distortion (the longer side is cropped).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Types.h"

namespace eng {
class Canvas;
class Image;
}  // namespace eng

namespace scr {

class ImageFitScreen : public eng::Component {
public:
    eng::Ref<eng::Canvas> canvas;
    eng::Ref<eng::Image> image;

    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;

    // Canvas size in canvas units for a screen, a reference resolution and a match value.
    static eng::Vec2 CanvasSize(eng::Vec2 screen, eng::Vec2 reference, float match);
    // The uniform scale that makes an image of imageSize cover canvasSize.
    static float CoverScale(eng::Vec2 canvasSize, eng::Vec2 imageSize);
};

}  // namespace scr
