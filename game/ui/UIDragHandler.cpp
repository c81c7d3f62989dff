/*
 * Moves a UI element with the pointer and remembers where it was dropped. Awake finds the
 * rectangle and canvas and notes the scene position, Start then applies a saved one, OnDrag shifts
 * the element live, and only OnEndDrag writes to the preferences.
 */
#include "game/ui/UIDragHandler.h"

#include <exception>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace game {

void UIDragHandler::Awake() {
    rect_ = GetComponent<engine::RectTransform>();
    // The nearest canvas among this object and its parents.
    for (engine::Transform* at = &transform(); at && !canvas_; at = at->parent())
        canvas_ = at->gameObject().GetComponent<engine::Canvas>();
    // Must be read before Start moves the element, or ResetToDefault would return it to the saved
    // place.
    if (rect_) defaultPosition = rect_->anchoredPosition;
}

void UIDragHandler::Start() {
    // Only the x key decides whether a place was saved; a missing y reads as 0.
    if (!rect_ || !engine::Prefs::HasKey(KeyX())) return;
    rect_->anchoredPosition = engine::Vec2(engine::Prefs::GetFloat(KeyX()), engine::Prefs::GetFloat(KeyY(), 0.f));
}

void UIDragHandler::OnBeginDrag(engine::PointerEventData&) {}

void UIDragHandler::OnDrag(engine::PointerEventData& eventData) {
    // At a scale factor of 2, a 10-pixel pointer move shifts the element by 5 units.
    if (!canvas_ || !rect_) return;
    // The pointer moves in screen pixels; the element in canvas units.
    rect_->anchoredPosition += eventData.delta / canvas_->scaleFactor();
}

void UIDragHandler::OnEndDrag(engine::PointerEventData&) {
    if (!rect_) return;
    engine::Prefs::SetFloat(KeyX(), rect_->anchoredPosition.x);
    engine::Prefs::SetFloat(KeyY(), rect_->anchoredPosition.y);
    engine::Prefs::Save();
}

void UIDragHandler::ResetToDefault() {
    try {
        if (!rect_) throw std::runtime_error("no rectangle on " + gameObject().name());
        rect_->anchoredPosition = defaultPosition;
        engine::Prefs::DeleteKey(KeyX());
        engine::Prefs::DeleteKey(KeyY());
        engine::Prefs::Save();
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("⚠️ รีเซ็ตตำแหน่งไม่สำเร็จ: ") + e.what());
    }
}

}  // namespace game
