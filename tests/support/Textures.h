// Small pictures made in code for tests and benchmarks.
#pragma once

#include <memory>

#include "engine/gfx/Texture.h"

namespace support {

// Opaque white disc on a transparent square: the stamp shape.
inline std::shared_ptr<eng::Texture2D> DiscTexture(int size) {
    auto tex = std::make_shared<eng::Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - size * 0.5f, dy = y + 0.5f - size * 0.5f;
            tex->SetPixel(x, y, eng::Rgba(1, 1, 1, dx * dx + dy * dy < size * size * 0.25f ? 1.0f : 0.0f));
        }
    return tex;
}

}  // namespace support
