// Game clocks. All are driven by Engine::Step(dt), so tests run seconds in microseconds.
//   time, deltaTime            game time: real time scaled by timeScale
//   unscaledTime, unscaledDeltaTime, realtimeSinceStartup   real time, never scaled
#pragma once

namespace eng {

struct Time {
    static inline double time = 0;
    static inline float deltaTime = 0;
    static inline double unscaledTime = 0;
    static inline float unscaledDeltaTime = 0;
    static inline double realtimeSinceStartup = 0;
    static inline float timeScale = 1;
    static inline long frameCount = 0;

    static void Reset() {
        time = unscaledTime = realtimeSinceStartup = 0;
        deltaTime = unscaledDeltaTime = 0;
        timeScale = 1;
        frameCount = 0;
    }
};

}  // namespace eng
