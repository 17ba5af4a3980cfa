/*
 * Reads sprite skin files and blends vertices by bone weights. Load fetches the text and Parse
 * turns it into data through ReadSkin, whose errors arrive as exceptions and leave as a null
 * result with a message. Bones are read before weights, because each weight refers to a bone by
 * its index in that list. SkinVertices is separate from the reading: it takes bind positions,
 * weights and one matrix per bone, and keeps no state between calls.
 */
#include "engine/anim/SpriteSkinData.h"

#include <fstream>
#include <sstream>

#include "engine/anim/JsonReader.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace eng {

using namespace json_reader;

namespace {

// Fills `d` in dependency order: bone paths, optional grid, then one weight list per vertex.
void ReadSkin(SpriteSkinData& d, const Json& root) {
    Object(root, "");
    const Json& bones = Array(Required(root, "bones", ""), "bones");
    if (bones.empty()) Fail("bones", "a skin needs at least one bone");
    for (size_t i = 0; i < bones.size(); ++i) d.bones.push_back(String(bones[i], Sub("bones", i)));
    if (auto g = root.find("grid"); g != root.end()) {
        const Vec2 grid = Pair(*g, "grid");
        // The limit of 64 gives at most 65 x 65 = 4225 vertices, which fits the 16-bit triangle
        // indices SpriteSkin builds for a grid.
        if (grid.x < 1 || grid.y < 1 || grid.x > 64 || grid.y > 64 || grid.x != std::floor(grid.x) ||
            grid.y != std::floor(grid.y))
            Fail("grid", "expected two whole numbers from 1 to 64");
        d.grid = Vec2i(grid);
    }
    const Json& weights = Array(Required(root, "weights", ""), "weights");
    for (size_t v = 0; v < weights.size(); ++v) {
        const std::string at = Sub("weights", v);
        const Json& list = Array(weights[v], at);
        if (list.empty() || list.size() > 4) Fail(at, "expected one to four [bone, weight]");
        BoneWeights bw;
        float total = 0;
        for (size_t k = 0; k < list.size(); ++k) {
            const std::string kt = Sub(at, k);
            const Json& e = list[k];
            if (!e.is_array() || e.size() != 2 || !e[0].is_number_integer()) Fail(kt, "expected [bone index, weight]");
            const int bone = e[0].get<int>();
            if (bone < 0 || bone >= static_cast<int>(d.bones.size())) Fail(Sub(kt, 0), "bone index out of range");
            const float w = Number(e[1], Sub(kt, 1));
            if (w < 0) Fail(Sub(kt, 1), "weights cannot be negative");
            bw.bone[k] = bone;
            bw.weight[k] = w;
            total += w;
        }
        if (total <= 0) Fail(at, "weights add up to zero");
        bw.count = static_cast<int>(list.size());
        // Weights are stored as shares of their sum: 3 and 1 become 0.75 and 0.25. The zero check
        // above protects this division.
        for (int k = 0; k < bw.count; ++k) bw.weight[static_cast<size_t>(k)] /= total;
        d.weights.push_back(bw);
    }
    if (d.grid.x > 0) {
        // A grid of 4 by 2 cells has 5 x 3 = 15 vertices. Without a grid the count depends on the
        // sprite, so SpriteSkin::Initialize compares it instead.
        const size_t expected = static_cast<size_t>((d.grid.x + 1) * (d.grid.y + 1));
        if (d.weights.size() != expected)
            Fail("weights", "the grid has " + std::to_string(expected) + " vertices but " +
                                std::to_string(d.weights.size()) + " weights are given");
    }
}

}  // namespace

std::shared_ptr<const SpriteSkinData> SpriteSkinData::Parse(const std::string& text, const std::string& path,
                                                            std::string* err) {
    auto d = std::make_shared<SpriteSkinData>();
    d->path = path;
    Json root;
    if (std::string why; !ParseJson(text, root, why)) {
        Report(err, Log::Concat("sprite skin ", path, ": not valid JSON: ", why));
        return nullptr;
    }
    try {
        ReadSkin(*d, root);
    } catch (const std::exception& e) {
        Report(err, Log::Concat("sprite skin ", path, ": ", e.what()));
        return nullptr;
    }
    return d;
}

std::shared_ptr<const SpriteSkinData> SpriteSkinData::Load(const std::string& path, std::string* err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Report(err, Log::Concat("sprite skin ", path, ": cannot read the file"));
        return nullptr;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return Parse(s.str(), path, err);
}

void SkinVertices(const std::vector<Vec3>& bind, const std::vector<BoneWeights>& weights, const std::vector<Mat4>& skin,
                  std::vector<Vec3>& outPositions, std::vector<Vec4>& outTangents) {
    // Vertices beyond the shorter list keep the bind position and default tangent set below.
    const size_t n = std::min(bind.size(), weights.size());
    outPositions.resize(bind.size());
    outTangents.resize(bind.size());
    for (size_t i = 0; i < bind.size(); ++i) {
        outPositions[i] = bind[i];
        outTangents[i] = Vec4(1, 0, 0, 1);
    }
    for (size_t i = 0; i < n; ++i) {
        const BoneWeights& w = weights[i];
        Vec4 p(0), t(0);
        float used = 0;
        for (int k = 0; k < w.count; ++k) {
            const int b = w.bone[static_cast<size_t>(k)];
            // An influence without a matrix is skipped and left out of `used`.
            if (b < 0 || b >= static_cast<int>(skin.size())) continue;
            const float wk = w.weight[static_cast<size_t>(k)];
            const Mat4& m = skin[static_cast<size_t>(b)];
            p += (m * Vec4(bind[i], 1)) * wk;
            // The zero w keeps the bone's translation out of the direction.
            t += (m * Vec4(1, 0, 0, 0)) * wk;
            used += wk;
        }
        if (used <= 0) continue;
        // Dividing by the weight actually used makes up for skipped bones: if only a share of 0.75
        // counted, p / 0.75 is again a full average instead of being pulled towards the origin.
        outPositions[i] = Vec3(p) / used;
        const Vec3 dir = Vec3(t);
        const float len = glm::length(dir);
        // Opposite directions can cancel out, leaving no length to divide by, so the default
        // tangent is used.
        outTangents[i] = len > 1e-8f ? Vec4(dir / len, 1) : Vec4(1, 0, 0, 1);
    }
}

}  // namespace eng
