/*
 * Combines the live, enabled canvas groups on an object and its ancestors, from the object
 * upwards: alphas multiply, and a flag holds only if each group reached has it set.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

namespace {

template <class F>
void ForEachGroup(const GameObject& go, F&& f) {
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
        bool stop = false;
        for (auto& c : t->gameObject().components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c.get());
            if (!g || !g->alive() || !g->enabled()) continue;
            if (!f(*g)) return;
            // The other groups on this same object still count; only the ancestors are cut off.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& go) {
    float a = 1.f;
    ForEachGroup(go, [&](const CanvasGroup& g) {
        // Alpha is clamped to 0 to 1, with NaN taken as 0; two groups of 0.5 give 0.25.
        a *= g.alpha > 0.f ? std::min(g.alpha, 1.f) : 0.f;
        return true;
    });
    return a;
}

bool CanvasGroup::EffectiveInteractable(const GameObject& go) {
    bool on = true;
    // The assigned value is also the return value, so the first false ends the walk and stays the
    // result.
    ForEachGroup(go, [&](const CanvasGroup& g) { return on = g.interactable; });
    return on;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject& go) {
    bool on = true;
    ForEachGroup(go, [&](const CanvasGroup& g) { return on = g.blocksRaycasts; });
    return on;
}

}  // namespace engine
