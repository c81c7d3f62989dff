/*
 * Ties a group's registration with UISystem to its enabled time, and gives derived groups a shared
 * child filter and placement. Counting and visiting use the same filter, so indices run without
 * gaps.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

bool IsLayoutChild(const GameObject& child) {
    return child.activeSelf() && !child.destroyPending() && child.GetComponent<RectTransform>() != nullptr;
}

int LayoutGroup::LayoutChildCount() const {
    int n = 0;
    ForEachLayoutChild([&](const GameObject&, int) { ++n; });
    return n;
}

void LayoutGroup::Rebuild() {
    if (isActiveAndEnabled()) Arrange();
}

void LayoutGroup::Place(RectTransform& rt, float x, float y, const Vec2& size) {
    rt.anchorMin = Vec2(0.f, 1.f);
    rt.anchorMax = Vec2(0.f, 1.f);
    rt.sizeDelta = size;
    // Converts a top-left corner to a pivot position, with y negated because anchored positions
    // grow upwards: a 100 x 40 child at (10, 20) with a centred pivot gets (60, -40).
    rt.anchoredPosition = Vec2(x + size.x * rt.pivot.x, -y - size.y * (1.f - rt.pivot.y));
}

void LayoutGroup::OnEnable() { World::current().GetSystem<UISystem>().RegisterLayout(*this); }

void LayoutGroup::OnDisable() {
    // Does nothing if the world has no UISystem.
    if (auto* ui = World::current().FindSystem<UISystem>()) ui->UnregisterLayout(*this);
}

}  // namespace engine
