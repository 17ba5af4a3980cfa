/*
 * Stores shader values by integer id in four small lists, one per value type, and lets a material
 * become the one that immediate draws use. The named setters turn a name into an id and end in the
 * same lists as the id setters. Getters search those lists and fall back when nothing is found,
 * while AppendState flattens them into words that can be compared between frames.
 */
#include "engine/gfx/Material.h"

#include <cstring>

#include "engine/gfx/Graphics.h"
#include "engine/gfx/Shader.h"

namespace eng {

namespace {
// Overwrites an existing entry in place, so an id appears at most once per list and entries keep
// the order in which they were first set. AppendState follows that order, so the same values set
// in another order give different words.
template <class V, class T>
void Put(V& list, int id, T&& value) {
    for (auto& e : list)
        if (e.id == id) {
            e.value = std::forward<T>(value);
            return;
        }
    list.push_back({id, std::forward<T>(value)});
}
// The result points into the list itself: adding an entry or clearing the sheet can leave it
// dangling, so use it before changing the sheet.
template <class V>
auto Find(const V& list, int id) -> decltype(&list.front().value) {
    for (const auto& e : list)
        if (e.id == id) return &e.value;
    return nullptr;
}
}  // namespace

void PropertySheet::SetFloat(int id, float v) { Put(floats_, id, v); }
void PropertySheet::SetVector(int id, const Vec4& v) { Put(vectors_, id, v); }
void PropertySheet::SetMatrix(int id, const Mat4& m) { Put(matrices_, id, m); }
void PropertySheet::SetTexture(int id, std::shared_ptr<Texture> t) { Put(textures_, id, std::move(t)); }

const float* PropertySheet::FindFloat(int id) const { return Find(floats_, id); }
const Vec4* PropertySheet::FindVector(int id) const { return Find(vectors_, id); }
const Mat4* PropertySheet::FindMatrix(int id) const { return Find(matrices_, id); }
bool PropertySheet::HasTexture(int id) const { return Find(textures_, id) != nullptr; }
const std::shared_ptr<Texture>* PropertySheet::FindTexture(int id) const { return Find(textures_, id); }

float PropertySheet::GetFloat(int id, float fallback) const {
    const float* v = FindFloat(id);
    return v ? *v : fallback;
}
Vec4 PropertySheet::GetVector(int id, const Vec4& fallback) const {
    const Vec4* v = FindVector(id);
    return v ? *v : fallback;
}
Mat4 PropertySheet::GetMatrix(int id, const Mat4& fallback) const {
    const Mat4* v = FindMatrix(id);
    return v ? *v : fallback;
}
// Null means either not set or set to null; HasTexture tells the two apart.
std::shared_ptr<Texture> PropertySheet::GetTexture(int id) const {
    const auto* t = FindTexture(id);
    return t ? *t : nullptr;
}

bool PropertySheet::HasProperty(int id) const {
    return FindFloat(id) || FindVector(id) || FindMatrix(id) || HasTexture(id);
}

// A texture entry set to null still counts, so such a sheet is not empty.
bool PropertySheet::isEmpty() const {
    return floats_.empty() && vectors_.empty() && matrices_.empty() && textures_.empty();
}

namespace {
uint64_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
}  // namespace

// Adds one word for null and four for a texture. The version is among them, so new pixels in the
// same texture change the state.
void AppendTextureState(const Texture* t, std::vector<uint64_t>& out) {
    out.push_back(uint64_t(reinterpret_cast<uintptr_t>(t)));
    if (!t) return;
    out.push_back(t->version());
    out.push_back(uint64_t(uint32_t(t->width())) << 32 | uint32_t(t->height()));
    out.push_back(uint64_t(t->filterMode) << 8 | uint64_t(t->format()) | uint64_t(t->empty()) << 16);
}

// Each count takes 16 bits of the first word: two floats and one texture give 2 in the lowest bits
// and 1 at bit 48.
void PropertySheet::AppendState(std::vector<uint64_t>& out) const {
    // Counts first, so values of one kind never read as another's.
    out.push_back(uint64_t(floats_.size()) | uint64_t(vectors_.size()) << 16 | uint64_t(matrices_.size()) << 32 |
                  uint64_t(textures_.size()) << 48);
    // A float needs one word, id above and bits below. A vector takes three words and a matrix
    // nine, as their components are packed in pairs after the id.
    for (const auto& e : floats_) out.push_back(uint64_t(uint32_t(e.id)) << 32 | Bits(e.value));
    for (const auto& e : vectors_) {
        out.push_back(uint64_t(uint32_t(e.id)));
        for (int k = 0; k < 4; k += 2) out.push_back(Bits(e.value[k]) << 32 | Bits(e.value[k + 1]));
    }
    for (const auto& e : matrices_) {
        out.push_back(uint64_t(uint32_t(e.id)));
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; r += 2) out.push_back(Bits(e.value[c][r]) << 32 | Bits(e.value[c][r + 1]));
    }
    for (const auto& e : textures_) {
        out.push_back(uint64_t(uint32_t(e.id)));
        AppendTextureState(e.value.get(), out);
    }
}

void PropertySheet::Clear() {
    floats_.clear();
    vectors_.clear();
    matrices_.clear();
    textures_.clear();
}

void MaterialPropertyBlock::SetFloat(const std::string& n, float v) { SetFloat(Shader::PropertyToID(n), v); }
void MaterialPropertyBlock::SetVector(const std::string& n, const Vec4& v) { SetVector(Shader::PropertyToID(n), v); }
// Colours share the vector list, so a colour and a vector set under the same id replace each
// other.
void MaterialPropertyBlock::SetColor(const std::string& n, const Rgba& c) { SetVector(Shader::PropertyToID(n), c); }
void MaterialPropertyBlock::SetMatrix(const std::string& n, const Mat4& m) { SetMatrix(Shader::PropertyToID(n), m); }
void MaterialPropertyBlock::SetTexture(const std::string& n, std::shared_ptr<Texture> t) {
    SetTexture(Shader::PropertyToID(n), std::move(t));
}

Material::Material(Shader* shader) : shader_(shader) {}

// Without this, DrawMeshNow would use a dead material after its owner let go of it.
Material::~Material() {
    if (Graphics::CurrentMaterial() == this) Graphics::SetCurrentMaterial(nullptr);
}

std::shared_ptr<Texture> Material::mainTexture() const { return GetTexture(ShaderIds::MainTex()); }
void Material::SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(ShaderIds::MainTex(), std::move(t)); }
Rgba Material::color() const { return GetVector(ShaderIds::Color(), Rgba(1)); }
void Material::SetColor(const Rgba& c) { SetVector(ShaderIds::Color(), c); }

int Material::passCount() const { return shader_ ? shader_->passCount() : 0; }

// The pass number is only checked against the shader's range; it is not stored, and DrawMeshNow
// does not receive it.
bool Material::SetPass(int pass) {
    if (!shader_ || pass < 0 || pass >= shader_->passCount()) return false;
    Graphics::SetCurrentMaterial(this);
    return true;
}

const std::shared_ptr<Material>& Material::DefaultSprite() {
    static std::shared_ptr<Material> m;
    // If the shader was not found on an earlier call, the material is made again, so a call before
    // the shaders are registered does not fix a null shader for good. Holders of the earlier
    // material keep that one.
    if (!m || !m->shader()) {
        m = std::make_shared<Material>(Shader::Find("sprite"));
        m->name = "Default sprite";
    }
    return m;
}

}  // namespace eng
