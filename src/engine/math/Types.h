// Value types shared by the engine and the game.
//
// Vec2, Vec2i, Vec3, Rgba and Mat4 are glm types: plain 32-bit floats (ints for Vec2i)
// with the usual operators. Matrices are column-major and multiply with the left operand
// applied last, so a full transform reads projection * view * model.
// Rgba keeps its channels in 0..1 and names them r, g, b, a.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

using Vec2 = glm::vec2;
using Vec2i = glm::ivec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Rgba = glm::vec4;
using Mat4 = glm::mat4;
using Quat = glm::quat;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline Rgba ColorRGBA(float r, float g, float b, float a = 1.0f) { return Rgba(r, g, b, a); }
inline Rgba White() { return Rgba(1, 1, 1, 1); }
inline Rgba Clear() { return Rgba(0, 0, 0, 0); }

// 8-bit colour for pixel storage.
struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

inline uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
inline Rgba8 ToRgba8(const Rgba& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
inline Rgba ToRgba(Rgba8 c) { return Rgba(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

// Euler angles in degrees, applied Z, then X, then Y (the usual order of 3D editors),
// which for 2D work means z is the on-screen rotation.
Quat QuatFromEuler(const Vec3& degrees);
Vec3 EulerFromQuat(const Quat& q);

// Translation * rotation * scale.
Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s);

Vec3 MultiplyPoint(const Mat4& m, const Vec3& p);
Vec3 MultiplyVector(const Mat4& m, const Vec3& v);

// Axis-aligned rectangle: position of the lower-left corner and size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

// Axis-aligned box by centre and extents (half sizes).
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    static Bounds FromMinMax(const Vec3& mn, const Vec3& mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
    void Encapsulate(const Vec3& p);
    bool Contains(const Vec3& p) const;
};

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float from, float to);

}  // namespace eng
