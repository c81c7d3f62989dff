#pragma once
// Fades and locks a UI subtree. The effective values of an object multiply
// (alpha) or AND (interactable, blocksRaycasts) the enabled groups on it and
// its parents, stopping after a group with ignoreParentGroups.
#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static float EffectiveAlpha(const GameObject& go);
    static bool EffectiveInteractable(const GameObject& go);
    static bool EffectiveBlocksRaycasts(const GameObject& go);
};

}  // namespace engine
