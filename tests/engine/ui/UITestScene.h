#pragma once
// A 1000 x 500 pixel screen with a root canvas at scale 1 for UI tests.
#include <string>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace uitest {

inline engine::RectTransform* AddRect(engine::GameObject* go, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                                      engine::Vec2 pos, engine::Vec2 size, engine::Vec2 pivot = {0.5f, 0.5f}) {
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    rt->pivot = pivot;
    return rt;
}

// A child element with a centred rect of `size` at `pos` and an Image.
inline engine::GameObject* AddElement(engine::GameObject* parent, const std::string& name, engine::Vec2 pos,
                                      engine::Vec2 size, bool image = true) {
    auto* go = engine::CreateGameObject(name, &parent->transform());
    AddRect(go, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    if (image) go->AddComponent<engine::Image>();
    return go;
}

inline engine::GameObject* AddCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    auto* go = engine::CreateGameObject(name);
    auto* c = go->AddComponent<engine::Canvas>();
    c->sortingOrder = sortingOrder;
    go->AddComponent<engine::RectTransform>();
    return go;
}

}  // namespace uitest
