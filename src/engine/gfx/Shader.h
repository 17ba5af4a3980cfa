// Shader: a named drawing kernel in C++ (vertex stage + fragment stage + blend).
//
// Property ids: eng::Shader::PropertyToID("_MainTex") gives the same int for the same
// name, for the whole run; look ids up once, not per frame.
//
// Built-in shaders (registered at start-up, found by name, so content materials name them):
//   "sprite"          _MainTex * _Color * vertex colour, alpha blend (_Blend overrides:
//                     0 replace, 1 max, 2 alpha). Positions go through _VPMatrix (when set
//                     on the material or block) or Graphics::ViewProjection(), then model.
//   "erasable sprite" as "sprite", faded by the R8 _MaskTex read at the mesh's own uv:
//                     mask 0 draws as without mask, 1 draws nothing.
//   "brush"           stamp quads through _VPMatrix * model into an R8 target: the value
//                     is _MainTex alpha (or red, when _MainTex is R8 or _UseRed > 0.5),
//                     blend max.
//   "uv-space-mask"   each vertex lands at its uv in the target; the value is _MainTex
//                     (the brush target) read at ((x + 1) / 2, (y + 1) / 2) of the clip
//                     position through _MVPMatrix; blend max.
//   "unlit color"     solid _Color through the same transform as "sprite", alpha blend.
//
// Writing a kernel: a function that gets a DrawCall, reads its properties once and runs
// eng::raster::DrawMesh (Raster.h) with a vertex functor and a fragment functor; both
// inline, so nothing virtual runs per texel. A kernel that passes call.scissor on to its
// raster::Target, writes each texel from that texel alone and changes nothing shared may
// be marked SetBandSafe(true): the frame renderer then runs it on worker threads, one band
// of rows each. Unmarked kernels run on the frame renderer's thread, whole.
#pragma once

#include <string>

#include "engine/gfx/Texture.h"
#include "engine/math/Types.h"

namespace eng {

class Mesh;
class Material;
class MaterialPropertyBlock;
class RenderTexture;
class Texture;

enum class BlendMode { Replace = 0, Max = 1, Alpha = 2 };

// Everything a kernel needs for one draw. Property lookups try, in order: the frame
// renderer's overrides, the renderer's property block, the material.
struct DrawCall {
    const Mesh& mesh;
    Mat4 model;
    const Material& material;
    const MaterialPropertyBlock* block = nullptr;
    const MaterialPropertyBlock* overrides = nullptr;
    RenderTexture& target;
    // Only texels inside are written, when not empty (the frame renderer's bands).
    IntRect scissor{};
    // The camera matrix used when no _VPMatrix is set; null: Graphics::ViewProjection().
    const Mat4* viewProjection = nullptr;

    const Texture* GetTexture(int id) const;  // null when unset or empty
    bool HasFloat(int id) const;
    float GetFloat(int id, float fallback = 0) const;
    Vec4 GetVector(int id, const Vec4& fallback) const;
    bool HasMatrix(int id) const;
    Mat4 GetMatrix(int id, const Mat4& fallback) const;
    // _VPMatrix when set, else Graphics::ViewProjection().
    Mat4 ViewProjection() const;
};

// Returns the texels it wrote; Graphics marks them dirty on the target.
using ShaderKernel = IntRect (*)(const DrawCall&);

class Shader {
public:
    static int PropertyToID(const std::string& name);
    // "" for an id no name gave.
    static const std::string& PropertyName(int id);

    // Null when no shader has that name (no log: callers decide).
    static Shader* Find(const std::string& name);
    // Adds or replaces a shader; the pointer stays valid for the run.
    static Shader* Register(const std::string& name, ShaderKernel kernel, int passCount = 1);

    const std::string& name() const { return name_; }
    ShaderKernel kernel() const { return kernel_; }
    int passCount() const { return passCount_; }
    // The shader to use when the frame renderer has already faded _MainTex by the mask
    // (itself unless set): "erasable sprite" answers "sprite".
    Shader* bakedMaskVariant() const { return bakedMask_ ? bakedMask_ : const_cast<Shader*>(this); }
    void SetBakedMaskVariant(Shader* s) { bakedMask_ = s; }
    // Honours DrawCall::scissor and may run on several threads at once (see above).
    bool bandSafe() const { return bandSafe_; }
    void SetBandSafe(bool v) { bandSafe_ = v; }

    Shader(std::string name, ShaderKernel kernel, int passCount)
        : name_(std::move(name)), kernel_(kernel), passCount_(passCount) {}

private:
    std::string name_;
    ShaderKernel kernel_;
    int passCount_;
    Shader* bakedMask_ = nullptr;
    bool bandSafe_ = false;
};

// Ids of the properties the engine itself reads.
namespace ShaderIds {
int MainTex();
int MaskTex();
int Color();
int VPMatrix();
int MVPMatrix();
int Blend();
int UseRed();
}  // namespace ShaderIds

}  // namespace eng
