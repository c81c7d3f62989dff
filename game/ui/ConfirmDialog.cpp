/*
 * Show stores the text and both actions before it activates the object, and either button ends in
 * Close, which only hides it.
 */
#include "game/ui/ConfirmDialog.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Label.h"
#include "game/ui/UiShared.h"

namespace game {

void ConfirmDialog::Show(const std::string& message, std::function<void()> confirmCallback,
                         std::function<void()> cancelCallback) {
    ui::SetText(messageText, message);
    onConfirm = std::move(confirmCallback);
    onCancel = std::move(cancelCallback);
    gameObject().SetActive(true);
}

void ConfirmDialog::OnConfirmPressed() {
    engine::Log::Info("ConfirmDialog: confirmed");
    // The action runs from a local copy, so it may replace onConfirm without destroying the
    // function being run. An empty one is skipped.
    if (std::function<void()> action = onConfirm) action();
    Close();
}

void ConfirmDialog::OnCancelPressed() {
    if (std::function<void()> action = onCancel) action();
    Close();
}

void ConfirmDialog::Close() { gameObject().SetActive(false); }

}  // namespace game
