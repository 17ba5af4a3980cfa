// Material and MaterialPropertyBlock: a shader plus named values (float, vector/colour,
// matrix, texture) by property id.
//
//     static const int mainTex = eng::Shader::PropertyToID("_MainTex");
//     auto mat = std::make_shared<eng::Material>(eng::Shader::Find("brush"));
//     mat->SetTexture(mainTex, tex);
//     mat->SetMatrix("_VPMatrix", vp);
//     mat->SetPass(0);                                  // this material draws next
//     eng::Graphics::DrawMeshNow(*mesh, eng::Mat4(1));  // into the active target
//
// A property block holds per-renderer values that win over the material's. Renderers
// hand out a copy: read it, change it, write it back, so values set by others survive:
//     eng::MaterialPropertyBlock block;
//     renderer->GetPropertyBlock(block);  block.SetTexture(maskTex, rt);  renderer->SetPropertyBlock(block);
// Textures are shared: a material keeps its textures alive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Texture.h"
#include "engine/math/Types.h"

namespace eng {

class Shader;

// The storage both kinds share; a handful of entries, looked up linearly.
class PropertySheet {
public:
    void SetFloat(int id, float v);
    void SetVector(int id, const Vec4& v);
    void SetColor(int id, const Rgba& c) { SetVector(id, c); }
    void SetMatrix(int id, const Mat4& m);
    void SetTexture(int id, std::shared_ptr<Texture> t);

    // Null when the property is not set here.
    const float* FindFloat(int id) const;
    const Vec4* FindVector(int id) const;
    const Mat4* FindMatrix(int id) const;
    // Set here (possibly to null)?
    bool HasTexture(int id) const;
    const std::shared_ptr<Texture>* FindTexture(int id) const;

    float GetFloat(int id, float fallback = 0) const;
    Vec4 GetVector(int id, const Vec4& fallback = Vec4(0)) const;
    Rgba GetColor(int id, const Rgba& fallback = Rgba(1)) const { return GetVector(id, fallback); }
    Mat4 GetMatrix(int id, const Mat4& fallback = Mat4(1)) const;
    std::shared_ptr<Texture> GetTexture(int id) const;

    bool HasProperty(int id) const;
    bool isEmpty() const;
    void Clear();

    // Appends every value as words, textures as their identity, size, filter and pixel
    // version: equal words mean a kernel reads the same (the frame renderer's change test).
    void AppendState(std::vector<uint64_t>& out) const;

private:
    template <class T>
    struct Entry {
        int id;
        T value;
    };
    std::vector<Entry<float>> floats_;
    std::vector<Entry<Vec4>> vectors_;
    std::vector<Entry<Mat4>> matrices_;
    std::vector<Entry<std::shared_ptr<Texture>>> textures_;
};

// A texture's part of AppendState: null, or identity, size, format, filter and version.
void AppendTextureState(const Texture* t, std::vector<uint64_t>& out);

class MaterialPropertyBlock : public PropertySheet {
public:
    using PropertySheet::SetColor;
    using PropertySheet::SetFloat;
    using PropertySheet::SetMatrix;
    using PropertySheet::SetTexture;
    using PropertySheet::SetVector;
    void SetFloat(const std::string& name, float v);
    void SetVector(const std::string& name, const Vec4& v);
    void SetColor(const std::string& name, const Rgba& c);
    void SetMatrix(const std::string& name, const Mat4& m);
    void SetTexture(const std::string& name, std::shared_ptr<Texture> t);
};

class Material : public MaterialPropertyBlock {
public:
    explicit Material(Shader* shader = nullptr);
    ~Material();
    Material(const Material& o) : MaterialPropertyBlock(o), name(o.name), shader_(o.shader_) {}
    Material& operator=(const Material&) = default;

    std::string name;
    Shader* shader() const { return shader_; }
    void SetShader(Shader* s) { shader_ = s; }

    // "_MainTex" and "_Color".
    std::shared_ptr<Texture> mainTexture() const;
    void SetMainTexture(std::shared_ptr<Texture> t);
    Rgba color() const;
    void SetColor(const Rgba& c);
    using MaterialPropertyBlock::SetColor;

    int passCount() const;
    // Makes this material the one Graphics::DrawMeshNow(mesh, matrix) draws with.
    // False (and nothing changes) for a pass the shader does not have or no shader.
    bool SetPass(int pass);

    // The standard sprite material (shader "sprite"), shared.
    static const std::shared_ptr<Material>& DefaultSprite();

private:
    Shader* shader_;
};

}  // namespace eng
