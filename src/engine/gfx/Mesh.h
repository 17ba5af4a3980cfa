// Mesh: triangles to draw. Positions (Vec3), the first texture-coordinate set (Vec2),
// optional per-vertex colours, and the triangle list of submesh 0 (three indices each).
//
//     auto mesh = std::make_shared<eng::Mesh>();
//     mesh->MarkDynamic();                 // refilled often (a hint; nothing else changes)
//     mesh->Clear();
//     mesh->SetVertices(pos);  mesh->SetUVs(0, uv);  mesh->SetTriangles(idx, 0);  // bounds too
//
// Traps: set vertices before triangles; SetTriangles drops (with a log line) an index
// list whose entries do not all point at existing vertices, so a bad list never reads
// out of range. A uv or colour list shorter than the vertex list is ignored when drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Types.h"

namespace eng {

class Mesh {
public:
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    const std::vector<Rgba>& colors() const { return colors_; }
    const std::vector<int>& triangles() const { return triangles_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    void SetVertices(const std::vector<Vec3>& v);
    void SetVertices(std::vector<Vec3>&& v);
    // Only channel 0 exists; other channels are ignored.
    void SetUVs(int channel, const std::vector<Vec2>& uv);
    void SetColors(const std::vector<Rgba>& c);
    // Only submesh 0 exists. False (nothing changed) when an index is out of range or the
    // count is not a multiple of 3.
    bool SetTriangles(const std::vector<int>& tris, int submesh = 0, bool calculateBounds = true);
    bool SetTriangles(const std::vector<uint16_t>& tris, int submesh = 0, bool calculateBounds = true);

    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }
    void MarkDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }
    // Drops every vertex, attribute and triangle (keeps the dynamic flag).
    void Clear();
    // Changes with every change; no two meshes or changes share one, so a mesh and its
    // version tell its contents even across a mesh freed and another made in its place.
    uint64_t version() const { return version_; }

    // Direct access for builders that refill in place; call Touch afterwards.
    std::vector<Vec3>& MutableVertices() { return vertices_; }
    std::vector<Vec2>& MutableUV() { return uv_; }
    std::vector<Rgba>& MutableColors() { return colors_; }
    std::vector<int>& MutableTriangles() { return triangles_; }
    void Touch() { version_ = NextVersion(); }

private:
    std::vector<Vec3> vertices_;
    std::vector<Vec2> uv_;
    std::vector<Rgba> colors_;
    std::vector<int> triangles_;
    Bounds bounds_;
    bool dynamic_ = false;
    static uint64_t NextVersion();
    uint64_t version_ = NextVersion();
};

}  // namespace eng
