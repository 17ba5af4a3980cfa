/*
 * Turns points to touch and points to avoid into one polyline. PlanStroke takes the valid points
 * in VisitOrder's sequence and joins each to the end of the path so far, by a straight move where
 * Grid finds it clear, otherwise by a grid search trimmed with Shorten. StrokeSatisfies then
 * measures the finished path against the plain radius, independently of the grid. Grid stores no
 * blocked cells: it measures against the problem's invalid points on each query.
 */
#include "erase/StrokePlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "erase/PointDetectManager.h"
#include "erase/Segment.h"

namespace scr {
namespace {

using eng::Vec2;

float PathDistance(const std::vector<Vec2>& path, Vec2 p) {
    // A single point has no segment, so it is measured directly. An empty path would give the
    // float maximum, which reads as far from everything; StrokeSatisfies turns empty paths away
    // first.
    if (path.size() == 1) return glm::length(p - path[0]);
    float best = std::numeric_limits<float>::max();
    for (size_t i = 1; i < path.size(); ++i) best = std::min(best, Segment::Make(path[i - 1], path[i]).GetDistance(p));
    return best;
}

// Occupancy grid over the play area: a cell is blocked when its centre is within the
// clearance of an invalid point or outside the area (shrunk by the margin).
class Grid {
public:
    Grid(const StrokeProblem& p, float clearance) : p_(p), clearance_(clearance) {
        const float area = p.area.width * p.area.height;
        // Aims at about 160000 cells: a 10 by 10 area gives sqrt(100 / 160000) = 0.025, some 400
        // cells a side.
        cell_ = std::max(0.01f, std::sqrt(area / 160000.0f));
        // A small brush gets finer cells, a quarter of its radius but not below 0.005, so the
        // count can pass 160000: radius 0.04 gives 0.01, about 1000 cells a side on a 10 by 10
        // area.
        cell_ = std::min(cell_, std::max(0.005f, p.radius * 0.25f));
        w_ = std::max(1, static_cast<int>(p.area.width / cell_));
        h_ = std::max(1, static_cast<int>(p.area.height / cell_));
    }
    int w() const { return w_; }
    int h() const { return h_; }
    Vec2 Centre(int x, int y) const { return {p_.area.x + (x + 0.5f) * cell_, p_.area.y + (y + 0.5f) * cell_}; }
    bool Free(Vec2 q) const {
        if (q.x < p_.area.xMin() + p_.margin || q.x > p_.area.xMax() - p_.margin ||
            q.y < p_.area.yMin() + p_.margin || q.y > p_.area.yMax() - p_.margin)
            return false;
        // A point exactly at the clearance counts as blocked, here and in Clear.
        for (Vec2 bad : p_.invalidPoints)
            if (glm::length(q - bad) <= clearance_) return false;
        return true;
    }
    // A straight move that keeps the clearance everywhere.
    bool Clear(Vec2 a, Vec2 b) const {
        // Testing both ends is enough for the area, since a rectangle is convex; the invalid
        // points need the distance to the whole segment.
        if (!Free(a) || !Free(b)) return false;
        const Segment s = Segment::Make(a, b);
        for (Vec2 bad : p_.invalidPoints)
            if (s.GetDistance(bad) <= clearance_) return false;
        return true;
    }
    // A* from `from` to any free cell within `reach` of `goal`; empty when none.
    std::vector<Vec2> Search(Vec2 from, Vec2 goal, float reach) const {
        auto cellOf = [&](Vec2 q) {
            // Clamping gives positions outside the area a border cell, so the index is in range
            // for any finite position near the area.
            int x = std::clamp(static_cast<int>((q.x - p_.area.x) / cell_), 0, w_ - 1);
            int y = std::clamp(static_cast<int>((q.y - p_.area.y) / cell_), 0, h_ - 1);
            return y * w_ + x;
        };
        const int n = w_ * h_;
        std::vector<float> cost(static_cast<size_t>(n), std::numeric_limits<float>::max());
        std::vector<int> from_(static_cast<size_t>(n), -1);
        struct Item {
            float f, g;
            int cell;
            // With std::greater this puts the smallest f on top of the queue.
            bool operator>(const Item& o) const { return f > o.f; }
        };
        std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
        const int start = cellOf(from);
        cost[static_cast<size_t>(start)] = 0;
        open.push({glm::length(goal - from), 0, start});
        const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
        while (!open.empty()) {
            const Item top = open.top();
            open.pop();
            const int c = top.cell, cx = c % w_, cy = c / w_;
            const Vec2 q = Centre(cx, cy);
            if (top.g > cost[static_cast<size_t>(c)]) continue;  // a better way was found since
            // Free is tested as well because a blocked start may already lie within reach of the
            // goal, and the stroke must not stop there.
            if (glm::length(q - goal) < reach && Free(q)) {
                std::vector<Vec2> out;
                // Follows the parent links back from the cell reached; the start cell is left out,
                // as PlanStroke puts its own exact position in front of a leg.
                for (int k = c; k != -1 && k != start; k = from_[static_cast<size_t>(k)])
                    out.push_back(Centre(k % w_, k / w_));
                std::reverse(out.begin(), out.end());
                return out;
            }
            for (int d = 0; d < 8; ++d) {
                const int nx = cx + dx[d], ny = cy + dy[d];
                if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
                const Vec2 nq = Centre(nx, ny);
                // Leaving a blocked start (a valid point near invalid ones) is allowed.
                if (!Free(nq) && Free(q)) continue;
                const int k = ny * w_ + nx;
                const float g = cost[static_cast<size_t>(c)] + glm::length(nq - q);
                if (g < cost[static_cast<size_t>(k)]) {
                    cost[static_cast<size_t>(k)] = g;
                    from_[static_cast<size_t>(k)] = c;
                    // An improved cell is pushed again instead of being updated in place; its
                    // older entry is skipped by the cost test when it surfaces.
                    open.push({g + glm::length(goal - nq), g, k});
                }
            }
        }
        return {};
    }

private:
    // Held by reference, so the problem must outlive the grid.
    const StrokeProblem& p_;
    float clearance_;
    float cell_ = 0.02f;
    int w_ = 1, h_ = 1;
};

// Visiting order: nearest first from the leftmost point, then 2-opt on the open path.
std::vector<int> VisitOrder(const std::vector<Vec2>& pts) {
    const int n = static_cast<int>(pts.size());
    std::vector<int> order;
    std::vector<bool> used(static_cast<size_t>(n), false);
    int cur = 0;
    for (int i = 1; i < n; ++i)
        if (pts[static_cast<size_t>(i)].x < pts[static_cast<size_t>(cur)].x) cur = i;
    for (int k = 0; k < n; ++k) {
        order.push_back(cur);
        used[static_cast<size_t>(cur)] = true;
        // Stays -1 after the last point, when the loop ends before the value is used as an index.
        int next = -1;
        float best = std::numeric_limits<float>::max();
        for (int i = 0; i < n; ++i) {
            if (used[static_cast<size_t>(i)]) continue;
            const float d = glm::length(pts[static_cast<size_t>(i)] - pts[static_cast<size_t>(cur)]);
            if (d < best) best = d, next = i;
        }
        cur = next;
    }
    // Reads through `order` on each call, so it sees reversals made earlier in the same pass.
    auto at = [&](int i) { return pts[static_cast<size_t>(order[static_cast<size_t>(i)])]; };
    for (bool improved = true; improved;) {
        improved = false;
        for (int i = 0; i + 2 < n; ++i)
            for (int j = i + 2; j < n; ++j) {
                // Reverse order[i+1..j]: edge (i,i+1) and (j,j+1) become (i,j) and (i+1,j+1).
                float before = glm::length(at(i) - at(i + 1)), after = glm::length(at(i) - at(j));
                // When j is the last point there is no edge after it, so only one edge changes.
                // For stops at 0, 2, 1, 3 on a line with i = 0, j = 2: before = 2 + 2, after = 1 +
                // 1, and the reversal gives 0, 1, 2, 3.
                if (j + 1 < n) {
                    before += glm::length(at(j) - at(j + 1));
                    after += glm::length(at(i + 1) - at(j + 1));
                }
                // Asks for a real gain, so rounding noise cannot keep swapping the same edges back
                // and forth and the outer loop comes to an end.
                if (after < before - 1e-5f) {
                    std::reverse(order.begin() + i + 1, order.begin() + j + 1);
                    improved = true;
                }
            }
    }
    return order;
}

// Drops waypoints that a straight clear move can skip.
std::vector<Vec2> Shorten(const std::vector<Vec2>& path, const Grid& grid) {
    if (path.size() < 3) return path;
    std::vector<Vec2> out{path[0]};
    size_t i = 0;
    while (i + 1 < path.size()) {
        // Tries the farthest waypoint first. The direct neighbour is taken without a test, so each
        // round moves on by at least one.
        size_t j = path.size() - 1;
        while (j > i + 1 && !grid.Clear(path[i], path[j])) --j;
        out.push_back(path[j]);
        i = j;
    }
    return out;
}

}  // namespace

StrokeProblem StrokeProblem::FromRegistry(const PointDetectManager& registry, float radius, eng::Rect area) {
    StrokeProblem p;
    p.radius = radius;
    p.area = area;
    for (const PointGroup& g : registry.pointGroups) {
        const eng::Transform* t = g.transform.get();
        if (!t) continue;
        if (!g.valid && registry.invalidPointsDisabled) continue;
        // Points of a static group are taken as world positions already; the others go through the
        // transform as it stands now.
        const eng::Mat4 m = g.isStatic ? eng::Mat4(1) : t->localToWorldMatrix();
        // Reads only as far as both lists go, in case the removed flags and the points differ in
        // number.
        const size_t n = std::min(g.points->size(), g.removedData.size());
        for (size_t i = 0; i < n; ++i) {
            // The removed flag matters for valid points only; an invalid point is kept as an
            // obstacle whatever its flag says.
            if (g.valid && g.removedData[i]) continue;
            const eng::Vec4 w = m * eng::Vec4((*g.points)[i], 0, 1);
            (g.valid ? p.validPoints : p.invalidPoints).push_back({w.x, w.y});
        }
    }
    return p;
}

bool StrokeSatisfies(const std::vector<Vec2>& path, const StrokeProblem& problem) {
    if (path.empty()) return false;
    for (Vec2 v : problem.validPoints)
        if (!(PathDistance(path, v) < problem.radius)) return false;
    for (Vec2 b : problem.invalidPoints)
        if (PathDistance(path, b) < problem.radius) return false;
    return true;
}

StrokePlan PlanStroke(const StrokeProblem& problem) {
    StrokePlan plan;
    // With the default radius 0.1 and margin 0.045, reach is 0.055 and the grid's clearance 0.145.
    const float reach = problem.radius - problem.margin;
    if (reach <= 0) {
        plan.reason = "brush radius too small for the eraser's lag";
        return plan;
    }
    const Grid grid(problem, problem.radius + problem.margin);
    std::vector<Vec2> targets = problem.validPoints;
    if (targets.empty()) {
        // Any tap that touches nothing invalid will do: the free cell nearest the centre.
        const Vec2 c = problem.area.center();
        // The huge reach lets each cell pass the distance test, so Free alone decides where the
        // search from the centre stops.
        std::vector<Vec2> leg = grid.Free(c) ? std::vector<Vec2>{c} : grid.Search(c, c, 1e9f);
        if (leg.empty()) {
            plan.reason = "no free spot to tap";
            return plan;
        }
        plan.path = {leg.back()};
        plan.ok = true;
        return plan;
    }
    // The order is fixed by straight-line distances, before any detour around invalid points is
    // known.
    const std::vector<int> order = VisitOrder(targets);
    std::vector<Vec2> raw;
    for (int idx : order) {
        const Vec2 goal = targets[static_cast<size_t>(idx)];
        if (raw.empty()) {
            if (grid.Free(goal)) {
                raw.push_back(goal);
                continue;
            }
            // Start beside the point, on the side away from trouble.
            std::vector<Vec2> leg = grid.Search(goal, goal, reach);
            if (leg.empty()) {
                plan.reason = "a valid point lies too close to invalid ones";
                return plan;
            }
            // Only the last cell is kept: the stroke begins there, so the way to it is of no use.
            raw.push_back(leg.back());
            continue;
        }
        const Vec2 from = raw.back();
        // The path's end already touches this point, so no waypoint is added.
        if (glm::length(goal - from) < reach) continue;
        // Clear also fails when the goal itself is blocked; the search below may then stop beside
        // it, within reach.
        if (grid.Clear(from, goal)) {
            raw.push_back(goal);
            continue;
        }
        std::vector<Vec2> leg = grid.Search(from, goal, reach);
        if (leg.empty()) {
            plan.reason = "no way around the invalid points";
            return plan;
        }
        // `from` leads the piece so that Shorten can cut from the real end of the path; it is
        // skipped on insertion because raw already holds it.
        std::vector<Vec2> piece{from};
        piece.insert(piece.end(), leg.begin(), leg.end());
        piece = Shorten(piece, grid);
        raw.insert(raw.end(), piece.begin() + 1, piece.end());
    }
    plan.path = raw;
    // Needed because grid steps are tested at cell centres only, not between them. On failure
    // plan.path stays filled while ok is false.
    if (!StrokeSatisfies(plan.path, problem)) {
        plan.reason = "planned path does not hold the rule";
        return plan;
    }
    plan.ok = true;
    return plan;
}

}  // namespace scr
