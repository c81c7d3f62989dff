#pragma once
// A HUD element the player may drag to a new place while the HUD edit mode is
// on (the edit mode enables this component; events arrive only while it is
// enabled). The place is kept per object name in the preferences "<name>_x"
// and "<name>_y" and taken again at every scene start; ResetToDefault returns
// the element to where the scene put it and forgets the saved place.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

namespace game {

class UIDragHandler : public engine::Component {
public:
    engine::Vec2 defaultPosition{0.f};  // anchored position, set at creation

    void ResetToDefault();
    // The preference keys of its saved place: its object name + "_x" / "_y".
    std::string KeyX() const { return name() + "_x"; }
    std::string KeyY() const { return name() + "_y"; }

    void Awake() override;
    void Start() override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

private:
    engine::Ref<engine::RectTransform> rect_;
    engine::Ref<engine::Canvas> canvas_;
};

}  // namespace game
