#pragma once
// A colour over [0, 1]: colour keys and alpha keys, each with a time.
// Evaluate blends linearly between the two keys around t (Blend mode) or takes
// the next key at or after t (Fixed mode); before the first key and after the
// last it holds that key. With no colour keys the colour is white, with no
// alpha keys the alpha is 1.
#include <vector>

#include "engine/render/Color.h"

namespace engine {

struct GradientColorKey {
    Color color;
    float time = 0.f;
};

struct GradientAlphaKey {
    float alpha = 1.f;
    float time = 0.f;
};

enum class GradientMode { Blend, Fixed };

class Gradient {
public:
    Gradient() = default;
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
        SetKeys(std::move(colorKeys), std::move(alphaKeys));
    }

    // Keys are sorted by time; times are clamped to [0, 1].
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

    GradientMode mode = GradientMode::Blend;

    Color Evaluate(float t) const;

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace engine
