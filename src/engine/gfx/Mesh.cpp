/*
 * Holds mesh data and gives it a fresh version whenever a setter or Clear changes it, so users can
 * spot a change by comparing one number. Triangle lists are checked against the current vertices
 * before they are stored, and by default the bounds are then recomputed.
 */
#include "engine/gfx/Mesh.h"

#include <atomic>

#include "engine/core/Log.h"

namespace eng {

uint64_t Mesh::NextVersion() {
    // Meshes may be built on a loading thread while the frame renderer compares versions.
    static std::atomic<uint64_t> next{0};
    // Relaxed order is enough because only uniqueness matters; no other data is published through
    // the counter. Adding 1 makes the first version 1, which leaves 0 free to mean no version.
    return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Leaves triangles and bounds as they were; SetTriangles afterwards brings both in line.
void Mesh::SetVertices(const std::vector<Vec3>& v) {
    vertices_ = v;
    version_ = NextVersion();
}

void Mesh::SetVertices(std::vector<Vec3>&& v) {
    vertices_ = std::move(v);
    version_ = NextVersion();
}

void Mesh::SetUVs(int channel, const std::vector<Vec2>& uv) {
    if (channel != 0) return;
    uv_ = uv;
    version_ = NextVersion();
}

void Mesh::SetColors(const std::vector<Rgba>& c) {
    colors_ = c;
    version_ = NextVersion();
}

// With 4 vertices, indices 0 to 3 pass and 4 fails. An empty list passes too, so it can be used to
// remove the triangles.
template <class I>
static bool CheckIndices(const std::vector<I>& tris, size_t vertexCount) {
    if (tris.size() % 3 != 0) {
        Log::Error("mesh: triangle list of ", tris.size(), " indices is not a multiple of 3");
        return false;
    }
    for (I i : tris)
        if (i < 0 || size_t(i) >= vertexCount) {
            Log::Error("mesh: triangle index ", int(i), " outside ", vertexCount, " vertices");
            return false;
        }
    return true;
}

bool Mesh::SetTriangles(const std::vector<int>& tris, int submesh, bool calculateBounds) {
    if (submesh != 0 || !CheckIndices(tris, vertices_.size())) return false;
    triangles_ = tris;
    version_ = NextVersion();
    if (calculateBounds) RecalculateBounds();
    return true;
}

bool Mesh::SetTriangles(const std::vector<uint16_t>& tris, int submesh, bool calculateBounds) {
    if (submesh != 0 || !CheckIndices(tris, vertices_.size())) return false;
    triangles_.assign(tris.begin(), tris.end());
    version_ = NextVersion();
    if (calculateBounds) RecalculateBounds();
    return true;
}

// Takes in every vertex, including those no triangle uses.
void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    Vec3 mn = vertices_[0], mx = vertices_[0];
    for (const Vec3& v : vertices_) {
        mn = glm::min(mn, v);
        mx = glm::max(mx, v);
    }
    bounds_ = Bounds::FromMinMax(mn, mx);
}

void Mesh::Clear() {
    vertices_.clear();
    uv_.clear();
    colors_.clear();
    triangles_.clear();
    bounds_ = {};
    version_ = NextVersion();
}

}  // namespace eng
