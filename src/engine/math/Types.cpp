/*
 * Converts between Euler degrees and quaternions, builds and applies transforms, and does box and
 * angle arithmetic. EulerFromQuat undoes the Y * X * Z product of QuatFromEuler, so the axis order
 * of the two must change together. The functions share no state.
 */
#include "engine/math/Types.h"

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

Quat QuatFromEuler(const Vec3& d) {
    const Vec3 r = d * kDeg2Rad;
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 EulerFromQuat(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    // Inverse of y * x * z: decompose the rotation matrix.
    const glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]
    const float sx = -m[2][1];
    float x, y, z;
    if (std::abs(sx) < 0.9999f) {
        x = std::asin(std::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x at 90 degrees, Y and Z turn about the same axis, so Y takes the whole turn: (90,
        // 50, 20) comes back as (90, 30, 0).
        x = sx > 0 ? kPi / 2 : -kPi / 2;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        // A tiny negative angle such as -0.0001 has just become 359.9999; it reads as 0.
        if (deg >= 359.9995f) deg = 0;
        return deg;
    };
    return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the columns equals rotation * scale, so scale acts first.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t, 1.0f);
    return m;
}

Vec3 MultiplyPoint(const Mat4& m, const Vec3& p) {
    const Vec4 r = m * Vec4(p, 1.0f);
    return Vec3(r) / (r.w != 0.0f ? r.w : 1.0f);
}

Vec3 MultiplyVector(const Mat4& m, const Vec3& v) { return Vec3(m * Vec4(v, 0.0f)); }

void Bounds::Encapsulate(const Vec3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }

// Points on any face count as inside, unlike Rect::Contains.
bool Bounds::Contains(const Vec3& p) const {
    const Vec3 a = min(), b = max();
    return p.x >= a.x && p.y >= a.y && p.z >= a.z && p.x <= b.x && p.y <= b.y && p.z <= b.z;
}

float DeltaAngle(float from, float to) {
    float d = Repeat(to - from, 360.0f);
    // From 10 to 350, 340 becomes -20.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

}  // namespace eng
