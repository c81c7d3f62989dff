/*
 * Show prepares the panel for one question: it clears the field, replaces the button and field
 * handlers and stores the callback. Typing switches the confirm button on or off, and pressing it
 * passes the text to the callback and hides the panel.
 */
#include "game/ui/InputDialog.h"

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "game/ui/UiShared.h"

namespace game {

bool InputDialog::IsBlank(const std::string& text) {
    // The cast matters for text beyond ASCII: isspace is undefined for negative values, which such
    // bytes have where char is signed.
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

void InputDialog::Show(const std::string& title, const std::string& placeholder,
                       std::function<void(const std::string&)> callback) {
    engine::Log::Info("InputDialog.Show: " + title);
    ui::Show(inputPanel, true);
    ui::SetText(titleText, title);
    if (inputField) {
        inputField->SetTextWithoutNotify("");
        if (inputField->placeholder) inputField->placeholder->SetText(placeholder);
    }
    engine::Ref<InputDialog> self(this);
    if (confirmButton) {
        // Show may be called again and again; without the removal one press would run a handler
        // for each earlier call.
        confirmButton->onClick.RemoveAllListeners();
        confirmButton->onClick.AddListener([self] {
            if (!self) return;
            const std::string text = self->inputField ? self->inputField->text() : std::string();
            if (std::function<void(const std::string&)> action = self->onConfirm) action(text);
            // The action may have destroyed the dialog, hence the second test.
            if (self) ui::Show(self->inputPanel, false);
        });
    }
    onConfirm = std::move(callback);
    // The field was emptied without notifying, so the handler below has not judged it; the button
    // starts off here.
    if (confirmButton) confirmButton->interactable = false;
    if (inputField) {
        inputField->onValueChanged.RemoveAllListeners();
        inputField->onValueChanged.AddListener([self](const std::string& text) {
            if (self && self->confirmButton) self->confirmButton->interactable = !text.empty() && !IsBlank(text);
        });
    }
}

}  // namespace game
