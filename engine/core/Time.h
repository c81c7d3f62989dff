#pragma once
// Frame time of the current World. deltaTime is scaled (and equals
// fixedDeltaTime inside FixedUpdate); time is scaled seconds since start.
namespace engine {

struct TimeState {
    float deltaTime = 0.f;
    float unscaledDeltaTime = 0.f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    float timeScale = 1.f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.3333333f;
    long long frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0.0;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float timeScale();
    static void SetTimeScale(float s);
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float s);
    static float maximumDeltaTime();
    static long long frameCount();
};

}  // namespace engine
