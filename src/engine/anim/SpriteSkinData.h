// SpriteSkinData: which bones move a sprite's vertices and how much, loaded from our own
// JSON format (content/anim/*.skin.json), and the skinning arithmetic itself.
//
//   { "bones": [ "Bones/Base", "Bones/Base/Mid", "Bones/Base/Mid/Tip" ],
//     "grid": [2, 4],
//     "weights": [ [[0, 1]], [[0, 0.5], [1, 0.5]], ... ] }
//
// - "bones" are transform paths below the object that carries the skin (Transform::Find);
//   their placement when the skin wakes is the bind pose.
// - "grid" [columns, rows] (optional) replaces the sprite's quad by a grid of
//   (columns + 1) x (rows + 1) vertices, row by row from the bottom-left, so that a plain
//   picture can bend. Without it the sprite's own geometry is skinned.
// - "weights": one entry per sprite vertex, in the sprite's vertex order, each a list of
//   up to four [bone index, weight]; weights are normalised to add up to 1.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Types.h"

namespace eng {

struct BoneWeights {
    std::array<int, 4> bone{};
    std::array<float, 4> weight{};
    int count = 0;
};

struct SpriteSkinData {
    std::string path;
    std::vector<std::string> bones;
    Vec2i grid{0, 0};  // 0 = use the sprite's own geometry
    std::vector<BoneWeights> weights;

    // One error line naming the file and the faulty entry, and null, on any problem
    // (into `err` instead of the log when given).
    static std::shared_ptr<const SpriteSkinData> Load(const std::string& path, std::string* err = nullptr);
    static std::shared_ptr<const SpriteSkinData> Parse(const std::string& text, const std::string& path,
                                                       std::string* err = nullptr);
};

// Linear blend skinning. skin[i] maps bind-pose positions to current positions for bone i
// (current bone-to-local * inverse bind bone-to-local). Positions and tangents are written
// for the first min(bind.size(), weights.size()) vertices; vertices without weights (or
// naming a missing bone) keep their bind position. Tangents start as +x (w = 1).
void SkinVertices(const std::vector<Vec3>& bind, const std::vector<BoneWeights>& weights, const std::vector<Mat4>& skin,
                  std::vector<Vec3>& outPositions, std::vector<Vec4>& outTangents);

}  // namespace eng
