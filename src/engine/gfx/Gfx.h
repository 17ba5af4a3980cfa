// The drawing module's start-up: built-in shaders, asset loaders and template components.
//
// Call eng::gfx::Init() once at start-up (the app, tools and tests do): it registers the
// built-in shaders ("sprite", "erasable sprite", "brush", "uv-space-mask", "unlit color"),
// the asset loaders (Texture2D from .png, Sprite from .png or .sprite.json, Material from
// .mat.json) and the components templates may name (Camera, SpriteRenderer, MeshFilter,
// MeshRenderer, ParticleSystem). Calling it again does nothing.
// Material files: {"shader": "brush", "floats": {"_UseRed": 1}, "colors": {"_Color":
// [1,1,1,1]}, "textures": {"_MainTex": "art/brush.png"}}.
#pragma once

namespace eng::gfx {
void Init();
void RegisterBuiltinShaders();
}  // namespace eng::gfx
