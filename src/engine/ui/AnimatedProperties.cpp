/*
 * Keeps a table from property names to setters that write one float into a game object. The table
 * is built with the engine's own properties on first use, and both Register and Find go through
 * it, so a module's entries sit beside the built-in ones. Setters for optional components look the
 * component up on every call and skip objects that lack it. The object pointer itself must not be
 * null.
 */
#include "engine/ui/AnimatedProperties.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/gfx/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng::AnimatedProperties {

namespace {

// For components whose colour is reached through color() and SetColor(). Each setter reads the
// whole colour, replaces one channel and writes it back, so four separate channel curves can run
// together.
template <class C>
void ColorChannels(std::map<std::string, Setter>& m, const std::string& type) {
    const char* names[4] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i)
        m[type + ".color." + names[i]] = [i](GameObject* go, float v) {
            if (auto* c = go->GetComponent<C>()) {
                Rgba col = c->color();
                col[i] = v;
                c->SetColor(col);
            }
        };
}

std::map<std::string, Setter> Builtins() {
    std::map<std::string, Setter> m;
    const char* axes[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value because the setter runs long after the loop has ended.
        m[std::string("Transform.localScale.") + axes[i]] = [i](GameObject* go, float v) {
            Vec3 s = go->transform().localScale();
            s[i] = v;
            go->transform().SetLocalScale(s);
        };
        m[std::string("Transform.localPosition.") + axes[i]] = [i](GameObject* go, float v) {
            Vec3 p = go->transform().localPosition();
            p[i] = v;
            go->transform().SetLocalPosition(p);
        };
    }
    m["Transform.localScale"] = [](GameObject* go, float v) { go->transform().SetLocalScale(Vec3(v)); };
    m["Transform.localEulerAngles.z"] = [](GameObject* go, float v) {
        Vec3 e = go->transform().localEulerAngles();
        e.z = v;
        go->transform().SetLocalEulerAngles(e);
    };
    // A float curve drives a switch here: 0.5 itself still means inactive.
    m["GameObject.active"] = [](GameObject* go, float v) { go->SetActive(v > 0.5f); };
    for (int i = 0; i < 2; ++i) {
        m[std::string("RectTransform.anchoredPosition.") + axes[i]] = [i](GameObject* go, float v) {
            if (auto* rt = go->GetComponent<RectTransform>()) rt->anchoredPosition[i] = v;
        };
        m[std::string("RectTransform.sizeDelta.") + axes[i]] = [i](GameObject* go, float v) {
            if (auto* rt = go->GetComponent<RectTransform>()) rt->sizeDelta[i] = v;
        };
    }
    m["CanvasGroup.alpha"] = [](GameObject* go, float v) {
        if (auto* g = go->GetComponent<CanvasGroup>()) g->SetAlpha(v);
    };
    m["Image.fillAmount"] = [](GameObject* go, float v) {
        if (auto* img = go->GetComponent<Image>()) img->SetFillAmount(v);
    };
    ColorChannels<Image>(m, "Image");
    ColorChannels<Text>(m, "Text");
    // The sprite renderer keeps its colour as a plain field.
    const char* ch[4] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i)
        m[std::string("SpriteRenderer.color.") + ch[i]] = [i](GameObject* go, float v) {
            if (auto* sr = go->GetComponent<SpriteRenderer>()) sr->color[i] = v;
        };
    return m;
}

// A function-local static, so Register works even from another file's static initialisation.
std::map<std::string, Setter>& Table() {
    static std::map<std::string, Setter> table = Builtins();
    return table;
}

}  // namespace

// A name already present, built-in or not, gets the new setter.
void Register(const std::string& name, Setter setter) { Table()[name] = std::move(setter); }

// Map entries keep their address when others are added, so the pointer may be held; registering
// the same name again changes the setter behind it.
const Setter* Find(const std::string& name) {
    auto& t = Table();
    auto it = t.find(name);
    return it == t.end() ? nullptr : &it->second;
}

}  // namespace eng::AnimatedProperties
