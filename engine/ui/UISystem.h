#pragma once
// The UI event system and layout driver. It keeps the enabled canvases and
// layout groups, rebuilds layouts at the end of each frame, and turns pointer
// input (screen pixels, bottom-left origin, y up; the desktop flips SDL's y)
// into pointer hooks:
//   hit      the top-most graphic under the point: root canvases by
//            sortingOrder (ties: the later enabled on top), then the last
//            sibling's subtree before earlier ones and before the parent;
//            only enabled graphics with raycastTarget on active objects whose
//            canvas groups all block raycasts. World-space canvases are not hit.
//   handler  for each event, the first object from the hit up its parents
//            that has an enabled component overriding that event's hook; the
//            event goes to every enabled component of that object that
//            overrides it.
//   click    down and up on the same click handler; a drag that begins on a
//            handler other than the press handler cancels the click (the
//            press handler gets its up at once).
//   drag     begins when the pointer has moved dragThreshold pixels from the
//            press; begin/drag/end go to the press's drag handler.
// A press outside the focused input field ends its edit.
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/core/Transform.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Canvas;
class InputField;
class LayoutGroup;
class World;

class UISystem : public System {
public:
    static constexpr float kDefaultScreenWidth = 1920.f;
    static constexpr float kDefaultScreenHeight = 1080.f;

    explicit UISystem(World& world);

    Vec2 screenSize() const { return screenSize_; }
    void SetScreenSize(const Vec2& pixels);
    float dragThreshold = 10.f;  // screen pixels

    void PointerDown(const Vec2& screenPos, int pointerId = 0, PointerButton button = PointerButton::Left);
    void PointerMove(const Vec2& screenPos, int pointerId = 0);
    void PointerUp(const Vec2& screenPos, int pointerId = 0);
    bool IsPointerOverUI(const Vec2& screenPos) const { return Raycast(screenPos) != nullptr; }
    GameObject* Raycast(const Vec2& screenPos) const;
    // First object from go up its parents with an enabled component
    // overriding the hooks in mask (PointerHook bits); nullptr when none.
    static GameObject* FindHandler(GameObject* go, uint32_t mask);
    // Sends the event of `hook` to go's enabled components that override it.
    static bool Deliver(GameObject* go, uint32_t hook, PointerEventData& e);
    // A left press and release on go's handlers at its centre, without a hit
    // test (scripts). Returns whether any handler took the click or press.
    bool SimulateClick(GameObject& go);

    InputField* focused() const { return focused_.get(); }
    void SetFocus(InputField* field);
    void ClearFocus(InputField* field);
    // Desktop keyboard text for the focused field.
    void TypeText(const std::string& utf8);
    void Backspace();
    void Submit();

    void RebuildLayouts();

    void RegisterCanvas(Canvas& c);
    void UnregisterCanvas(Canvas& c);
    void RegisterLayout(LayoutGroup& g);
    void UnregisterLayout(LayoutGroup& g);
    const std::vector<Canvas*>& canvases() const { return canvases_; }

    void EndFrame() override;
    void OnSceneCleared() override;

private:
    struct PointerState {
        int id = 0;
        bool pressed = false;
        PointerEventData data;
    };
    PointerState& StateFor(int pointerId);
    void UpdateHover(PointerState& s, GameObject* hit);
    GameObject* RaycastCanvas(GameObject& go, const Vec2& p) const;

    Vec2 screenSize_{kDefaultScreenWidth, kDefaultScreenHeight};
    std::vector<Canvas*> canvases_;  // enabled; each leaves in its OnDisable
    std::vector<LayoutGroup*> layouts_;
    std::vector<PointerState> pointers_;
    Ref<InputField> focused_;
};

}  // namespace engine
