/*
 * Draws from one generator shared by the whole program, with a queue of scripted values in front
 * of it. NextUnit empties the queue first and then turns to the generator. Each Value or Range
 * call takes exactly one number from it, so a script lines up with the draws in order.
 */
#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace engine {
namespace {
std::mt19937& Gen() {
    static std::mt19937 gen(12345u);
    return gen;
}
std::deque<double>& Scripted() {
    static std::deque<double> q;
    return q;
}
}  // namespace

void Random::InitState(uint64_t seed) {
    Gen().seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
}

double Random::NextUnit() {
    auto& q = Scripted();
    if (!q.empty()) {
        double v = std::clamp(q.front(), 0.0, 1.0);
        q.pop_front();
        return v;
    }
    // 32 random bits over 2^32 - 1: both 0 and 1 are reachable.
    return static_cast<double>(Gen()()) / 4294967295.0;
}

float Random::Value() { return static_cast<float>(NextUnit()); }

float Random::Range(float a, float b) {
    double u = NextUnit();
    return static_cast<float>(a + u * (static_cast<double>(b) - a));
}

int Random::Range(int a, int b) {
    // Draws even for an empty range, so the draws that follow do not shift.
    if (b <= a) {
        NextUnit();
        return a;
    }
    double u = NextUnit();
    long long span = static_cast<long long>(b) - a;
    long long k = static_cast<long long>(std::floor(u * static_cast<double>(span)));
    // With a=2, b=5 and u=1, k is 3 and is cut to 2, giving 4.
    if (k >= span) k = span - 1;
    return static_cast<int>(a + k);
}

void Random::Script(const std::vector<double>& values) {
    auto& q = Scripted();
    q.insert(q.end(), values.begin(), values.end());
}

void Random::ClearScript() { Scripted().clear(); }

size_t Random::ScriptLeft() { return Scripted().size(); }

}  // namespace engine
