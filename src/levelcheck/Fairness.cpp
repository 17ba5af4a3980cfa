/*
 * Judges a stage from its drawn pixels and plans how a finger would rub it. RenderVisibleTarget
 * compares two frames to build a TargetImage, a grid of cells that are on where the target shows.
 * ClearanceProblems measures points against that grid, PersonScrub lays a path over it, and
 * SaveSeen draws it all to a picture. Index() must run after the cells change, because Bounds and
 * Span read the row and column extents it stores. ClippedArt stands apart: it reads a template's
 * sprites and needs no rendered frame.
 */
#include "levelcheck/Fairness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Sprite.h"
#include "erase/EraseBrushController.h"
#include "levelcheck/StageRules.h"

namespace scr::fairness {
namespace {

std::string Units(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Copies the bytes out, because the next render draws into the same target and the caller compares
// two frames.
std::vector<uint8_t> FramePixels() {
    eng::FrameRenderer::Get().Render();
    const eng::RenderTexture& t = eng::FrameRenderer::Get().target();
    return std::vector<uint8_t>(t.data(), t.data() + t.byteSize());
}

// Closes seams up to 2 x `r` cells wide: a square dilation then erosion, each separable.
void Close(std::vector<uint8_t>& on, int w, int h, int r) {
    // With r = 2, a gap of 4 cells is filled by 2 cells from each side and stays filled when the
    // shape shrinks back. A gap of 5 keeps one open cell after growing, and the shrinking opens it
    // to 5 again.
    std::vector<uint8_t> tmp(on.size());
    auto pass = [&](const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, bool rows, bool grow) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The start value is neutral: 0 for the maximum when growing, 1 for the minimum
                // when shrinking.
                uint8_t v = grow ? 0 : 1;
                for (int k = -r; k <= r; ++k) {
                    const int xx = rows ? x + k : x, yy = rows ? y : y + k;
                    // Beyond the picture counts as open for the erosion, so edges do not creep in.
                    const uint8_t s = (xx < 0 || yy < 0 || xx >= w || yy >= h)
                                          ? uint8_t(grow ? 0 : 1)
                                          : src[size_t(yy) * size_t(w) + size_t(xx)];
                    v = grow ? std::max(v, s) : std::min(v, s);
                }
                dst[size_t(y) * size_t(w) + size_t(x)] = v;
            }
    };
    // Both growing passes must come before the shrinking ones, or thin parts of the target would
    // vanish. The buffers swap roles each time, so the fourth pass leaves the result in `on`.
    pass(on, tmp, true, true);
    pass(tmp, on, false, true);
    pass(on, tmp, true, false);
    pass(tmp, on, false, false);
}

}  // namespace

std::string At(eng::Vec2 p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", p.x, p.y);
    return buf;
}

// The origin is the centre of cell (0, 0), so rounding to the nearest whole number finds the cell
// that holds the point. With the origin at 0 and cells of 0.005, x = 0.012 gives 2.4 and so column
// 2.
bool TargetImage::At(eng::Vec2 world) const {
    const eng::Vec2 c = (world - origin) / cell;
    return At(int(std::lround(c.x)), int(std::lround(c.y)));
}

// Searches the square of cells around `p` and compares squared distances, taking one root at the
// end. When no cell is nearer than `within`, the result is `within` and `nearest` stays at `p`.
float TargetImage::DistanceTo(eng::Vec2 p, float within, eng::Vec2* nearest) const {
    if (nearest) *nearest = p;
    if (empty()) return within;
    const eng::Vec2 c = (p - origin) / cell;
    const int r = int(std::ceil(within / cell));
    const int cx = int(std::lround(c.x)), cy = int(std::lround(c.y));
    float best2 = within * within;
    // The window is clipped to the grid because `on` is indexed directly here. A point far outside
    // gives an empty loop.
    for (int y = std::max(0, cy - r); y <= std::min(height - 1, cy + r); ++y)
        for (int x = std::max(0, cx - r); x <= std::min(width - 1, cx + r); ++x)
            if (on[size_t(y) * size_t(width) + size_t(x)]) {
                const eng::Vec2 d = Centre(x, y) - p;
                if (glm::dot(d, d) < best2) {
                    best2 = glm::dot(d, d);
                    if (nearest) *nearest = Centre(x, y);
                }
            }
    return std::sqrt(best2);
}

// The mirror of DistanceTo: it looks for the nearest cell that is off. The result is capped at
// `within`, so a point deep inside reads as exactly that.
float TargetImage::Depth(eng::Vec2 p, float within) const {
    if (!At(p)) return 0;
    const eng::Vec2 c = (p - origin) / cell;
    const int r = int(std::ceil(within / cell));
    const int cx = int(std::lround(c.x)), cy = int(std::lround(c.y));
    float best2 = within * within;
    // These loops are not clipped to the grid, so a target that runs up to the picture's border
    // has its depth measured to that border.
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if (!At(x, y)) {  // outside the picture counts as off
                const eng::Vec2 d = Centre(x, y) - p;
                best2 = std::min(best2, glm::dot(d, d));
            }
    return std::sqrt(best2);
}

void TargetImage::Index() {
    // Rows and columns with no cell on keep first > last, which is the test Bounds and Span use to
    // skip them.
    rowFirst.assign(size_t(height), width);
    rowLast.assign(size_t(height), -1);
    colFirst.assign(size_t(width), height);
    colLast.assign(size_t(width), -1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (on[size_t(y) * size_t(width) + size_t(x)]) {
                rowFirst[size_t(y)] = std::min(rowFirst[size_t(y)], x);
                rowLast[size_t(y)] = std::max(rowLast[size_t(y)], x);
                colFirst[size_t(x)] = std::min(colFirst[size_t(x)], y);
                colLast[size_t(x)] = std::max(colLast[size_t(x)], y);
            }
}

// Measured from cell centre to cell centre, so a single cell gives a rectangle of zero width and
// height. Callers must allow for that as well as for the empty result.
eng::Rect TargetImage::Bounds() const {
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < int(rowFirst.size()); ++y)
        if (rowFirst[size_t(y)] <= rowLast[size_t(y)]) {
            x0 = std::min(x0, rowFirst[size_t(y)]), x1 = std::max(x1, rowLast[size_t(y)]);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    if (x1 < 0) return {};
    const eng::Vec2 lo = Centre(x0, y0), hi = Centre(x1, y1);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool TargetImage::Span(bool across, float lo, float hi, float& from, float& to) const {
    // Across: the rows whose centres lie in [lo, hi]; down: the columns.
    const std::vector<int>& first = across ? rowFirst : colFirst;
    const std::vector<int>& last = across ? rowLast : colLast;
    const float o = across ? origin.y : origin.x;
    // The small slack keeps a row whose centre lies on the band's limit from being lost to float
    // rounding. With the origin at 0, cells of 0.5 and a band from 1.0 to 2.2, rows 2 to 4 are
    // taken.
    const int a = std::max(0, int(std::ceil((lo - o) / cell - 1e-4f)));
    const int b = std::min(int(first.size()) - 1, int(std::floor((hi - o) / cell + 1e-4f)));
    // The start values lose to any real cell, and l still at -1 means that the band holds none.
    int f = 1 << 30, l = -1;
    for (int i = a; i <= b; ++i)
        if (first[size_t(i)] <= last[size_t(i)]) f = std::min(f, first[size_t(i)]), l = std::max(l, last[size_t(i)]);
    if (l < 0) return false;
    from = across ? Centre(f, 0).x : Centre(0, f).y;
    to = across ? Centre(l, 0).x : Centre(0, l).y;
    return true;
}

// An empty image takes over the other one whole, including its picture. Later additions merge the
// cells and leave the first picture as it is.
void TargetImage::Add(const TargetImage& other) {
    if (empty()) {
        *this = other;
        return;
    }
    // Cells are merged by index, so an image of another size is ignored.
    if (other.width != width || other.height != height) return;
    for (size_t i = 0; i < on.size(); ++i) on[i] = on[i] || other.on[i];
    Index();
}

// Draws the scene with and without the masks' renderers and marks the pixels that differ. Without
// a camera, with an unexpected pixel format or with no pixel in the picture area, the result is an
// empty image.
TargetImage RenderVisibleTarget(const std::vector<eng::Ref<RendererMask>>& masks) {
    TargetImage img;
    const eng::Camera* cam = eng::FindObjectOfType<eng::Camera>();
    if (!cam) return img;
    // The picture as it shows, without the eraser resting on it.
    std::vector<eng::Renderer*> hidden;
    // Only renderers that are enabled now are switched off and remembered, so the ones that were
    // already off stay off afterwards.
    for (auto* brush : eng::FindObjectsOfType<EraseBrushController>())
        for (auto* r : brush->gameObject()->GetComponentsInChildren<eng::Renderer>())
            if (r->enabled()) {
                r->SetEnabled(false);
                hidden.push_back(r);
            }
    const std::vector<uint8_t> with = FramePixels();
    std::vector<eng::Renderer*> layers;
    for (const auto& m : masks)
        if (m)
            if (auto* r = m->gameObject()->GetComponent<eng::Renderer>(); r && r->enabled()) {
                r->SetEnabled(false);
                layers.push_back(r);
            }
    const std::vector<uint8_t> without = FramePixels();
    // Everything is switched back on before the first return that follows, so the scene is left as
    // it was found on those paths too.
    for (auto* r : layers) r->SetEnabled(true);
    for (auto* r : hidden) r->SetEnabled(true);

    const eng::RenderTexture& t = eng::FrameRenderer::Get().target();
    if (t.bytesPerTexel() != 4 || with.size() != without.size()) return img;
    const eng::Rect area = stagerules::kPictureArea;
    const eng::Vec3 a = cam->WorldToScreenPoint({area.xMin(), area.yMin(), 0});
    const eng::Vec3 b = cam->WorldToScreenPoint({area.xMax(), area.yMax(), 0});
    // Pixel centres lie at half positions, and a pixel is taken when its centre is inside the
    // area. A left edge at 10.2 starts at pixel 10 (centre 10.5), while one at 10.6 starts at
    // pixel 11.
    const int c0 = std::max(0, int(std::ceil(a.x - 0.5f))), r0 = std::max(0, int(std::ceil(a.y - 0.5f)));
    const int c1 = std::min(t.width() - 1, int(std::floor(b.x - 0.5f)));
    const int r1 = std::min(t.height() - 1, int(std::floor(b.y - 0.5f)));
    if (c1 < c0 || r1 < r0) return img;
    img.width = c1 - c0 + 1;
    img.height = r1 - r0 + 1;
    img.cell = area.width / (b.x - a.x);
    // Cell (0, 0) stands for pixel (c0, r0), so the origin is that pixel's centre in world units,
    // as At() and Centre() expect.
    const eng::Vec3 o = cam->ScreenToWorldPoint({float(c0) + 0.5f, float(r0) + 0.5f, 0});
    img.origin = {o.x, o.y};
    img.on.assign(size_t(img.width) * size_t(img.height), 0);
    img.picture.resize(img.on.size());
    for (int y = 0; y < img.height; ++y)  // texture rows run from the bottom, as screen y does
        for (int x = 0; x < img.width; ++x) {
            const size_t i = (size_t(r0 + y) * size_t(t.width()) + size_t(c0 + x)) * 4;
            img.picture[size_t(y) * size_t(img.width) + size_t(x)] = {with[i], with[i + 1], with[i + 2], 255};
            // Takes the largest difference over red, green and blue and leaves alpha out. A
            // difference of 26 is still off, 27 is on.
            int d = 0;
            for (int k = 0; k < 3; ++k)
                d = std::max(d, std::abs(int(with[i + size_t(k)]) - int(without[i + size_t(k)])));
            img.on[size_t(y) * size_t(img.width) + size_t(x)] = d > kVisibleDifference;
        }
    // An antialiased outline that happens to match what lies below leaves seams a pixel or
    // two wide; a person sees the cover across them.
    Close(img.on, img.width, img.height, 2);
    // Must come after Close(), which changes the cells that the extents are built from.
    img.Index();
    return img;
}

// Figures are only ever lowered, so a caller may pass the same object for several images and keep
// the worst values. Faults are appended to what the list already holds.
std::vector<std::string> ClearanceProblems(const TargetImage& target, const std::vector<eng::Vec2>& valid,
                                           const std::vector<eng::Vec2>& keep, float rMax, ClearanceFigures* figures,
                                           std::vector<ClearanceFault>* faults) {
    std::vector<std::string> out;
    ClearanceFigures local;
    ClearanceFigures& f = figures ? *figures : local;
    // A target one cell wide also has zero width and ends here. The figures then keep the values
    // they came with.
    if (target.empty() || target.Bounds().width <= 0) {
        out.push_back("its target does not show: nothing of its erasable layers is visible");
        return out;
    }
    // With rMax = 0.4 a keep-point needs 0.80, so one at 0.75 is reported.
    const float need = 2 * rMax;
    const std::string needs = " (at least 2 x r_max = " + Units(need) + ")";
    for (eng::Vec2 k : keep) {
        eng::Vec2 nearest = k;
        // The search stops at 2 world units, so a keep-point farther away shows as 2.00 in the
        // figures.
        const float d = target.DistanceTo(k, 2.0f, &nearest);
        f.toTarget = std::min(f.toTarget, d);
        if (target.At(k))
            out.push_back("keep-point " + At(k) + " lies on the visible target");
        else if (d < need)
            out.push_back("keep-point " + At(k) + " lies " + Units(d) + " from the visible target" + needs);
        // Covers both cases above: a keep-point on the target is at most a fraction of a cell from
        // a centre, so its distance is also below `need`.
        if (faults && d < need) faults->push_back({k, nearest, d, need, false});
        for (eng::Vec2 v : valid) {
            const float dv = glm::length(k - v);
            f.toValid = std::min(f.toValid, dv);
            if (dv < need)
                out.push_back("keep-point " + At(k) + " lies " + Units(dv) + " from valid point " + At(v) + needs);
            if (faults && dv < need) faults->push_back({k, v, dv, need, true});
        }
    }
    for (eng::Vec2 v : valid) {
        // Capped at 0.5, well above kValidDepth. A depth of 0 means the point is off the target,
        // which gets its own message.
        const float depth = target.Depth(v, 0.5f);
        f.validDepth = std::min(f.validDepth, depth);
        if (depth <= 0)
            out.push_back("valid point " + At(v) + " is not on the visible target");
        else if (depth < kValidDepth)
            out.push_back("valid point " + At(v) + " lies only " + Units(depth) +
                          " inside the visible target (at least " + Units(kValidDepth) + ")");
    }
    return out;
}

// Cuts the target's extent into bands and adds two points for each band that shows something, one
// at either end. The path is empty for an empty target, for a single cell or for a radius of 0.
std::vector<eng::Vec2> PersonScrub(const TargetImage& target, float radius, bool across, const eng::Rect& screen) {
    std::vector<eng::Vec2> path;
    const eng::Rect box = target.Bounds();
    if (target.empty() || (box.width <= 0 && box.height <= 0) || radius <= 0) return path;
    const float spacing = kScrubRows * radius, over = kScrubOvershoot * radius;
    // Rows run over the target's height (columns over its width), centred on it.
    const float lo = across ? box.yMin() : box.xMin(), hi = across ? box.yMax() : box.xMax();
    // With a radius of 0.5 the spacing is 0.9, so a height of 2.0 gives 2.22 and thus 3 rows, at
    // +0.9, 0 and -0.9 from the middle. The slack avoids an extra row when rounding lands just
    // above a whole number.
    const int n = std::max(1, int(std::ceil((hi - lo) / spacing - 1e-4f)));
    const float first = (lo + hi) / 2 + float(n - 1) / 2 * spacing;  // the top row, the right column
    bool forward = true;
    auto put = [&](float along, float at) {
        eng::Vec2 p = across ? eng::Vec2(along, at) : eng::Vec2(at, along);
        // Clamping comes last, so the overshoot is cut short where the target lies near the
        // screen's edge.
        p.x = std::clamp(p.x, screen.xMin(), screen.xMax());
        p.y = std::clamp(p.y, screen.yMin(), screen.yMax());
        path.push_back(p);
    };
    for (int k = 0; k < n; ++k) {
        // Rows from the top down; columns from the left across.
        const float at = across ? first - float(k) * spacing : (2 * ((lo + hi) / 2) - first) + float(k) * spacing;
        float from = 0, to = 0;
        // An empty band is skipped without turning the direction, so the rows that are drawn still
        // alternate.
        if (!target.Span(across, at - spacing / 2, at + spacing / 2, from, to)) continue;
        // Across: left to right first; down: top to bottom first.
        const float a = across ? from - over : to + over, b = across ? to + over : from - over;
        // Each row starts on the side where the last one ended, so the finger makes a short step
        // between rows instead of crossing back.
        put(forward ? a : b, at);
        put(forward ? b : a, at);
        forward = !forward;
    }
    return path;
}

// A template that does not load gives no lines here, since MissingAssets already reports that.
std::vector<std::string> ClippedArt(const std::string& templatePath) {
    std::vector<std::string> out;
    auto tpl = eng::Assets::Load<eng::Template>(templatePath);
    if (!tpl) return out;
    // The set means a sprite used by several objects is examined and reported once, in path order.
    std::set<std::string> sprites;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
        if (!node.is_object()) return;
        for (const auto& c : node.value("components", nlohmann::json::array()))
            if (c.is_object() && c.value("type", "") == "SpriteRenderer" && c.contains("sprite") &&
                c["sprite"].is_string())
                sprites.insert(c["sprite"].get<std::string>());
        for (const auto& child : node.value("children", nlohmann::json::array())) walk(child);
    };
    if (tpl->document().is_array())
        for (const auto& n : tpl->document()) walk(n);
    else
        walk(tpl->document());
    for (const std::string& path : sprites) {
        const std::string file = eng::Assets::Resolve(path);
        if (path.size() > 12 && path.compare(path.size() - 12, 12, ".sprite.json") == 0) {
            std::ifstream in(file);
            std::stringstream ss;
            ss << in.rdbuf();
            // Parsing without exceptions turns malformed text into a value that is not an object,
            // so such a file goes on to the normal load below.
            const auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
            if (doc.is_object() && doc.contains("fullBleed")) {
                // Checked before get<bool>(), which would throw on another type.
                if (!doc["fullBleed"].is_boolean()) {
                    out.push_back("sprite " + path + ": \"fullBleed\" must be true or false");
                    continue;
                }
                if (doc["fullBleed"].get<bool>()) continue;
            }
        }
        auto sprite = eng::Assets::Load<eng::Sprite>(path);
        if (!sprite || !sprite->texture() || sprite->texture()->empty()) continue;
        const eng::Texture& tex = *sprite->texture();
        const eng::Rect r = sprite->rect();
        // These are the first and last texels inside the rectangle: x = 0 with width 64 gives 0 to
        // 63. Using the rectangle rather than the whole texture keeps the test on the sprite's own
        // part.
        const int x0 = int(r.x), y0 = int(r.y), x1 = int(r.x + r.width) - 1, y1 = int(r.y + r.height) - 1;
        // Texels below half opacity do not count, so a faint antialiased fringe may touch the
        // edge.
        auto opaque = [&](int x, int y) { return tex.GetPixel(x, y).a >= 0.5f; };
        std::vector<std::string> edges;
        // Stops at the first opaque texel, so each edge is named at most once. With `rows` true,
        // `at` is a y and the loop runs along x; otherwise they trade places.
        auto edge = [&](const char* name, bool rows, int at, int from, int to) {
            for (int i = from; i <= to; ++i)
                if (rows ? opaque(i, at) : opaque(at, i)) {
                    edges.push_back(name);
                    return;
                }
        };
        // Texture rows run from the bottom.
        edge("top", true, y1, x0, x1);
        edge("bottom", true, y0, x0, x1);
        edge("left", false, x0, y0, y1);
        edge("right", false, x1, y0, y1);
        if (edges.empty()) continue;
        std::string which;
        // Joins the names as a sentence would: "top", "top and left", "top, bottom and left".
        for (size_t i = 0; i < edges.size(); ++i)
            which += (i == 0 ? "" : i + 1 == edges.size() ? " and " : ", ") + edges[i];
        out.push_back("sprite " + path + ": its art touches the " + which + " edge" + (edges.size() > 1 ? "s" : "") +
                      " of its texture (clipped); mark the sprite file \"fullBleed\": true if it is meant to");
    }
    return out;
}

// Later marks cover earlier ones, so the order is picture, outline, scrub path, valid points,
// keep-points with their rings. Returns false for an empty target or when the PNG cannot be saved.
bool SaveSeen(const TargetImage& target, const std::vector<eng::Vec2>& valid, const std::vector<eng::Vec2>& keep,
              const std::vector<eng::Vec2>& scrub, float rMax, const std::string& file) {
    if (target.empty()) return false;
    const size_t w = size_t(target.width);
    std::vector<eng::Rgba8> px(w * size_t(target.height));
    for (size_t i = 0; i < px.size(); ++i) {
        const eng::Rgba8 c = i < target.picture.size() ? target.picture[i] : eng::Rgba8{0, 0, 0, 255};
        // Darkens the picture to three fifths, 200 becoming 120, so the coloured marks stand out.
        // The product is computed as int, so it does not overflow a byte.
        px[i] = {uint8_t(c.r * 3 / 5), uint8_t(c.g * 3 / 5), uint8_t(c.b * 3 / 5), 255};
    }
    // A cell belongs to the outline when it is on and one of its four direct neighbours is off.
    // The outermost cells of the grid are left out.
    for (int y = 1; y + 1 < target.height; ++y)
        for (int x = 1; x + 1 < target.width; ++x)
            if (target.At(x, y) &&
                !(target.At(x - 1, y) && target.At(x + 1, y) && target.At(x, y - 1) && target.At(x, y + 1)))
                px[size_t(y) * w + size_t(x)] = {255, 230, 0, 255};
    // Marks may reach past the picture, so writes outside it are dropped here rather than by each
    // caller.
    auto put = [&](int x, int y, eng::Rgba8 c) {
        if (x >= 0 && y >= 0 && x < target.width && y < target.height) px[size_t(y) * w + size_t(x)] = c;
    };
    // Draws a filled square of 2r + 1 cells a side: r = 6 gives 13 by 13, and r = 0 a single cell.
    auto dot = [&](eng::Vec2 world, eng::Rgba8 c, int r) {
        const eng::Vec2 g = (world - target.origin) / target.cell;
        for (int y = int(g.y) - r; y <= int(g.y) + r; ++y)
            for (int x = int(g.x) - r; x <= int(g.x) + r; ++x) put(x, y, c);
    };
    auto ring = [&](eng::Vec2 world, float radius, eng::Rgba8 c) {
        for (int k = 0; k < 360; ++k) {
            const float a = float(k) * 3.14159265f / 180;
            dot(world + eng::Vec2(std::cos(a), std::sin(a)) * radius, c, 0);
        }
    };
    // Starting at 1 pairs each point with the one before it, so a path of fewer than two points
    // draws nothing.
    for (size_t i = 1; i < scrub.size(); ++i)
        for (int k = 0; k <= 300; ++k)
            dot(scrub[i - 1] + (scrub[i] - scrub[i - 1]) * (float(k) / 300), {70, 140, 255, 255}, 1);
    for (eng::Vec2 v : valid) dot(v, {40, 230, 60, 255}, 6);
    for (eng::Vec2 k : keep) {
        dot(k, {250, 40, 40, 255}, 6);
        ring(k, 2 * rMax, {250, 90, 90, 255});
    }
    eng::Texture2D tex(target.width, target.height);
    tex.SetPixels32(px);
    return eng::SavePNG(tex, file);
}

}  // namespace scr::fairness
