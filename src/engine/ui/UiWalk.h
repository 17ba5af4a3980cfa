// Walks a canvas' tree in drawing order (inside this folder only), resolving placement,
// group state and clipping top-down so each node costs one matrix product.
#pragma once

#include <functional>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Canvas;
class GameObject;

// The area RectMasks above a node leave visible, in canvas units.
struct UiClip {
    bool active = false;
    Rect rect;

    bool Contains(Vec2 canvasPoint) const { return !active || rect.Contains(canvasPoint); }
    bool Overlaps(const Rect& canvasBox) const;
};

// The canvas-unit box around a placed rectangle (its corners through the matrix).
Rect CanvasBox(const UiPlacement& place);

using UiVisitor =
    std::function<void(GameObject* go, const UiPlacement& place, const GroupState& groups, const UiClip& clip)>;
// Visits every active object of the canvas' tree, parents before children.
void WalkCanvas(Canvas& canvas, const UiVisitor& visit);

}  // namespace eng
