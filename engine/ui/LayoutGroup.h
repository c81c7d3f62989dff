#pragma once
// Base of the layout groups: they place their active children's
// RectTransforms (anchored to the top-left of the group, pivot kept) when
// rebuilt. UISystem rebuilds every enabled group at the end of each frame
// (deepest first, so a fitted child's size is known to its parent), and
// RebuildLayouts() does it on demand. Inactive children and children without
// a RectTransform are skipped.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class RectTransform;

struct Padding {
    float left = 0.f;
    float right = 0.f;
    float top = 0.f;
    float bottom = 0.f;
};

class LayoutGroup : public Component {
public:
    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    void Rebuild();
    // Size the content needs (children, spacing and padding), canvas units.
    virtual Vec2 PreferredSize() const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Places child rt with its top-left corner at (x, y) from the group's
    // top-left (y grows downwards) and the given size.
    static void Place(RectTransform& rt, float x, float y, const Vec2& size);
    virtual void Arrange() = 0;
    template <class F>
    void ForEachLayoutChild(F&& f) const;
    int LayoutChildCount() const;
};

bool IsLayoutChild(const GameObject& child);

template <class F>
void LayoutGroup::ForEachLayoutChild(F&& f) const {
    int index = 0;
    for (Transform* c : transform().children())
        if (IsLayoutChild(c->gameObject())) f(c->gameObject(), index++);
}

}  // namespace engine
