/*
 * Every text change goes through Set, which filters the input, stops if nothing changed, stores
 * the text, refreshes the labels and then notifies. Typing and deleting build a whole new text and
 * take the same path, but only while focused and interactable. Focus is held both here and in
 * UISystem, so activating and deactivating update the two together.
 */
#include "engine/ui/InputField.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t CodePoints(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if (!IsContinuation(c)) ++n;
    return n;
}

}  // namespace

std::string InputField::Sanitize(std::string_view t) const {
    std::string out;
    out.reserve(t.size());
    size_t count = 0;
    for (size_t i = 0; i < t.size();) {
        // Takes a whole character with its continuation bytes, so a two-byte letter is kept or
        // dropped as one and the limit cannot split it.
        size_t len = 1;
        while (i + len < t.size() && IsContinuation(t[i + len])) ++len;
        std::string_view ch = t.substr(i, len);
        i += len;
        if (ch == "\n" || ch == "\r") continue;
        if (contentType == ContentType::IntegerNumber) {
            bool digit = ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9';
            // A minus counts only before anything has been kept: "-1-2" becomes "-12".
            bool sign = ch == "-" && out.empty();
            if (!digit && !sign) continue;
        }
        // Checked after the filters, so dropped characters do not use up the limit.
        if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
        out.append(ch);
        ++count;
    }
    return out;
}

void InputField::Set(std::string_view t, bool notify) {
    std::string clean = Sanitize(t);
    // Compared after filtering, so a rejected key causes no refresh and no event.
    if (clean == text_) return;
    text_ = std::move(clean);
    Refresh();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string_view t) { Set(t, true); }

void InputField::SetTextWithoutNotify(std::string_view t) { Set(t, false); }

void InputField::AppendText(std::string_view t) {
    if (!focused_ || !IsInteractable()) return;
    std::string joined = text_;
    joined.append(t);
    // The joined text is filtered as a whole, so the limit and the sign rule see what is already
    // there.
    Set(joined, true);
}

void InputField::Backspace() {
    if (!focused_ || !IsInteractable() || text_.empty()) return;
    // Steps back from the last byte to the start of its character.
    size_t end = text_.size() - 1;
    while (end > 0 && IsContinuation(text_[end])) --end;
    Set(std::string_view(text_).substr(0, end), true);
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    focused_ = true;
    World::current().GetSystem<UISystem>().SetFocus(this);
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the calls below, so a nested deactivation returns at the check above and
    // onEndEdit does not fire twice.
    focused_ = false;
    if (auto* ui = World::current().FindSystem<UISystem>()) ui->ClearFocus(this);
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerButton::Left) ActivateInputField();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::Refresh() {
    if (Label* l = textComponent.get()) {
        l->richText = false;  // typed text shows as written
        // One star per code point, not per byte.
        if (contentType == ContentType::Password) l->SetText(std::string(CodePoints(text_), '*'));
        else l->SetText(text_);
    }
    if (Label* p = placeholder.get()) p->gameObject().SetActive(text_.empty());
}

}  // namespace engine
