/*
 * Funnels direct, normalized and pointer input into Set, which limits the value, ignores repeats
 * and notifies if asked. Changing a limit or the whole-number mode sends the current value through
 * it again.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::Clamp(float v) const {
    if (std::isnan(v)) v = minValue_;
    // The limits may be reversed, but std::clamp needs them in order.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    return wholeNumbers_ ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero.
    if (maxValue_ == minValue_) return 0.f;
    // Works for reversed limits too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.f, 1.f);
}

void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    if (v == value_) return;
    value_ = v;
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }

void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetNormalizedValue(float t) {
    if (std::isnan(t)) t = 0.f;
    SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(t, 0.f, 1.f));
}

void Slider::SetMinValue(float v) {
    if (!std::isfinite(v)) return;
    minValue_ = v;
    // Pulls the value into the new range and notifies only if it moved.
    Set(value_, true);
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v)) return;
    maxValue_ = v;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    Set(value_, true);
}

void Slider::SetFromPointer(const PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    // Pointer positions are in screen pixels, so the rectangle must be too.
    UIRect r = RectTransform::ScreenRectOf(gameObject());
    if (r.width <= 0.f) return;
    SetNormalizedValue((e.position.x - r.x) / r.width);
}

void Slider::OnPointerDown(PointerEventData& e) {
    // The base records the press before the value changes, so listeners already see
    // isPointerDown().
    Selectable::OnPointerDown(e);
    SetFromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) { SetFromPointer(e); }

}  // namespace engine
