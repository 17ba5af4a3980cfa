// Textures: pixel images in CPU memory that shaders sample and the rasterizer writes.
//
// Two formats: RGBA8 (four bytes a texel) and R8 (one byte, the red channel). Rows are
// stored from the bottom: texel (x, y) sits at index x + y * width, and texture
// coordinate (0, 0) is the lower-left corner, (1, 1) the upper right. Addressing is
// always clamped; filterMode picks point or bilinear sampling.
//
//     auto tex = eng::Texture2D::LoadPNG("content/art/cat.png");   // null + log on failure
//     tex->SetPixel(3, 4, eng::Rgba(1, 0, 0, 1));
//     tex->Apply();                 // tells caches and the presenter that pixels changed
//     eng::SavePNG(*tex, "out.png");
//
// Traps: shaders read the pixel memory directly, but the frame renderer redraws only what
// changed and learns of texel changes from Apply (or MarkDirty): without it the screen
// may keep showing the old texels. Every texture
// keeps a version and the rectangles changed since any earlier version (DirtySince), so
// several readers can each refresh only what changed since they last looked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Types.h"

namespace eng {

enum class TextureFormat { RGBA8, R8 };

// Largest side of any texture or render target: content asking for more is refused with
// a reason instead of an allocation that cannot succeed.
inline constexpr int kMaxTextureSize = 8192;
enum class FilterMode { Point, Bilinear };

// Texel rectangle, max exclusive. Empty when xMax <= xMin or yMax <= yMin.
struct IntRect {
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool empty() const { return xMax <= xMin || yMax <= yMin; }
    int width() const { return xMax - xMin; }
    int height() const { return yMax - yMin; }
    IntRect Union(const IntRect& o) const;
    IntRect Intersect(const IntRect& o) const;
    bool Contains(int x, int y) const { return x >= xMin && x < xMax && y >= yMin && y < yMax; }
    bool operator==(const IntRect&) const = default;
};

inline int BytesPerTexel(TextureFormat f) { return f == TextureFormat::RGBA8 ? 4 : 1; }

class Texture {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    int bytesPerTexel() const { return BytesPerTexel(format_); }
    FilterMode filterMode = FilterMode::Bilinear;
    // No pixel memory (never created or released): shaders treat it as absent.
    bool empty() const { return pixels_.empty(); }

    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }
    size_t byteSize() const { return pixels_.size(); }

    // Change tracking. MarkDirty clips the rectangle to the texture. Versions only grow,
    // and no two changes of any textures share one.
    uint64_t version() const { return version_; }
    void MarkDirty(const IntRect& r);
    void MarkAllDirty() { MarkDirty({0, 0, width_, height_}); }
    // Union of everything changed after `since` (a version read earlier); the whole
    // texture when that history has been forgotten or the size changed since.
    IntRect DirtySince(uint64_t since) const;
    IntRect fullRect() const { return {0, 0, width_, height_}; }

    // Texel access in 0..1 (R8 gives (r, 0, 0, 1) / writes r). Out of range: clamped read,
    // ignored write.
    Rgba GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Rgba& c);
    // All texels, row by row from the bottom (R8 gives (r, 0, 0, 255)).
    std::vector<Rgba8> GetPixels32() const;
    // Sample at a texture coordinate with this texture's filter mode.
    Rgba Sample(Vec2 uv) const;

protected:
    Texture(int width, int height, TextureFormat format, bool allocate);
    static uint64_t NextVersion();
    void Allocate(int width, int height);
    void FreePixels();

private:
    int width_ = 0, height_ = 0;
    TextureFormat format_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = NextVersion();
    uint64_t forgetBefore_ = 0;  // DirtySince(v) with v < this answers the whole texture
    struct Change {
        uint64_t version;
        IntRect rect;
    };
    std::vector<Change> changes_;
};

class Texture2D : public Texture {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA8);

    // Null on failure; err (when given) says why, else one error line is logged.
    static std::shared_ptr<Texture2D> LoadPNG(const std::string& file, std::string* err = nullptr);
    // Replaces size and pixels with a PNG in memory (RGBA8). False when it is no image.
    bool LoadImage(const std::vector<uint8_t>& bytes);

    std::vector<Rgba> GetPixels() const;
    // Needs width * height entries; a wrong count is logged and ignored.
    void SetPixels(const std::vector<Rgba>& colors);
    void SetPixels32(const std::vector<Rgba8>& colors);
    void Resize(int width, int height);
    // The pixels changed: caches and the presenter refresh.
    void Apply() { MarkAllDirty(); }
    // A deep copy (pixels, filter), with its own change history.
    std::shared_ptr<Texture2D> Clone() const;

    // A shared 1 x 1 opaque white texture, for untextured drawing.
    static const std::shared_ptr<Texture2D>& WhiteTexture();
};

// Writes any texture as PNG (R8 as grey). False (and err or one log line) on failure.
bool SavePNG(const Texture& tex, const std::string& file, std::string* err = nullptr);

}  // namespace eng
