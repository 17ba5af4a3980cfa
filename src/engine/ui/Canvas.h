// Canvas: the root of a screen-space UI tree, drawn over the world after the cameras.
// CanvasScaler: how canvas units map to screen pixels.
//
//     auto* root = eng::GameObject::Create("Canvas");
//     root->AddComponent<eng::RectTransform>();
//     auto* canvas = root->AddComponent<eng::Canvas>();
//     auto* scaler = root->AddComponent<eng::CanvasScaler>();
//     scaler->referenceResolution = {1080, 1920};
//     scaler->matchWidthOrHeight = 1;        // 0 follows the width, 1 the height
//     canvas->size();                         // canvas units for the current screen
//
// With ScaleWithScreenSize the scale factor is (w/rw)^(1-m) * (h/rh)^m and the canvas
// is screen / scale units large; without a scaler one unit is one pixel. The screen is
// Graphics' screen size (the frame renderer's target). Canvases draw in order of
// sortingOrder, then of enabling; the elements of one canvas draw parents first, then
// children in sibling order, so later siblings are on top (and take the pointer first).
// A canvas nested inside another draws as part of the outer one.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Types.h"

namespace eng {

class RenderTexture;

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;  // ConstantPixelSize only

    // The scale for a screen of `screen` pixels (1 when the reference is not positive).
    float ScaleFactorFor(Vec2 screen) const;
    static float ScaleWithScreenSize(Vec2 screen, Vec2 reference, float match);

    void Reflect(FieldVisitor& f) override;
};

class Canvas : public Component {
public:
    int sortingOrder = 0;

    // Pixels per canvas unit and canvas size for a screen (the current one by default).
    float ScaleFactorFor(Vec2 screen) const;
    Vec2 SizeFor(Vec2 screen) const;
    float scaleFactor() const;
    Vec2 size() const;
    static Vec2 ScreenSize();

    // No Canvas above it in the hierarchy.
    bool isRootCanvas() const;

    // Draws this canvas' tree into an RGBA8 target covering the whole screen.
    void Render(RenderTexture& target);
    // Graphics drawn by the last Render (those a RectMask hid entirely are not counted).
    int lastDrawCount() const { return lastDrawCount_; }

    // Enabled root canvases in drawing order (bottom first).
    static std::vector<Canvas*> RootCanvases();
    // Draws every root canvas (the frame renderer's overlay pass).
    static void RenderAll(RenderTexture& target);

    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& f) override;

private:
    long enableOrder_ = 0;
    int lastDrawCount_ = 0;
};

}  // namespace eng
