// AnimatedProperties: the float properties an animation clip may drive, by name.
//
// Built in:
//   Transform.localScale.x|y|z, Transform.localScale (all three), Transform.localPosition.x|y|z,
//   Transform.localEulerAngles.z, GameObject.active (> 0.5 is active),
//   RectTransform.anchoredPosition.x|y, RectTransform.sizeDelta.x|y,
//   CanvasGroup.alpha, Image.color.r|g|b|a, Image.fillAmount, Text.color.r|g|b|a,
//   SpriteRenderer.color.r|g|b|a
// A module adds its own once at start-up:
//     eng::AnimatedProperties::Register("Eraser.size", [](eng::GameObject* go, float v) {
//         if (auto* e = go->GetComponent<Eraser>()) e->size = v; });
// Setting a property on an object without that component does nothing.
#pragma once

#include <functional>
#include <string>

namespace eng {

class GameObject;

namespace AnimatedProperties {
using Setter = std::function<void(GameObject*, float)>;
void Register(const std::string& name, Setter setter);
// Null when nobody registered the name.
const Setter* Find(const std::string& name);
}  // namespace AnimatedProperties

}  // namespace eng
