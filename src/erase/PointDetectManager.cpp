/*
 * Holds the registered point groups and marks the points that a circle or a thick line touches.
 * Both tests go through Check, which sets a point's flag and lowers its group's count together, so
 * GetResults can answer from the counts alone while ErasedPoints reads the flags. ResetPoints
 * restores both from the number of flags, which stays as it was at registration.
 */
#include "erase/PointDetectManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "erase/Segment.h"
#include "shared/GameContext.h"

namespace scr {

PointDetectManager* PointDetectManager::Current() {
    GameContext* ctx = GameContext::TryActive();
    if (!ctx) return nullptr;
    eng::Ref<PointDetectManager>& current = ctx->Get<InstanceSlot<PointDetectManager>>().instance;
    // A failed search leaves the slot empty, so the next call searches again and finds a registry
    // that appeared later.
    if (!current) current = eng::FindObjectOfType<PointDetectManager>();
    return current.get();
}

void PointDetectManager::AddPoint(std::shared_ptr<std::vector<eng::Vec2>> points, eng::Transform* transform, bool valid,
                                  bool isStatic) {
    PointGroup g;
    // The size is taken before the list is moved into the group; afterwards `points` is null. A
    // null list becomes an empty group, so later code can dereference g.points.
    const size_t n = points ? points->size() : 0;
    g.points = points ? std::move(points) : std::make_shared<std::vector<eng::Vec2>>();
    g.removedData.assign(n, false);
    g.transform = transform;
    g.valid = valid;
    g.remainingCount = static_cast<int>(n);
    g.isStatic = isStatic;
    pointGroups.push_back(std::move(g));
}

template <class Hit>
void PointDetectManager::Check(const Hit& isHit) {
    for (PointGroup& g : pointGroups) {
        if (g.remainingCount < 1) continue;
        if (!g.valid && invalidPointsDisabled) continue;
        eng::Transform* t = g.transform.get();
        if (!t) continue;
        const bool moving = !g.isStatic;
        // Taken once per group and test. Static points are already in world space, so transforming
        // them again would misplace them.
        const eng::Mat4 m = moving ? t->localToWorldMatrix() : eng::Mat4(1);
        const auto& pts = *g.points;
        // Keeps the index inside both arrays even if the shared list changed length after
        // registration.
        const size_t n = std::min(pts.size(), g.removedData.size());
        for (size_t i = 0; i < n; ++i) {
            if (g.removedData[i]) continue;
            eng::Vec2 p = pts[i];
            if (moving) {
                const eng::Vec4 w = m * eng::Vec4(p.x, p.y, 0, 1);
                p = eng::Vec2(w.x, w.y);
            }
            if (isHit(p)) {
                // Flag and count change together, and flagged points are skipped above, so
                // overlapping tests count a point once.
                g.removedData[i] = true;
                --g.remainingCount;
            }
        }
    }
}

void PointDetectManager::CheckCircle(eng::Vec2 position, float radius) {
    // Comparing squares avoids a square root: with radius 5, a point offset by (3, 4) gives 25 <
    // 25 and stays.
    const float r2 = radius * radius;
    Check([&](eng::Vec2 p) {
        const eng::Vec2 d = p - position;
        return glm::dot(d, d) < r2;
    });
}

void PointDetectManager::CheckLine(eng::Vec2 start, eng::Vec2 end, float radius) {
    const Segment s = Segment::Make(start, end);
    Check([&](eng::Vec2 p) { return s.GetDistance(p) < radius; });
}

void PointDetectManager::GetResults(int& remainingValidPointCount, int& removedInvalidPointCount) const {
    remainingValidPointCount = 0;
    removedInvalidPointCount = 0;
    for (const PointGroup& g : pointGroups) {
        // With 5 points of which 2 are erased, a valid group adds 3 to the first sum and an
        // invalid one adds 2 to the second.
        if (g.valid)
            remainingValidPointCount += g.remainingCount;
        else
            removedInvalidPointCount += g.PointCount() - g.remainingCount;
    }
}

std::vector<eng::Vec2> PointDetectManager::ErasedPoints(bool valid) const {
    std::vector<eng::Vec2> out;
    for (const PointGroup& g : pointGroups) {
        const eng::Transform* t = g.transform.get();
        if (g.valid != valid || !t) continue;
        const eng::Mat4 m = g.isStatic ? eng::Mat4(1) : t->localToWorldMatrix();
        const size_t n = std::min(g.points->size(), g.removedData.size());
        for (size_t i = 0; i < n; ++i) {
            if (!g.removedData[i]) continue;
            const eng::Vec4 w = m * eng::Vec4((*g.points)[i], 0, 1);
            out.emplace_back(w.x, w.y);
        }
    }
    return out;
}

void PointDetectManager::ResetPoints() {
    for (PointGroup& g : pointGroups) {
        g.remainingCount = g.PointCount();
        g.removedData.assign(g.removedData.size(), false);
    }
}

// Drops the groups themselves, so ResetPoints cannot bring their points back.
void PointDetectManager::Clear() { pointGroups.clear(); }

void PointDetectManager::Reflect(eng::FieldVisitor& f) { f.Field("invalidPointsDisabled", invalidPointsDisabled); }

}  // namespace scr
