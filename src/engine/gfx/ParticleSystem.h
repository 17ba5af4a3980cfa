// ParticleSystem: bursts of small coloured quads with velocity, gravity, spin and a
// lifetime (the win confetti).
//
//     auto* ps = go->AddComponent<eng::ParticleSystem>();
//     ps->burstCount = 120;  ps->colors = {...};
//     ps->Play();                                          // this system and its children
//     ps->Stop(true, eng::ParticleSystemStopBehavior::StopEmittingAndClear);
// A play emits burstCount particles at once, then emissionRate per second for `duration`
// seconds (looping repeats the burst each cycle). Velocity starts in a cone around
// `direction` (degrees from +x, spread `coneAngle`) with a speed in startSpeed; gravity
// pulls by gravityModifier * 9.81 world units/s^2; drag slows them. Confetti flutters:
// each quad's width swings with its flip speed. Particles live in world space (they do
// not follow the object after emission) and fade out over their last fadeOut seconds.
// Simulated in Update with game time; drawn by the frame renderer after the renderers.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture.h"

namespace eng {

enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };

struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    Vec2 size{0.1f, 0.1f};
    Rgba color{1};
    float rotation = 0;         // degrees
    float angularVelocity = 0;  // degrees per second
    float flipPhase = 0, flipSpeed = 0;
    float age = 0, lifetime = 1;
};

class ParticleSystem : public Component {
public:
    // Designer fields.
    bool playOnAwake = false;
    bool looping = false;
    float duration = 1;
    int burstCount = 100;
    float emissionRate = 0;
    int maxParticles = 1000;
    // Templates may ask for at most this many live particles (and as many in one burst).
    static constexpr int kMaxParticles = 100000;
    Vec2 startLifetime{2, 3};  // min, max seconds
    Vec2 startSpeed{4, 8};
    Vec2 startSize{0.08f, 0.16f};
    float aspectRatio = 0.6f;  // height / width of a confetti piece
    Vec2 startRotation{0, 360};
    Vec2 angularVelocity{-360, 360};
    Vec2 flipSpeed{2, 8};  // radians per second
    float direction = 90;
    float coneAngle = 60;
    Vec2 shapeExtents{0, 0};  // emission box half sizes around the object
    float gravityModifier = 0.6f;
    float drag = 0.5f;
    float fadeOut = 0.5f;
    std::vector<Rgba> colors;            // random pick per particle; empty = white
    std::shared_ptr<Texture2D> texture;  // null: plain quads
    int sortingOrder = 0;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Emits n particles now.
    void Emit(int n);
    // Advances the simulation (Update calls it with Time::deltaTime).
    void Simulate(float dt);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    // Playing or still showing particles.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    // Frame renderer internals: the quads of the live particles, world space.
    const Mesh& BuildMesh();
    static const std::vector<ParticleSystem*>& All();

    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& f) override;

private:
    std::vector<ParticleSystem*> Family(bool withChildren);
    std::vector<Particle> particles_;
    Mesh mesh_;
    // What mesh_ was built from: unchanged particles keep the mesh and its version, so
    // a paused or idle frame sees no change.
    std::vector<Particle> built_;
    float builtFadeOut_ = -1;
    bool builtOnce_ = false;
    bool playing_ = false, emitting_ = false;
    float playTime_ = 0, emitDebt_ = 0;
};

}  // namespace eng
