// Walks a canvas' tree in drawing order (inside this folder only), resolving placement
// and group state top-down so each node costs one matrix product.
#pragma once

#include <functional>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Canvas;
class GameObject;

using UiVisitor =
    std::function<void(GameObject* go, const UiPlacement& place, const GroupState& groups)>;
// Visits every active object of the canvas' tree, parents before children.
void WalkCanvas(Canvas& canvas, const UiVisitor& visit);

}  // namespace eng
