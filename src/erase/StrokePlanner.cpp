#include "erase/StrokePlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <queue>
#include <utility>

#include "erase/PointDetectManager.h"
#include "erase/Segment.h"

namespace scr {
namespace {

using eng::Vec2;

// Below these counts the plain loops are fastest (and what every shipped level meets);
// above them the work goes through buckets, so a plan costs about n log n in its points.
constexpr size_t kPlainObstacles = 256;
constexpr size_t kPlainOrder = 256;
constexpr size_t kPlainChecks = size_t(1) << 20;  // points times path segments

float PathDistance(const std::vector<Vec2>& path, Vec2 p) {
    // A single point has no segment, so it is measured directly. An empty path would give the
    // float maximum, which reads as far from everything; StrokeSatisfies turns empty paths away
    // first.
    if (path.size() == 1) return glm::length(p - path[0]);
    float best = std::numeric_limits<float>::max();
    for (size_t i = 1; i < path.size(); ++i) best = std::min(best, Segment::Make(path[i - 1], path[i]).GetDistance(p));
    return best;
}

// Items (points or segments) in square cells: a query visits only the cells a box covers.
class Buckets {
public:
    Buckets(eng::Rect bounds, float cell, size_t expected) {
        cell_ = std::max(cell, 1e-4f);
        // Never more cells than a few per item, whatever the cell size asked.
        const float area = std::max(bounds.width * bounds.height, 1e-8f);
        cell_ = std::max(cell_, std::sqrt(area / float(std::max<size_t>(expected, 1) * 4)));
        x0_ = bounds.x;
        y0_ = bounds.y;
        w_ = std::max(1, int(std::ceil(bounds.width / cell_)) + 1);
        h_ = std::max(1, int(std::ceil(bounds.height / cell_)) + 1);
        cells_.resize(size_t(w_) * size_t(h_));
    }
    void Add(Vec2 lo, Vec2 hi, uint32_t item) {
        int ax, ay, bx, by;
        Range(lo, hi, ax, ay, bx, by);
        for (int y = ay; y <= by; ++y)
            for (int x = ax; x <= bx; ++x) cells_[size_t(y) * size_t(w_) + size_t(x)].push_back(item);
    }
    // Calls f(item) for every item of the cells the box covers (an item may come twice).
    template <class F>
    void Visit(Vec2 lo, Vec2 hi, F&& f) const {
        int ax, ay, bx, by;
        Range(lo, hi, ax, ay, bx, by);
        for (int y = ay; y <= by; ++y)
            for (int x = ax; x <= bx; ++x)
                for (uint32_t item : cells_[size_t(y) * size_t(w_) + size_t(x)]) f(item);
    }
    float cell() const { return cell_; }

private:
    void Range(Vec2 lo, Vec2 hi, int& ax, int& ay, int& bx, int& by) const {
        auto cx = [&](float v) { return std::clamp(int(std::floor((v - x0_) / cell_)), 0, w_ - 1); };
        auto cy = [&](float v) { return std::clamp(int(std::floor((v - y0_) / cell_)), 0, h_ - 1); };
        ax = cx(lo.x), bx = cx(hi.x), ay = cy(lo.y), by = cy(hi.y);
    }
    float cell_ = 1, x0_ = 0, y0_ = 0;
    int w_ = 1, h_ = 1;
    std::vector<std::vector<uint32_t>> cells_;
};

eng::Rect BoundsOf(const std::vector<Vec2>& pts, float pad) {
    Vec2 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
    for (Vec2 q : pts) lo = glm::min(lo, q), hi = glm::max(hi, q);
    if (pts.empty()) lo = hi = Vec2(0);
    return {lo.x - pad, lo.y - pad, hi.x - lo.x + 2 * pad, hi.y - lo.y + 2 * pad};
}

// For each point, whether some segment of the path comes within `radius` of it (strictly);
// exact, through buckets when the plain loop would be long.
std::vector<bool> Within(const std::vector<Vec2>& path, const std::vector<Vec2>& pts, float radius) {
    std::vector<bool> out(pts.size(), false);
    const size_t segments = path.size() > 1 ? path.size() - 1 : 1;
    if (path.empty()) return out;
    if (pts.size() * segments <= kPlainChecks) {
        for (size_t i = 0; i < pts.size(); ++i) out[i] = PathDistance(path, pts[i]) < radius;
        return out;
    }
    std::vector<Vec2> all = path;
    all.insert(all.end(), pts.begin(), pts.end());
    Buckets b(BoundsOf(all, radius), 2 * radius, segments);
    const Vec2 r(radius);
    if (path.size() == 1) {
        b.Add(path[0] - r, path[0] + r, 0);
    } else {
        for (size_t k = 1; k < path.size(); ++k)
            b.Add(glm::min(path[k - 1], path[k]) - r, glm::max(path[k - 1], path[k]) + r, uint32_t(k));
    }
    for (size_t i = 0; i < pts.size(); ++i) {
        bool hit = false;
        b.Visit(pts[i], pts[i], [&](uint32_t k) {
            if (hit) return;
            const float d = path.size() == 1 ? glm::length(pts[i] - path[0])
                                             : Segment::Make(path[k - 1], path[k]).GetDistance(pts[i]);
            hit = d < radius;
        });
        out[i] = hit;
    }
    return out;
}

// Occupancy grid over the play area: a cell is blocked when its centre is within the
// clearance of an invalid point or outside the area (shrunk by the margin). The blocking
// is worked out once, disc by disc, so a search costs the cells it visits, not cells
// times obstacles.
class Grid {
public:
    Grid(const StrokeProblem& p, std::vector<Vec2> obstacles, float clearance)
        : p_(p), obstacles_(std::move(obstacles)), clearance_(clearance) {
        if (obstacles_.size() > kPlainObstacles) {
            near_ = std::make_unique<Buckets>(BoundsOf(obstacles_, clearance_), clearance_, obstacles_.size());
            for (size_t i = 0; i < obstacles_.size(); ++i) near_->Add(obstacles_[i], obstacles_[i], uint32_t(i));
        }
        const float area = p.area.width * p.area.height;
        cell_ = std::max(0.01f, std::sqrt(area / 160000.0f));
        cell_ = std::min(cell_, std::max(0.005f, p.radius * 0.25f));
        // At most 160000 cells, whatever the area and radius.
        cell_ = std::max(cell_, std::sqrt(area / 160000.0f));
        w_ = std::max(1, static_cast<int>(p.area.width / cell_));
        h_ = std::max(1, static_cast<int>(p.area.height / cell_));
        blocked_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), 0);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (!InArea(Centre(x, y))) blocked_[Index(x, y)] = 1;
        const int reach = static_cast<int>(std::ceil(clearance_ / cell_)) + 1;
        for (Vec2 bad : obstacles_) {
            const int cx = static_cast<int>((bad.x - p_.area.x) / cell_),
                      cy = static_cast<int>((bad.y - p_.area.y) / cell_);
            for (int y = std::max(0, cy - reach); y <= std::min(h_ - 1, cy + reach); ++y)
                for (int x = std::max(0, cx - reach); x <= std::min(w_ - 1, cx + reach); ++x)
                    if (glm::length(Centre(x, y) - bad) <= clearance_) blocked_[Index(x, y)] = 1;
        }
    }
    int w() const { return w_; }
    int h() const { return h_; }
    float clearance() const { return clearance_; }
    const std::vector<Vec2>& obstacles() const { return obstacles_; }
    Vec2 Centre(int x, int y) const { return {p_.area.x + (x + 0.5f) * cell_, p_.area.y + (y + 0.5f) * cell_}; }
    bool InArea(Vec2 q) const {
        return q.x >= p_.area.xMin() + p_.margin && q.x <= p_.area.xMax() - p_.margin &&
               q.y >= p_.area.yMin() + p_.margin && q.y <= p_.area.yMax() - p_.margin;
    }
    // The distance from q to the nearest obstacle (a large number when there is none).
    // With many obstacles it looks no farther than kRoomReach clearances: past that, every
    // spot has room enough.
    static constexpr float kRoomReach = 4;
    float Room(Vec2 q) const {
        float best = std::numeric_limits<float>::max();
        if (!near_) {
            for (Vec2 bad : obstacles_) best = std::min(best, glm::length(q - bad));
            return best;
        }
        const Vec2 reach(kRoomReach * clearance_);
        near_->Visit(q - reach, q + reach, [&](uint32_t i) { best = std::min(best, glm::length(q - obstacles_[i])); });
        return std::min(best, kRoomReach * clearance_ + 1e-3f);
    }
    bool Free(Vec2 q) const { return InArea(q) && Room(q) > clearance_; }
    // A straight move that keeps the clearance everywhere.
    bool Clear(Vec2 a, Vec2 b) const {
        if (!Free(a) || !Free(b)) return false;
        const Segment s = Segment::Make(a, b);
        if (!near_) {
            for (Vec2 bad : obstacles_)
                if (s.GetDistance(bad) <= clearance_) return false;
            return true;
        }
        bool clear = true;
        const Vec2 c(clearance_);
        near_->Visit(glm::min(a, b) - c, glm::max(a, b) + c,
                     [&](uint32_t i) { clear = clear && s.GetDistance(obstacles_[i]) > clearance_; });
        return clear;
    }
    // A* from `from` to any free cell within `reach` of `goal`; empty when none.
    std::vector<Vec2> Search(Vec2 from, Vec2 goal, float reach) const {
        auto cellOf = [&](Vec2 q) {
            int x = std::clamp(static_cast<int>((q.x - p_.area.x) / cell_), 0, w_ - 1);
            int y = std::clamp(static_cast<int>((q.y - p_.area.y) / cell_), 0, h_ - 1);
            return y * w_ + x;
        };
        const int n = w_ * h_;
        // The search's tables live with the grid: a plan of many legs fills them once.
        // A cell's entries count only when its stamp is this search's.
        if (stamp_.size() != size_t(n)) {
            stamp_.assign(size_t(n), 0);
            costs_.resize(size_t(n));
            froms_.resize(size_t(n));
        }
        ++search_;
        auto cost = [&](int k) -> float& {
            if (stamp_[size_t(k)] != search_) {
                stamp_[size_t(k)] = search_;
                costs_[size_t(k)] = std::numeric_limits<float>::max();
                froms_[size_t(k)] = -1;
            }
            return costs_[size_t(k)];
        };
        auto from_ = [&](int k) -> int& {
            cost(k);
            return froms_[size_t(k)];
        };
        struct Item {
            float f, g;
            int cell;
            bool operator>(const Item& o) const { return f > o.f; }
        };
        std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
        const int start = cellOf(from);
        cost(start) = 0;
        open.push({glm::length(goal - from), 0, start});
        const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
        while (!open.empty()) {
            const Item top = open.top();
            open.pop();
            const int c = top.cell, cx = c % w_, cy = c / w_;
            const Vec2 q = Centre(cx, cy);
            if (top.g > cost(c)) continue;  // a better way was found since
            const bool here = !blocked_[static_cast<size_t>(c)];
            if (here && glm::length(q - goal) < reach) {
                std::vector<Vec2> out;
                for (int k = c; k != -1 && k != start; k = from_(k)) out.push_back(Centre(k % w_, k / w_));
                std::reverse(out.begin(), out.end());
                return out;
            }
            for (int d = 0; d < 8; ++d) {
                const int nx = cx + dx[d], ny = cy + dy[d];
                if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
                // Leaving a blocked start (a valid point near invalid ones) is allowed.
                if (blocked_[Index(nx, ny)] && here) continue;
                const int k = ny * w_ + nx;
                const Vec2 nq = Centre(nx, ny);
                const float g = cost(c) + glm::length(nq - q);
                if (g < cost(k)) {
                    cost(k) = g;
                    from_(k) = c;
                    open.push({g + glm::length(goal - nq), g, k});
                }
            }
        }
        return {};
    }

private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x);
    }
    const StrokeProblem& p_;
    std::vector<Vec2> obstacles_;
    float clearance_;
    float cell_ = 0.02f;
    int w_ = 1, h_ = 1;
    std::vector<uint8_t> blocked_;
    std::unique_ptr<Buckets> near_;  // the obstacles by place, when there are many
    mutable std::vector<uint32_t> stamp_;
    mutable std::vector<float> costs_;
    mutable std::vector<int> froms_;
    mutable uint32_t search_ = 0;
};

// Every place an invalid point visits, thinned to a fraction of the margin apart.
std::vector<Vec2> Obstacles(const StrokeProblem& p) {
    std::vector<Vec2> out = p.invalidPoints;
    for (const auto& track : p.invalidTracks) {
        Vec2 last{std::numeric_limits<float>::max()};
        for (Vec2 q : track)
            if (glm::length(q - last) > p.margin * 0.25f) out.push_back(last = q);
    }
    return out;
}

bool HasTrack(const std::vector<std::vector<Vec2>>& tracks, size_t i) {
    return i < tracks.size() && !tracks[i].empty();
}

// Position along a Hilbert curve over a 2^16 grid: near on the curve is near in the plane.
uint64_t HilbertIndex(uint32_t x, uint32_t y) {
    constexpr uint32_t n = 1u << 16;
    uint64_t d = 0;
    for (uint32_t s = n / 2; s > 0; s /= 2) {
        const uint32_t rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
        d += uint64_t(s) * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = n - 1 - x;
                y = n - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

// 2-opt on the open path `order`: a pair of edges is swapped for a shorter one by reversing
// the stretch between them, for partners at most `window` places apart, until a pass
// improves nothing or `maxPasses` have run.
void TwoOpt(const std::vector<Vec2>& pts, std::vector<int>& order, int window, int maxPasses) {
    const int n = int(order.size());
    auto at = [&](int i) { return pts[size_t(order[size_t(i)])]; };
    for (int pass = 0; pass < maxPasses; ++pass) {
        bool improved = false;
        for (int i = 0; i + 2 < n; ++i)
            for (int j = i + 2; j < n && j - i <= window; ++j) {
                // Reverse order[i+1..j]: edge (i,i+1) and (j,j+1) become (i,j) and (i+1,j+1).
                float before = glm::length(at(i) - at(i + 1)), after = glm::length(at(i) - at(j));
                if (j + 1 < n) {
                    before += glm::length(at(j) - at(j + 1));
                    after += glm::length(at(i + 1) - at(j + 1));
                }
                if (after < before - 1e-5f) {
                    std::reverse(order.begin() + i + 1, order.begin() + j + 1);
                    improved = true;
                }
            }
        if (!improved) break;
    }
}

// Many points: the order of a Hilbert curve (a sort), then 2-opt within a short window, a
// few passes: n log n, where the plain order below is n squared.
std::vector<int> CurveOrder(const std::vector<Vec2>& pts) {
    const eng::Rect box = BoundsOf(pts, 0);
    const float sx = box.width > 0 ? 65535.0f / box.width : 0, sy = box.height > 0 ? 65535.0f / box.height : 0;
    std::vector<std::pair<uint64_t, int>> keyed(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto x = uint32_t(std::clamp((pts[i].x - box.x) * sx, 0.0f, 65535.0f));
        const auto y = uint32_t(std::clamp((pts[i].y - box.y) * sy, 0.0f, 65535.0f));
        keyed[i] = {HilbertIndex(x, y), int(i)};
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> order(pts.size());
    for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
    constexpr int kWindow = 12, kPasses = 4;
    TwoOpt(pts, order, kWindow, kPasses);
    return order;
}

// Visiting order: nearest first from the leftmost point, then 2-opt on the open path.
std::vector<int> VisitOrder(const std::vector<Vec2>& pts) {
    if (pts.size() > kPlainOrder) return CurveOrder(pts);
    const int n = static_cast<int>(pts.size());
    std::vector<int> order;
    std::vector<bool> used(static_cast<size_t>(n), false);
    int cur = 0;
    for (int i = 1; i < n; ++i)
        if (pts[static_cast<size_t>(i)].x < pts[static_cast<size_t>(cur)].x) cur = i;
    for (int k = 0; k < n; ++k) {
        order.push_back(cur);
        used[static_cast<size_t>(cur)] = true;
        int next = -1;
        float best = std::numeric_limits<float>::max();
        for (int i = 0; i < n; ++i) {
            if (used[static_cast<size_t>(i)]) continue;
            const float d = glm::length(pts[static_cast<size_t>(i)] - pts[static_cast<size_t>(cur)]);
            if (d < best) best = d, next = i;
        }
        cur = next;
    }
    TwoOpt(pts, order, n, std::numeric_limits<int>::max());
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

bool StrokeProblem::Moving() const {
    for (const auto& t : validTracks)
        if (!t.empty()) return true;
    for (const auto& t : invalidTracks)
        if (!t.empty()) return true;
    return false;
}

StrokeProblem StrokeProblem::FromRegistry(const PointDetectManager& registry, float radius, eng::Rect area) {
    StrokeProblem p;
    p.radius = radius;
    p.area = area;
    for (size_t gi = 0; gi < registry.pointGroups.size(); ++gi) {
        const PointGroup& g = registry.pointGroups[gi];
        const eng::Transform* t = g.transform.get();
        if (!t) continue;
        if (!g.valid && registry.invalidPointsDisabled) continue;
        const eng::Mat4 m = g.isStatic ? eng::Mat4(1) : t->localToWorldMatrix();
        const size_t n = std::min(g.points->size(), g.removedData.size());
        for (size_t i = 0; i < n; ++i) {
            if (g.valid && g.removedData[i]) continue;
            const eng::Vec4 w = m * eng::Vec4((*g.points)[i], 0, 1);
            (g.valid ? p.validPoints : p.invalidPoints).push_back({w.x, w.y});
            if (g.valid) p.validIds.emplace_back(static_cast<int>(gi), static_cast<int>(i));
        }
    }
    return p;
}

bool StrokeSatisfies(const std::vector<Vec2>& path, const StrokeProblem& problem) {
    if (path.empty()) return false;
    // Every place that counts, once: still valid points and the tracks of moving ones
    // (where any place of its track will do), then every place an invalid point goes.
    std::vector<Vec2> valid, invalid = problem.invalidPoints;
    std::vector<size_t> owner;  // the valid point a place belongs to
    for (size_t i = 0; i < problem.validPoints.size(); ++i) {
        if (!HasTrack(problem.validTracks, i)) {
            valid.push_back(problem.validPoints[i]);
            owner.push_back(i);
            continue;
        }
        for (Vec2 q : problem.validTracks[i]) {
            valid.push_back(q);
            owner.push_back(i);
        }
    }
    for (const auto& track : problem.invalidTracks) invalid.insert(invalid.end(), track.begin(), track.end());
    const std::vector<bool> reached = Within(path, valid, problem.radius);
    std::vector<bool> done(problem.validPoints.size(), false);
    for (size_t k = 0; k < valid.size(); ++k) done[owner[k]] = done[owner[k]] || reached[k];
    for (bool d : done)
        if (!d) return false;
    for (bool touched : Within(path, invalid, problem.radius))
        if (touched) return false;
    return true;
}

StrokePlan PlanStroke(const StrokeProblem& problem) {
    StrokePlan plan;
    const size_t points = problem.validPoints.size() + problem.invalidPoints.size();
    if (points > problem.maxPoints) {
        plan.reason = "the stage has " + std::to_string(points) + " points, more than the " +
                      std::to_string(problem.maxPoints) + " a plan takes";
        return plan;
    }
    const float reach = problem.radius - problem.margin;
    if (reach <= 0) {
        plan.reason = "brush radius too small for the eraser's lag";
        return plan;
    }
    const Grid grid(problem, Obstacles(problem), problem.radius + problem.margin);
    std::vector<Vec2> targets = problem.validPoints;
    if (targets.empty()) {
        // Any tap that touches nothing invalid will do: the free cell nearest the centre.
        const Vec2 c = problem.area.center();
        std::vector<Vec2> leg = grid.Free(c) ? std::vector<Vec2>{c} : grid.Search(c, c, 1e9f);
        if (leg.empty()) {
            plan.reason = "no free spot to tap";
            return plan;
        }
        plan.path = {leg.back()};
        plan.ok = true;
        return plan;
    }
    // A moving valid point is waited for at the roomiest spot of its track, where the
    // eraser can stir without coming near any place an invalid point goes.
    std::vector<bool> dwell(targets.size(), false);
    for (size_t i = 0; i < targets.size(); ++i) {
        if (!HasTrack(problem.validTracks, i)) continue;
        float best = -1;
        for (Vec2 q : problem.validTracks[i]) {
            const float room = grid.InArea(q) ? grid.Room(q) : -1;
            if (room > best) best = room, targets[i] = q;
        }
        if (!(best > grid.clearance() + kDwellStir)) {
            plan.reason = "a moving valid point never comes clear of the invalid points";
            return plan;
        }
        dwell[i] = true;
    }
    const std::vector<int> order = VisitOrder(targets);
    std::vector<Vec2> raw;
    auto dwellHere = [&](size_t i) {
        if (dwell[i]) plan.dwells.push_back({raw.size() - 1, i});
    };
    for (int idx : order) {
        const size_t i = static_cast<size_t>(idx);
        const Vec2 goal = targets[i];
        if (raw.empty()) {
            if (grid.Free(goal)) {
                raw.push_back(goal);
                dwellHere(i);
                continue;
            }
            // Start beside the point, on the side away from trouble.
            std::vector<Vec2> leg = grid.Search(goal, goal, reach);
            if (leg.empty()) {
                plan.reason = "a valid point lies too close to invalid ones";
                return plan;
            }
            raw.push_back(leg.back());
            continue;
        }
        const Vec2 from = raw.back();
        if (!dwell[i] && glm::length(goal - from) < reach) continue;
        if (grid.Clear(from, goal)) {
            raw.push_back(goal);
            dwellHere(i);
            continue;
        }
        // A dwell spot is free, so the search ends on it (within one cell).
        std::vector<Vec2> leg = grid.Search(from, goal, dwell[i] ? problem.margin : reach);
        if (leg.empty()) {
            plan.reason = "no way around the invalid points";
            return plan;
        }
        std::vector<Vec2> piece{from};
        piece.insert(piece.end(), leg.begin(), leg.end());
        if (dwell[i] && grid.Clear(piece.back(), goal)) piece.push_back(goal);
        piece = Shorten(piece, grid);
        raw.insert(raw.end(), piece.begin() + 1, piece.end());
        dwellHere(i);
    }
    plan.path = raw;
    if (!StrokeSatisfies(plan.path, problem)) {
        plan.reason = "planned path does not hold the rule";
        plan.dwells.clear();
        return plan;
    }
    plan.ok = true;
    return plan;
}

int LoopPeriod(const std::vector<std::vector<Vec2>>& frames, float tolerance) {
    LoopFinder finder(tolerance);
    int period = 0;
    for (const auto& f : frames) period = finder.Add(f);
    return period;
}

int LoopFinder::Add(std::vector<Vec2> frame) {
    frames_.push_back(std::move(frame));
    const size_t n = frames_.size(), i = n - 1;
    const auto& now = frames_[i];
    auto differ = [&](const std::vector<Vec2>& a, const std::vector<Vec2>& b, float tol) {
        if (a.size() != b.size()) return true;
        for (size_t k = 0; k < a.size(); ++k)
            if (glm::length(a[k] - b[k]) > tol) return true;
        return false;
    };
    if (i > 0 && differ(now, frames_[i - 1], 1e-5f)) {
        moved_ = true;
        lastChange_ = static_cast<int>(i);
    }
    // lastBreak_[t]: the last sample that differed from the one t before (a candidate
    // period t holds once its last t samples repeat the t before them).
    lastBreak_.resize(n + 1);
    lastBreak_[n] = static_cast<int>(n) - 1;
    for (size_t t = 1; t <= i; ++t)
        if (differ(now, frames_[i - t], tolerance_)) lastBreak_[t] = static_cast<int>(i);
    // A slow stretch of a motion repeats itself over a few frames: a loop must hold over
    // at least kLoopCheck samples, and something must go somewhere within it.
    constexpr size_t kLoopCheck = 30;
    period_ = 0;
    for (size_t t = 2; t + std::max(t, kLoopCheck) <= n; ++t) {
        const size_t span = std::max(t, kLoopCheck);
        if (!(lastBreak_[t] < static_cast<int>(n - span)) || lastChange_ < static_cast<int>(n - t)) continue;
        const auto& first = frames_[n - t];
        bool goes = false;
        for (size_t f = n - t; f < n && !goes; ++f) goes = differ(frames_[f], first, 2 * tolerance_);
        if (!goes) continue;
        period_ = static_cast<int>(t);
        break;
    }
    return period_;
}

std::vector<std::vector<Vec2>> LoopFinder::Tracks() const {
    std::vector<std::vector<Vec2>> out;
    if (frames_.empty()) return out;
    const size_t n = frames_.size(), span = period_ > 0 ? static_cast<size_t>(period_) : n;
    out.resize(frames_.back().size());
    for (size_t f = n - span; f < n; ++f)
        for (size_t k = 0; k < out.size() && k < frames_[f].size(); ++k) out[k].push_back(frames_[f][k]);
    return out;
}

}  // namespace scr
