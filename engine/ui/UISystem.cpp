/*
 * Routes pointer input to component hooks, holds the focused input field and rebuilds layouts at
 * frame end. Each pointer id has a PointerState whose event data lives from down through moves to
 * up. Raycast finds the object under the point, FindHandler climbs from it to an object that
 * handles the event, and Deliver calls that object's components. Handlers can run arbitrary code
 * in the middle of a step, so targets are held as refs. Canvases and layout groups are raw
 * pointers, so each must be unregistered before it is destroyed.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

int Depth(const Component& c) {
    int d = 0;
    for (const Transform* t = c.transform().parent(); t; t = t->parent()) ++d;
    return d;
}

// The graphic only makes the object eligible; the area tested is the object's whole screen
// rectangle.
bool IsHitTarget(const GameObject& go, const Vec2& p) {
    bool graphic = false;
    for (auto& c : go.components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (g && g->alive() && g->enabled() && g->raycastTarget) {
            graphic = true;
            break;
        }
    }
    return graphic && RectTransform::ScreenRectOf(go).Contains(p) && CanvasGroup::EffectiveBlocksRaycasts(go);
}

}  // namespace

UISystem::UISystem(World&) {
    pointers_.reserve(4);
    canvases_.reserve(8);
    layouts_.reserve(32);
}

void UISystem::SetScreenSize(const Vec2& pixels) {
    // A zero, negative or non-finite size is ignored and the previous one stays.
    if (std::isfinite(pixels.x) && std::isfinite(pixels.y) && pixels.x > 0.f && pixels.y > 0.f) screenSize_ = pixels;
}

void UISystem::RegisterCanvas(Canvas& c) {
    if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) canvases_.push_back(&c);
}

void UISystem::UnregisterCanvas(Canvas& c) { std::erase(canvases_, &c); }

void UISystem::RegisterLayout(LayoutGroup& g) {
    if (std::find(layouts_.begin(), layouts_.end(), &g) == layouts_.end()) layouts_.push_back(&g);
}

void UISystem::UnregisterLayout(LayoutGroup& g) { std::erase(layouts_, &g); }

void UISystem::RebuildLayouts() {
    // Deepest groups go first, so a parent measures children that have already been laid out.
    // Depth is counted afresh on each rebuild, so reparenting needs no notice, and the stable sort
    // keeps the order of groups at equal depth.
    std::stable_sort(layouts_.begin(), layouts_.end(),
                     [](const LayoutGroup* a, const LayoutGroup* b) { return Depth(*a) > Depth(*b); });
    for (size_t i = 0; i < layouts_.size(); ++i) {
        LayoutGroup* g = layouts_[i];
        // The fitter runs before Rebuild so that the children are arranged in the size it leaves.
        if (auto* fitter = g->GetComponent<ContentSizeFitter>()) fitter->Fit();
        g->Rebuild();
    }
}

void UISystem::EndFrame() { RebuildLayouts(); }

void UISystem::OnSceneCleared() {
    // Entries are reset but keep their ids. A press held across the clear is forgotten, so its
    // later PointerUp returns early.
    for (auto& s : pointers_) {
        int id = s.id;
        s = PointerState();
        s.id = id;
        s.data.pointerId = id;
    }
    focused_ = nullptr;
}

GameObject* UISystem::RaycastCanvas(GameObject& go, const Vec2& p) const {
    if (!go.activeInHierarchy()) return nullptr;
    const auto& children = go.transform().children();
    // Counts down without wrapping: three children are visited as 2, 1, 0. Children are tested
    // even when the point lies outside their parent's rectangle.
    for (size_t i = children.size(); i-- > 0;)
        if (GameObject* hit = RaycastCanvas(children[i]->gameObject(), p)) return hit;
    return IsHitTarget(go, p) ? &go : nullptr;
}

GameObject* UISystem::Raycast(const Vec2& screenPos) const {
    const Canvas* best = nullptr;
    GameObject* bestHit = nullptr;
    for (const Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled() || c->renderMode == RenderMode::WorldSpace || !c->isRootCanvas()) continue;
        // Only a canvas that was hit becomes best, so a high canvas with nothing under the point
        // does not block lower ones. An equal order passes this test, which lets the later canvas
        // win.
        if (best && c->sortingOrder < best->sortingOrder) continue;
        if (GameObject* hit = RaycastCanvas(c->gameObject(), screenPos)) {
            best = c;
            bestHit = hit;
        }
    }
    return bestHit;
}

GameObject* UISystem::FindHandler(GameObject* go, uint32_t mask) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
        GameObject& o = t->gameObject();
        if (!o.activeInHierarchy()) continue;
        for (auto& c : o.components())
            if ((c->phases() & mask) && c->alive() && !c->destroyPending() && c->enabled()) return &o;
    }
    return nullptr;
}

// The hook must be a single bit, since the switch matches exact values; FindHandler, by contrast,
// accepts a combined mask.
bool UISystem::Deliver(GameObject* go, uint32_t hook, PointerEventData& e) {
    if (!go) return false;
    Ref<GameObject> keep(go);
    bool any = false;
    // The count is taken up front so that components added by a handler miss this event; the
    // loop's other bounds cover removed components and a destroyed object.
    const size_t n = go->components().size();
    for (size_t i = 0; i < n && keep && i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (!(c->phases() & hook) || !c->alive() || c->destroyPending() || !c->isActiveAndEnabled()) continue;
        any = true;
        switch (hook) {
            case kHookPointerDown: c->OnPointerDown(e); break;
            case kHookPointerUp: c->OnPointerUp(e); break;
            case kHookPointerClick: c->OnPointerClick(e); break;
            case kHookPointerEnter: c->OnPointerEnter(e); break;
            case kHookPointerExit: c->OnPointerExit(e); break;
            case kHookBeginDrag: c->OnBeginDrag(e); break;
            case kHookDrag: c->OnDrag(e); break;
            case kHookEndDrag: c->OnEndDrag(e); break;
            default: break;
        }
    }
    return any;
}

// The reference holds only until a new id makes pointers_ reallocate; the constructor reserves
// room for four.
UISystem::PointerState& UISystem::StateFor(int pointerId) {
    for (auto& s : pointers_)
        if (s.id == pointerId) return s;
    pointers_.emplace_back();
    pointers_.back().id = pointerId;
    pointers_.back().data.pointerId = pointerId;
    return pointers_.back();
}

void UISystem::UpdateHover(PointerState& s, GameObject* hit) {
    GameObject* now = FindHandler(hit, kHookPointerEnter | kHookPointerExit);
    GameObject* before = s.data.pointerEnter.get();
    if (now == before) return;
    if (before) Deliver(before, kHookPointerExit, s.data);
    // Set between the two deliveries, so exit handlers still see the old object in pointerEnter
    // and enter handlers see the new one.
    s.data.pointerEnter = now;
    if (now) Deliver(now, kHookPointerEnter, s.data);
}

void UISystem::PointerDown(const Vec2& screenPos, int pointerId, PointerButton button) {
    PointerState& s = StateFor(pointerId);
    PointerEventData& e = s.data;
    // A second down without an up first ends the earlier press at its last position, so its
    // handler still gets an up.
    if (s.pressed) PointerUp(e.position, pointerId);
    e.delta = screenPos - e.position;
    e.position = screenPos;
    e.pressPosition = screenPos;
    e.button = button;
    e.used = false;
    e.dragging = false;
    GameObject* hit = Raycast(screenPos);
    UpdateHover(s, hit);

    GameObject* press = FindHandler(hit, kHookPointerDown);
    // The field keeps its edit if its object handles either the press or the click. Otherwise the
    // edit ends before the new press is delivered.
    if (InputField* f = focused_.get(); f && (!press || press != &f->gameObject())) {
        GameObject* clickTarget = FindHandler(hit, kHookPointerClick);
        if (clickTarget != &f->gameObject()) f->DeactivateInputField();
    }
    // Without a down handler, the click handler is remembered as the press target, so PointerUp
    // can still complete a click.
    if (press) Deliver(press, kHookPointerDown, e);
    else press = FindHandler(hit, kHookPointerClick);
    e.pointerPress = press;
    e.eligibleForClick = true;
    e.clickCount = 1;
    e.pointerDrag = FindHandler(hit, kHookDrag);
    s.pressed = true;
}

void UISystem::PointerMove(const Vec2& screenPos, int pointerId) {
    PointerState& s = StateFor(pointerId);
    PointerEventData& e = s.data;
    e.delta = screenPos - e.position;
    e.position = screenPos;
    e.used = false;
    UpdateHover(s, Raycast(screenPos));
    if (!s.pressed) return;
    GameObject* drag = e.pointerDrag.get();
    if (!drag) return;
    if (!e.dragging) {
        // At the default threshold of 10, a move of (6, 8) has length 10 and starts the drag;
        // anything shorter waits.
        if (glm::length(screenPos - e.pressPosition) < dragThreshold) return;
        e.dragging = true;
        Deliver(drag, kHookBeginDrag, e);
        // Clearing pointerPress stops PointerUp from sending a second up. When one object handles
        // both press and drag, the press is kept and a click can still follow.
        if (GameObject* press = e.pointerPress.get(); press && press != drag) {
            Deliver(press, kHookPointerUp, e);
            e.eligibleForClick = false;
            e.pointerPress = nullptr;
        }
    }
    // Read again because the begin handlers may have changed or destroyed the target. The first
    // drag event follows in the same move.
    if (GameObject* d = e.pointerDrag.get()) Deliver(d, kHookDrag, e);
}

void UISystem::PointerUp(const Vec2& screenPos, int pointerId) {
    PointerState& s = StateFor(pointerId);
    PointerEventData& e = s.data;
    if (!s.pressed) return;
    e.delta = screenPos - e.position;
    e.position = screenPos;
    e.used = false;
    GameObject* hit = Raycast(screenPos);
    GameObject* press = e.pointerPress.get();
    if (press) Deliver(press, kHookPointerUp, e);
    // A press handler that does not take clicks blocks the click of a clickable parent, because
    // the two handlers differ.
    if (press && e.eligibleForClick && press == FindHandler(hit, kHookPointerClick))
        Deliver(press, kHookPointerClick, e);
    if (e.dragging)
        if (GameObject* d = e.pointerDrag.get()) Deliver(d, kHookEndDrag, e);
    // Cleared only after delivery, so the up, click and end-drag handlers can still read the
    // targets.
    e.pointerPress = nullptr;
    e.pointerDrag = nullptr;
    e.dragging = false;
    e.eligibleForClick = false;
    s.pressed = false;
    UpdateHover(s, hit);
}

bool UISystem::SimulateClick(GameObject& go) {
    // A local event keeps the stored pointer states out of the simulated click.
    PointerEventData e;
    e.pointerId = -2;
    e.position = e.pressPosition = RectTransform::ScreenRectOf(go).center();
    e.clickCount = 1;
    e.eligibleForClick = true;
    GameObject* press = FindHandler(&go, kHookPointerDown);
    GameObject* click = FindHandler(&go, kHookPointerClick);
    e.pointerEnter = &go;
    e.pointerPress = press ? press : click;
    bool any = Deliver(press, kHookPointerDown, e);
    // Deliver stands on the left of the || so that it runs even when any is already true.
    any = Deliver(press, kHookPointerUp, e) || any;
    if (click && (!press || press == click)) any = Deliver(click, kHookPointerClick, e) || any;
    return any;
}

void UISystem::SetFocus(InputField* field) {
    InputField* old = focused_.get();
    if (old == field) return;
    // Focus moves before the old field is deactivated, so a ClearFocus call for the old field
    // cannot wipe out the new one.
    focused_ = field;
    if (old) old->DeactivateInputField();
}

void UISystem::ClearFocus(InputField* field) {
    if (focused_.get() == field) focused_ = nullptr;
}

void UISystem::TypeText(const std::string& utf8) {
    if (InputField* f = focused_.get()) f->AppendText(utf8);
}

void UISystem::Backspace() {
    if (InputField* f = focused_.get()) f->Backspace();
}

void UISystem::Submit() {
    if (InputField* f = focused_.get()) f->DeactivateInputField();
}

}  // namespace engine
