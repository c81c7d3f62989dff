/*
 * Asks the player for a name and an amount and passes both to whichever action the latest Show
 * stored. Awake wires the two buttons once, while Show swaps the actions, empties the inputs and
 * binds the amount listener anew. Typed text goes through ValidateAmountInput, which rewrites the
 * field, and Confirm later parses that same field with ParseInt32.
 */
#include "game/outfit/SendItemDialog.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "game/ui/UiShared.h"

namespace game {

engine::Ref<SendItemDialog> SendItemDialog::instance_;

std::optional<int> SendItemDialog::ParseInt32(const std::string& text) {
    // Surrounding white space is allowed, as the number reader of the shop's inputs does.
    size_t i = 0, end = text.size();
    while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    if (i == end) return std::nullopt;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    // A lone "+" or "-" has no digits and is refused.
    if (i == end) return std::nullopt;
    long long value = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // One above the int maximum is let through because the sign is applied later: 2147483648
        // is valid only as "-2147483648", and the range check below refuses it without the minus.
        // Stopping here also keeps a long digit string from overflowing the long long.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

void SendItemDialog::Awake() {
    instance_ = this;
    engine::Ref<SendItemDialog> self(this);
    if (confirmButton)
        confirmButton->onClick.AddListener([self] {
            if (!self) return;
            ui::Click(3);
            const std::string amountText = self->amountInput ? self->amountInput->text() : std::string();
            const int amount = ParseInt32(amountText).value_or(0);
            const std::string name = self->playerNameInput ? self->playerNameInput->text() : std::string();
            // The action is copied out first, so it stays alive if it calls Show, which replaces
            // onConfirm, or destroys the dialog. The second test of self covers the latter case.
            if (auto action = self->onConfirm) action(name, amount);
            if (self) self->Close();
        });
    if (cancelButton)
        cancelButton->onClick.AddListener([self] {
            if (!self) return;
            ui::Click(3);
            if (auto action = self->onCancel) action();
            if (self) self->Close();
        });
    Close();
}

void SendItemDialog::OnDestroy() {
    // A later copy may hold the slot by now and must keep it.
    if (instance_.get() == this) instance_.Reset();
}

void SendItemDialog::Show(std::function<void(const std::string&, int)> confirmAction,
                          std::function<void()> cancelAction, const std::string& itemName, int maxAmountGiven) {
    ui::SetText(itemNameText, itemName);
    if (playerNameInput) playerNameInput->SetTextWithoutNotify("");
    if (amountInput) amountInput->SetTextWithoutNotify("");
    onConfirm = std::move(confirmAction);
    onCancel = std::move(cancelAction);
    ui::Show(dialogPanel, true);
    // At least 1, since std::clamp needs its upper bound not to lie below the lower one.
    maxAmount = std::max(1, maxAmountGiven);
    if (amountInput) {
        // Without this, each Show would add one more listener to the same input.
        amountInput->onValueChanged.RemoveAllListeners();
        engine::Ref<SendItemDialog> self(this);
        amountInput->onValueChanged.AddListener([self](const std::string& text) {
            if (self) self->ValidateAmountInput(text);
        });
    }
}

void SendItemDialog::Close() { ui::Show(dialogPanel, false); }

void SendItemDialog::ValidateAmountInput(const std::string& text) {
    if (text.empty() || !amountInput) return;
    const std::optional<int> value = ParseInt32(text);
    if (!value) {
        amountInput->SetTextWithoutNotify("");
        return;
    }
    // Written without notifying, or the change would call this method again. With maxAmount 5,
    // "12" becomes "5" and "-3" becomes "1".
    amountInput->SetTextWithoutNotify(std::to_string(std::clamp(*value, 1, maxAmount)));
}

}  // namespace game
