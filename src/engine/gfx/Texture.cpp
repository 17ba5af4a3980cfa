/*
 * Stores texel bytes on the CPU, tracks which areas changed, and reads, samples, loads and saves
 * them. Rows are kept bottom first, so LoadImage and SavePNG both flip them. The pixel setters
 * only write bytes; a change becomes visible to readers through MarkDirty, which stamps the area
 * with a new version. A reader remembers the version it last saw and passes it to DirtySince to
 * learn what to refresh. Allocate and FreePixels discard that history, which makes earlier readers
 * refresh everything.
 */
#include "engine/gfx/Texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace eng {

IntRect IntRect::Union(const IntRect& o) const {
    // An empty rect adds nothing; without these tests its corners would stretch the result, as
    // {0,0,0,0} would pull {5,5,8,8} down to the origin.
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(xMin, o.xMin), std::min(yMin, o.yMin), std::max(xMax, o.xMax), std::max(yMax, o.yMax)};
}

IntRect IntRect::Intersect(const IntRect& o) const {
    IntRect r{std::max(xMin, o.xMin), std::max(yMin, o.yMin), std::min(xMax, o.xMax), std::min(yMax, o.yMax)};
    // Rects that don't overlap give inverted edges: x ranges 0..4 and 6..8 yield xMin 6, xMax 4.
    // These are returned as the default rect.
    return r.empty() ? IntRect{} : r;
}

namespace {
// Enough history for a reader that looks once a frame; older readers refresh fully.
constexpr size_t kChangeHistory = 64;
}  // namespace

// Negative sizes become 0. Without allocate only the size is set: there are no pixels yet and no
// version is drawn.
Texture::Texture(int width, int height, TextureFormat format, bool allocate) : format_(format) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    if (allocate) Allocate(width_, height_);
}

namespace {
// Versions are drawn from one counter for all textures, so a (texture, version) pair
// names one state of its pixels for the whole run, even across textures that reuse
// freed memory.
std::atomic<uint64_t> lastVersion{1};
}  // namespace

// fetch_add returns the old value, hence the + 1. Relaxed order is enough for unique, rising
// numbers, but it doesn't publish pixel writes to other threads.
uint64_t Texture::NextVersion() { return lastVersion.fetch_add(1, std::memory_order_relaxed) + 1; }

Texture::~Texture() = default;

void Texture::Allocate(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Every texel is zeroed, even when the size stays the same, so old contents never survive.
    pixels_.assign(size_t(width_) * size_t(height_) * size_t(bytesPerTexel()), 0);
    // A new allocation invalidates every earlier view of the pixels.
    version_ = NextVersion();
    forgetBefore_ = version_;
    changes_.clear();
}

void Texture::FreePixels() {
    // Swapping with an empty vector gives the memory back, which clear() would not do. width_ and
    // height_ keep their values.
    std::vector<uint8_t>().swap(pixels_);
    version_ = NextVersion();
    forgetBefore_ = version_;
    changes_.clear();
}

void Texture::MarkDirty(const IntRect& r) {
    const IntRect c = r.Intersect(fullRect());
    // An area wholly outside the texture draws no version, so readers see no change.
    if (c.empty()) return;
    version_ = NextVersion();
    if (!changes_.empty() && changes_.back().rect == c) {
        // Only the newest entry may be restamped: changes_ must stay in rising version order,
        // because DirtySince stops at the first entry that is old enough.
        changes_.back().version = version_;  // same area again (a whole clear each frame)
        return;
    }
    if (changes_.size() >= kChangeHistory) {
        // If the dropped entry has version 10, a reader at 10 has already seen it and still gets
        // an exact answer, while a reader at 9 now gets the full rect.
        forgetBefore_ = changes_.front().version;
        changes_.erase(changes_.begin());
    }
    changes_.push_back({version_, c});
}

IntRect Texture::DirtySince(uint64_t since) const {
    if (since >= version_) return {};
    if (since < forgetBefore_) return fullRect();
    IntRect r;
    // Walks from newest to oldest. With entries 12, 15 and 18 and since 14, it joins 18 and 15 and
    // stops at 12.
    for (auto it = changes_.rbegin(); it != changes_.rend() && it->version > since; ++it) r = r.Union(it->rect);
    return r;
}

Rgba Texture::GetPixel(int x, int y) const {
    if (empty()) return Rgba(0);
    // Reads outside the texture return the nearest edge texel, whereas SetPixel ignores writes
    // there.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = pixels_.data() + (size_t(y) * size_t(width_) + size_t(x)) * size_t(bytesPerTexel());
    if (format_ == TextureFormat::R8) return Rgba(p[0] / 255.0f, 0, 0, 1);
    return ToRgba(Rgba8{p[0], p[1], p[2], p[3]});
}

void Texture::SetPixel(int x, int y, const Rgba& c) {
    // Writes one texel without drawing a version, so the caller must report the area through
    // MarkDirty once its writes are done.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || empty()) return;
    uint8_t* p = pixels_.data() + (size_t(y) * size_t(width_) + size_t(x)) * size_t(bytesPerTexel());
    if (format_ == TextureFormat::R8) {
        p[0] = ToByte(c.r);
        return;
    }
    const Rgba8 b = ToRgba8(c);
    p[0] = b.r;
    p[1] = b.g;
    p[2] = b.b;
    p[3] = b.a;
}

Rgba Texture::Sample(Vec2 uv) const {
    // An empty texture samples as ones, unlike GetPixel, which returns zeros.
    if (empty()) return Rgba(1);
    const int bpt = bytesPerTexel();
    auto texel = [&](int x, int y) {
        x = std::clamp(x, 0, width_ - 1);
        y = std::clamp(y, 0, height_ - 1);
        const uint8_t* p = pixels_.data() + (size_t(y) * size_t(width_) + size_t(x)) * size_t(bpt);
        // Channels stay in 0..255 during filtering and are scaled to 0..1 once, at the return.
        return bpt == 1 ? Rgba(p[0], 0, 0, 255) : Rgba(p[0], p[1], p[2], p[3]);
    };
    Rgba c;
    if (filterMode == FilterMode::Point) {
        // floor, not a bare cast, keeps slightly negative coordinates out of texel 0 until texel()
        // clamps them; uv 1.0 lands one past the end and clamps to the last texel.
        c = texel(int(std::floor(uv.x * width_)), int(std::floor(uv.y * height_)));
    } else {
        // Texel centres lie at half positions. With width 4, u 0.5 gives fx 1.5, an even mix of
        // texels 1 and 2; u 0 gives -0.5, where both taps clamp to texel 0.
        const float fx = uv.x * width_ - 0.5f, fy = uv.y * height_ - 0.5f;
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const float tx = fx - x0, ty = fy - y0;
        const Rgba top = glm::mix(texel(x0, y0), texel(x0 + 1, y0), tx);
        const Rgba bot = glm::mix(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), tx);
        c = glm::mix(top, bot, ty);
    }
    return c / 255.0f;
}

Texture2D::Texture2D(int width, int height, TextureFormat format) : Texture(width, height, format, true) {}

// Contents are lost: the new pixels are all zero.
void Texture2D::Resize(int width, int height) { Allocate(width, height); }

std::shared_ptr<Texture2D> Texture2D::LoadPNG(const std::string& file, std::string* err) {
    std::ifstream in(file, std::ios::binary);
    std::string why;
    std::shared_ptr<Texture2D> tex;
    if (!in) {
        why = "cannot open " + file;
    } else {
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Starts at 0 x 0 because LoadImage allocates once the real size is known.
        tex = std::make_shared<Texture2D>(0, 0);
        int w = 0, h = 0, n = 0;
        // LoadImage refuses oversized pictures too, but only with false; probing the header here
        // lets the message name the dimensions.
        if (bytes.size() < size_t(INT32_MAX) && stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n) &&
            (w > kMaxTextureSize || h > kMaxTextureSize)) {
            why = file + " is " + std::to_string(w) + " x " + std::to_string(h) + ", larger than the " +
                  std::to_string(kMaxTextureSize) + " x " + std::to_string(kMaxTextureSize) + " a texture may be";
            tex.reset();
        } else if (!tex->LoadImage(bytes)) {
            why = "not a readable image: " + file;
            tex.reset();
        }
    }
    if (!tex) {
        // The reason goes either to the caller's string or to the log, not both; the result is
        // null in either case.
        if (err)
            *err = why;
        else
            Log::Error("texture: ", why);
    }
    return tex;
}

bool Texture2D::LoadImage(const std::vector<uint8_t>& bytes) {
    // The decoder takes its length as an int, so longer input must be refused before the casts
    // below.
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) return false;
    int w = 0, h = 0, n = 0;
    // Reads only the header, so an oversized picture is turned down before memory is spent
    // decoding it.
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n) || w > kMaxTextureSize ||
        h > kMaxTextureSize)
        return false;
    // The final 4 asks for four channels whatever the file holds, which is why rows are w * 4
    // bytes; n receives the file's own count and isn't used.
    stbi_uc* img = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    if (!img) return false;
    // The decoded bytes are RGBA, so another format is refused. This still precedes Allocate, so
    // every failure leaves the old pixels in place.
    if (format() != TextureFormat::RGBA8) {
        stbi_image_free(img);
        return false;
    }
    Allocate(w, h);
    // Files store the top row first; we keep rows from the bottom.
    for (int y = 0; y < h; ++y)
        std::copy_n(img + size_t(h - 1 - y) * size_t(w) * 4, size_t(w) * 4, data() + size_t(y) * size_t(w) * 4);
    stbi_image_free(img);
    // Allocate drew its version while the pixels were still zero, so the copied rows have to be
    // reported after the loop.
    MarkAllDirty();
    return true;
}

std::vector<Rgba> Texture2D::GetPixels() const {
    std::vector<Rgba> out(size_t(width()) * size_t(height()));
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) out[size_t(y) * size_t(width()) + size_t(x)] = GetPixel(x, y);
    return out;
}

void Texture2D::SetPixels(const std::vector<Rgba>& colors) {
    // A wrong count writes nothing at all, rather than filling part of the texture.
    if (colors.size() != size_t(width()) * size_t(height())) {
        Log::Error("texture: SetPixels needs ", width() * height(), " colours, got ", colors.size());
        return;
    }
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) SetPixel(x, y, colors[size_t(y) * size_t(width()) + size_t(x)]);
}

std::vector<Rgba8> Texture::GetPixels32() const {
    std::vector<Rgba8> out(size_t(width()) * size_t(height()));
    const uint8_t* p = data();
    for (size_t i = 0; i < out.size(); ++i) {
        if (format() == TextureFormat::R8)
            out[i] = {p[i], 0, 0, 255};
        else
            out[i] = {p[i * 4], p[i * 4 + 1], p[i * 4 + 2], p[i * 4 + 3]};
    }
    return out;
}

void Texture2D::SetPixels32(const std::vector<Rgba8>& colors) {
    if (colors.size() != size_t(width()) * size_t(height())) {
        Log::Error("texture: SetPixels32 needs ", width() * height(), " colours, got ", colors.size());
        return;
    }
    uint8_t* p = data();
    for (size_t i = 0; i < colors.size(); ++i) {
        // An R8 texture keeps red alone; GetPixels32 later returns green and blue as 0 and alpha
        // as 255.
        if (format() == TextureFormat::R8) {
            p[i] = colors[i].r;
        } else {
            p[i * 4] = colors[i].r;
            p[i * 4 + 1] = colors[i].g;
            p[i * 4 + 2] = colors[i].b;
            p[i * 4 + 3] = colors[i].a;
        }
    }
}

std::shared_ptr<Texture2D> Texture2D::Clone() const {
    // The constructor allocates and draws a fresh version, so the copy starts its own change
    // history.
    auto t = std::make_shared<Texture2D>(width(), height(), format());
    t->filterMode = filterMode;
    std::copy_n(data(), byteSize(), t->data());
    return t;
}

const std::shared_ptr<Texture2D>& Texture2D::WhiteTexture() {
    // Built once, on first use, and shared by every caller, so a write to it would show
    // everywhere.
    static const std::shared_ptr<Texture2D> white = [] {
        auto t = std::make_shared<Texture2D>(1, 1);
        t->SetPixel(0, 0, Rgba(1));
        t->filterMode = FilterMode::Point;
        return t;
    }();
    return white;
}

bool SavePNG(const Texture& tex, const std::string& file, std::string* err) {
    std::string why;
    if (tex.empty()) {
        why = "nothing to save (empty texture)";
    } else {
        const int w = tex.width(), h = tex.height(), n = tex.bytesPerTexel();
        const int stride = w * n;
        // Bottom row last, as image files expect; a negative stride would be undefined here.
        std::vector<uint8_t> flipped(tex.byteSize());
        // With h 4, row 0 goes to row 3 and row 3 to row 0. Rows are tightly packed, so the stride
        // is exactly w * n.
        for (int y = 0; y < h; ++y)
            std::copy_n(tex.data() + size_t(y) * size_t(stride), size_t(stride),
                        flipped.data() + size_t(h - 1 - y) * size_t(stride));
        if (!stbi_write_png(file.c_str(), w, h, n, flipped.data(), stride)) why = "cannot write " + file;
    }
    if (why.empty()) return true;
    if (err)
        *err = why;
    else
        Log::Error("texture: ", why);
    return false;
}

}  // namespace eng
