/*
 * Evaluates a colour gradient from two independent key lists. SetKeys clamps and sorts the keys,
 * which Sample relies on; Evaluate runs Sample once for the colour and once for the alpha, then
 * joins the results.
 */
#include "engine/render/Gradient.h"

#include <algorithm>

namespace engine {

namespace {
// The value of keys (sorted by time) at t, through get(key).
template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    // t now lies strictly between the first and last times, so the search ends inside the list
    // with keys[i - 1].time < t <= keys[i].time.
    size_t i = 1;
    while (keys[i].time < t) ++i;
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    if (mode == GradientMode::Fixed) return get(b);
    float span = b.time - a.time;
    // Keys at 0.2 and 0.6 with t = 0.3 give f = 0.1 / 0.4 = 0.25.
    float f = span > 0.f ? (t - a.time) / span : 1.f;
    return get(a) + (get(b) - get(a)) * f;
}
}  // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    for (auto& k : colorKeys) k.time = std::clamp(k.time, 0.f, 1.f);
    for (auto& k : alphaKeys) k.time = std::clamp(k.time, 0.f, 1.f);
    // A stable sort keeps keys of equal time in the order given, which makes a hard step between
    // them predictable.
    std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float t) const {
    t = std::clamp(t, 0.f, 1.f);
    Color c = Sample(colorKeys_, t, mode, Color::white(), [](const GradientColorKey& k) {
        Color rgb = k.color;
        // A colour key's own alpha is dropped; alpha comes from the alpha keys alone.
        rgb.a = 0.f;
        return rgb;
    });
    c.a = Sample(alphaKeys_, t, mode, 1.f, [](const GradientAlphaKey& k) { return k.alpha; });
    return c;
}

}  // namespace engine
