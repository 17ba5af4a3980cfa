// MaskedTexture: a copy of a texture with its alpha faded by an R8 mask, kept up to date
// by refreshing only the texels whose mask or source changed since the last Update.
//
// Mask texel (u, v) stands for texture coordinate (u, v) of the source (the mask may have
// any size; it is read bilinearly at each source texel's centre). Display alpha is
// source alpha * (1 - mask). Renderers use one of these per masked texture; other code
// may too (tools, tests).
#pragma once

#include <memory>

#include "engine/gfx/Texture.h"

namespace eng {

class MaskedTexture {
public:
    // Brings the faded copy up to date; returns it (null when source is not RGBA8).
    const std::shared_ptr<Texture2D>& Update(const std::shared_ptr<Texture>& source,
                                             const std::shared_ptr<Texture>& mask);
    const std::shared_ptr<Texture2D>& texture() const { return display_; }
    // Source texels rewritten by the last Update (empty when nothing changed).
    const IntRect& lastRefresh() const { return lastRefresh_; }

private:
    void Refresh(const IntRect& r);
    std::shared_ptr<Texture2D> display_;
    std::weak_ptr<Texture> source_, mask_;
    const Texture* sourcePtr_ = nullptr;
    const Texture* maskPtr_ = nullptr;
    uint64_t sourceVersion_ = 0, maskVersion_ = 0;
    IntRect lastRefresh_;
};

}  // namespace eng
