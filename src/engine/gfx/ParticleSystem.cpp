/*
 * Spawns, moves and retires particles on the CPU, then turns the live ones into one quad mesh.
 * Starting and stopping act on a family of systems, while emission, simulation and mesh building
 * work on a single system's particle list. Each simulation step emits first, then integrates and
 * drops the expired, so a new particle already moves in the step that made it. Building the mesh
 * reads that list without changing it and reuses the last mesh while the particles and the fade
 * setting stay the same.
 */
#include "engine/gfx/ParticleSystem.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace eng {

namespace {
std::vector<ParticleSystem*>& Registry() {
    static std::vector<ParticleSystem*> list;
    return list;
}
// A range whose minimum is not below its maximum yields the minimum and draws no random number:
// (3, 2) gives 3.
float RangeOf(Vec2 r) { return r.x < r.y ? Random::Range(r.x, r.y) : r.x; }
constexpr float kGravity = 9.81f;
}  // namespace

const std::vector<ParticleSystem*>& ParticleSystem::All() { return Registry(); }

void ParticleSystem::OnEnable() { Registry().push_back(this); }
void ParticleSystem::OnDisable() {
    auto& l = Registry();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void ParticleSystem::Awake() {
    // Starts this system alone, since playOnAwake is a setting of each system.
    if (playOnAwake) Play(false);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime); }

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
    if (!withChildren || !gameObject()) return {this};
    return gameObject()->GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren)) {
        // A system still emitting is left alone, so a repeated Play neither restarts its clock nor
        // adds a burst. One that has stopped restarts even while old particles remain, and those
        // count towards maxParticles.
        if (ps->emitting_) continue;
        ps->playing_ = ps->emitting_ = true;
        ps->playTime_ = 0;
        ps->emitDebt_ = 0;
        ps->Emit(ps->burstCount);
    }
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    for (ParticleSystem* ps : Family(withChildren)) {
        ps->emitting_ = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps->particles_.clear();
        // With particles left, playing_ stays true until Simulate retires the last one.
        ps->playing_ = !ps->particles_.empty();
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren)) {
        ps->particles_.clear();
        if (!ps->emitting_) ps->playing_ = false;
    }
}

void ParticleSystem::Emit(int n) {
    const Vec3 origin = gameObject() ? transform().position() : Vec3(0);
    // Particles beyond maxParticles are dropped, not queued; a zero or negative n adds none.
    for (int i = 0; i < n && int(particles_.size()) < maxParticles; ++i) {
        Particle p;
        p.position = origin + Vec3(Random::Range(-shapeExtents.x, shapeExtents.x),
                                   Random::Range(-shapeExtents.y, shapeExtents.y), 0);
        const float angle = (direction + Random::Range(-coneAngle * 0.5f, coneAngle * 0.5f)) * kDeg2Rad;
        p.velocity = Vec3(std::cos(angle), std::sin(angle), 0) * RangeOf(startSpeed);
        const float w = RangeOf(startSize);
        p.size = {w, w * aspectRatio};
        p.color = colors.empty() ? Rgba(1) : colors[size_t(Random::Range(0, int(colors.size())))];
        p.rotation = RangeOf(startRotation);
        p.angularVelocity = RangeOf(angularVelocity);
        p.flipSpeed = RangeOf(flipSpeed);
        p.flipPhase = Random::Range(0.0f, 2 * kPi);
        // The floor keeps every lifetime positive, even for a zero or negative range.
        p.lifetime = std::max(0.01f, RangeOf(startLifetime));
        particles_.push_back(p);
    }
    // A manual Emit marks a stopped system as playing but leaves emitting_ off, so no further
    // emission follows.
    if (!particles_.empty()) playing_ = true;
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    if (emitting_) {
        playTime_ += dt;
        if (emissionRate > 0) {
            // The fraction carries over between steps: at 10 per second and dt 0.25 the debt is
            // 2.5, so 2 are emitted and 0.5 stays; the next step reaches 3 and emits 3.
            emitDebt_ += emissionRate * dt;
            const int n = int(emitDebt_);
            emitDebt_ -= float(n);
            Emit(n);
        }
        if (playTime_ >= duration) {
            if (looping) {
                // Keeps the overshoot so cycles don't drift: 1.2 s with duration 1 continues at
                // 0.2. The minimum divisor avoids the NaN that fmod gives for zero. A step
                // spanning several cycles emits one burst.
                playTime_ = std::fmod(playTime_, std::max(1e-3f, duration));
                Emit(burstCount);
            } else {
                emitting_ = false;
            }
        }
    }
    const Vec3 g(0, -kGravity * gravityModifier, 0);
    // Clamped at zero so a long step with strong drag stops a particle instead of reversing it;
    // drag 0.5 with dt 0.1 keeps 0.95 of the velocity.
    const float damp = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + g * dt) * damp;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        p.flipPhase += p.flipSpeed * dt;
    }
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
        particles_.end());
    playing_ = emitting_ || !particles_.empty();
}

const Mesh& ParticleSystem::BuildMesh() {
    static_assert(std::is_trivially_copyable_v<Particle>);
    // Compares bytes, which needs the trivially copyable type asserted above. fadeOut is compared
    // too because it alters vertex alpha without touching any particle. The empty test keeps
    // memcmp away from possibly null data pointers.
    if (builtOnce_ && builtFadeOut_ == fadeOut && built_.size() == particles_.size() &&
        (particles_.empty() ||
         std::memcmp(built_.data(), particles_.data(), particles_.size() * sizeof(Particle)) == 0))
        return mesh_;
    builtOnce_ = true;
    builtFadeOut_ = fadeOut;
    built_ = particles_;
    auto& v = mesh_.MutableVertices();
    auto& uv = mesh_.MutableUV();
    auto& col = mesh_.MutableColors();
    auto& tri = mesh_.MutableTriangles();
    v.clear();
    uv.clear();
    col.clear();
    tri.clear();
    for (const Particle& p : particles_) {
        // The cosine swings the half width through zero to negative, which mirrors the quad: at
        // phase pi it has full width again with left and right swapped.
        const float hw = p.size.x * 0.5f * std::cos(p.flipPhase), hh = p.size.y * 0.5f;
        const float a = p.rotation * kDeg2Rad, c = std::cos(a), s = std::sin(a);
        Rgba color = p.color;
        const float left = p.lifetime - p.age;
        // Alpha falls linearly over the last fadeOut seconds: with fadeOut 0.5 and 0.2 s left it
        // is scaled by 0.4.
        if (fadeOut > 0 && left < fadeOut) color.a *= std::max(0.0f, left / fadeOut);
        const int b = int(v.size());
        for (Vec2 k : {Vec2(-1, -1), Vec2(-1, 1), Vec2(1, -1), Vec2(1, 1)}) {
            const float x = k.x * hw, y = k.y * hh;
            v.push_back(p.position + Vec3(x * c - y * s, x * s + y * c, 0));
            uv.push_back({(k.x + 1) * 0.5f, (k.y + 1) * 0.5f});
            col.push_back(color);
        }
        // Corners run bottom left, top left, bottom right, top right before rotation; the two
        // triangles share the edge between corners 1 and 2.
        for (int k : {0, 1, 2, 2, 1, 3}) tri.push_back(b + k);
    }
    // The vectors were refilled directly, so without this the mesh would keep its old version and
    // look unchanged.
    mesh_.Touch();
    mesh_.RecalculateBounds();
    return mesh_;
}

void ParticleSystem::Reflect(FieldVisitor& f) {
    f.Field("playOnAwake", playOnAwake);
    f.Field("looping", looping);
    f.Field("duration", duration);
    f.Field("burstCount", burstCount);
    f.Field("emissionRate", emissionRate);
    f.Field("maxParticles", maxParticles);
    // Runs after both Field calls so that it checks the values they leave behind. Counts assigned
    // directly in code don't pass through this check.
    for (auto [name, value] : {std::pair<const char*, int>{"burstCount", burstCount}, {"maxParticles", maxParticles}})
        if (value < 0 || value > kMaxParticles)
            f.Reject(name,
                     "expected 0 to " + std::to_string(kMaxParticles) + " particles, got " + std::to_string(value));
    f.Field("startLifetime", startLifetime);
    f.Field("startSpeed", startSpeed);
    f.Field("startSize", startSize);
    f.Field("aspectRatio", aspectRatio);
    f.Field("startRotation", startRotation);
    f.Field("angularVelocity", angularVelocity);
    f.Field("flipSpeed", flipSpeed);
    f.Field("direction", direction);
    f.Field("coneAngle", coneAngle);
    f.Field("shapeExtents", shapeExtents);
    f.Field("gravityModifier", gravityModifier);
    f.Field("drag", drag);
    f.Field("fadeOut", fadeOut);
    f.Field("colors", colors);
    f.Field("texture", texture);
    f.Field("sortingOrder", sortingOrder);
}

}  // namespace eng
