/*
 * Puts a question on screen and passes the click to the matching callback. Awake connects the
 * buttons once, and each later Show only swaps the texts and the two stored actions.
 */
#include "game/ui/YesNoDialog.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/ui/UiShared.h"

namespace game {

engine::Ref<YesNoDialog> YesNoDialog::instance_;

void YesNoDialog::Awake() {
    instance_ = this;
    // Each button: a click, its stored action, then the dialog closes. The
    // action is copied first: it may Show the dialog again and replace it.
    auto answer = [self = engine::Ref<YesNoDialog>(this)](std::function<void()> YesNoDialog::*action) {
        // The member pointer is followed at click time, so the button runs the action of the
        // latest Show, not one stored when it was connected.
        return [self, action] {
            if (!self) return;
            ui::Click(3);
            if (std::function<void()> run = (*self).*action) run();
            if (self) self->Close();
        };
    };
    if (yesButton) yesButton->onClick.AddListener(answer(&YesNoDialog::onYes));
    if (noButton) noButton->onClick.AddListener(answer(&YesNoDialog::onNo));
    Close();
}

void YesNoDialog::OnDestroy() {
    // A later dialog may have taken the slot; only the current holder clears it.
    if (instance_.get() == this) instance_.Reset();
}

void YesNoDialog::Show(const std::string& question, std::function<void()> yesAction, std::function<void()> noAction,
                       int price) {
    ui::SetText(questionText, question);
    // A price of 25 reads "+25".
    if (price != 0) {
        ui::SetText(priceText, std::string("+").append(std::to_string(price)));
        ui::Show(diamondImage, true);
    } else {
        ui::SetText(priceText, "");
        ui::Show(diamondImage, false);
    }
    onYes = std::move(yesAction);
    onNo = std::move(noAction);
    ui::Show(dialogPanel, true);
}

void YesNoDialog::Close() { ui::Show(dialogPanel, false); }

}  // namespace game
