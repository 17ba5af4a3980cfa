/*
 * Turns property names into small integer ids, keeps the table of shaders by name, and answers a
 * kernel's property lookups for one draw. Both tables are built on first use and shared by the
 * whole program, with no lock around them. Find registers the built-in shaders before its first
 * search. The DrawCall getters walk the overrides, then the block, then the material, and stop at
 * the first that holds the id.
 */
#include "engine/gfx/Shader.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"

namespace eng {

namespace {
struct Ids {
    std::unordered_map<std::string, int> byName;
    std::vector<std::string> names;
};
Ids& IdTable() {
    static Ids ids;
    return ids;
}

struct Registry {
    // Each shader is held by pointer, so its address stays the same as others are added.
    std::map<std::string, std::unique_ptr<Shader>> shaders;
    bool builtinsDone = false;
};
Registry& Reg() {
    static Registry r;
    return r;
}
void EnsureBuiltins() {
    auto& r = Reg();
    if (r.builtinsDone) return;
    r.builtinsDone = true;  // first, so registering them does not recurse
    gfx::RegisterBuiltinShaders();
}
}  // namespace

int Shader::PropertyToID(const std::string& name) {
    auto& t = IdTable();
    auto it = t.byName.find(name);
    if (it != t.byName.end()) return it->second;
    // An id is the name's index in names: the first name gets 0, the next new one 1. Entries are
    // not removed or reordered, or ids already handed out would change meaning.
    const int id = int(t.names.size());
    t.names.push_back(name);
    t.byName.emplace(name, id);
    return id;
}

// The result refers into the names vector, which may move when PropertyToID adds a name, so copy
// it if it must last longer.
const std::string& Shader::PropertyName(int id) {
    static const std::string none;
    auto& t = IdTable();
    return id >= 0 && size_t(id) < t.names.size() ? t.names[size_t(id)] : none;
}

Shader* Shader::Find(const std::string& name) {
    EnsureBuiltins();
    auto& r = Reg();
    auto it = r.shaders.find(name);
    return it == r.shaders.end() ? nullptr : it->second.get();
}

Shader* Shader::Register(const std::string& name, ShaderKernel kernel, int passCount) {
    auto& slot = Reg().shaders[name];
    if (slot) {
        // Replace in place so materials that point at it keep working.
        *slot = Shader(name, kernel, passCount);
    } else {
        slot = std::make_unique<Shader>(name, kernel, passCount);
    }
    return slot.get();
}

namespace ShaderIds {
// The static makes the string lookup happen once, on the first call; later calls just return the
// stored int. The functions below work the same way.
int MainTex() {
    static const int id = Shader::PropertyToID("_MainTex");
    return id;
}
int MaskTex() {
    static const int id = Shader::PropertyToID("_MaskTex");
    return id;
}
int Color() {
    static const int id = Shader::PropertyToID("_Color");
    return id;
}
int VPMatrix() {
    static const int id = Shader::PropertyToID("_VPMatrix");
    return id;
}
int MVPMatrix() {
    static const int id = Shader::PropertyToID("_MVPMatrix");
    return id;
}
int Blend() {
    static const int id = Shader::PropertyToID("_Blend");
    return id;
}
int UseRed() {
    static const int id = Shader::PropertyToID("_UseRed");
    return id;
}
}  // namespace ShaderIds

const Texture* DrawCall::GetTexture(int id) const {
    for (const PropertySheet* s :
         {static_cast<const PropertySheet*>(overrides), static_cast<const PropertySheet*>(block),
          static_cast<const PropertySheet*>(&material)}) {
        if (!s) continue;
        // The first sheet that has the id decides, even when its texture is null or empty: an
        // empty texture in the block gives null and hides the material's.
        if (const auto* t = s->FindTexture(id)) return (*t && !(*t)->empty()) ? t->get() : nullptr;
    }
    return nullptr;
}

bool DrawCall::HasFloat(int id) const {
    return (overrides && overrides->FindFloat(id)) || (block && block->FindFloat(id)) || material.FindFloat(id);
}

float DrawCall::GetFloat(int id, float fallback) const {
    if (overrides)
        if (const float* v = overrides->FindFloat(id)) return *v;
    if (block)
        if (const float* v = block->FindFloat(id)) return *v;
    if (const float* v = material.FindFloat(id)) return *v;
    return fallback;
}

Vec4 DrawCall::GetVector(int id, const Vec4& fallback) const {
    if (overrides)
        if (const Vec4* v = overrides->FindVector(id)) return *v;
    if (block)
        if (const Vec4* v = block->FindVector(id)) return *v;
    if (const Vec4* v = material.FindVector(id)) return *v;
    return fallback;
}

bool DrawCall::HasMatrix(int id) const {
    return (overrides && overrides->FindMatrix(id)) || (block && block->FindMatrix(id)) || material.FindMatrix(id);
}

Mat4 DrawCall::GetMatrix(int id, const Mat4& fallback) const {
    if (overrides)
        if (const Mat4* v = overrides->FindMatrix(id)) return *v;
    if (block)
        if (const Mat4* v = block->FindMatrix(id)) return *v;
    if (const Mat4* v = material.FindMatrix(id)) return *v;
    return fallback;
}

Mat4 DrawCall::ViewProjection() const {
    // The fallback is worked out before the lookup: the call's own camera matrix if it has one,
    // else the global one. A _VPMatrix in any sheet still wins over both.
    return GetMatrix(ShaderIds::VPMatrix(), viewProjection ? *viewProjection : Graphics::ViewProjection());
}

}  // namespace eng
