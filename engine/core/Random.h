#pragma once
// The one seedable random source. Three draws, as the game uses them:
//   Value()            uniform in [0, 1], both ends possible
//   Range(float a, b)  uniform in [a, b], both ends possible
//   Range(int a, b)    whole number in [a, b)  (a when b <= a)
// Tests can script the raw uniform values the next draws take.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace engine {

class Random {
public:
    static void InitState(uint64_t seed);
    static float Value();
    static float Range(float a, float b);
    static int Range(int a, int b);

    // The next draws use these raw values u in [0, 1] in order: Value() returns u,
    // Range(a, b) float returns a + u (b - a), Range(a, b) int returns
    // a + floor(u (b - a)) kept below b. After the script, the seeded source resumes.
    static void Script(const std::vector<double>& values);
    static void ClearScript();
    static size_t ScriptLeft();

private:
    static double NextUnit();
};

}  // namespace engine
