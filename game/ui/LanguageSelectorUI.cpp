/*
 * Start gives each language button a handler that reports which button was pressed, and
 * OnLanguageButtonClicked then recolours the whole list, so an earlier highlight needs no separate
 * clearing.
 */
#include "game/ui/LanguageSelectorUI.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

void LanguageSelectorUI::Start() {
    engine::Ref<LanguageSelectorUI> self(this);
    for (const LanguageButton& entry : languageButtons) {
        if (!entry.button) continue;
        engine::Ref<engine::Button> button = entry.button;
        entry.button->onClick.AddListener([self, button] {
            if (self && button) self->OnLanguageButtonClicked(button.get());
        });
    }
}

void LanguageSelectorUI::OnLanguageButtonClicked(engine::Button* clickedButton) {
    for (const LanguageButton& entry : languageButtons) {
        if (!entry.button) continue;
        // The button's target graphic is coloured if it is an image; otherwise an Image on the
        // button's own object is used, and with neither the button is skipped.
        auto* image = dynamic_cast<engine::Image*>(entry.button->targetGraphic.get());
        if (!image) image = entry.button->GetComponent<engine::Image>();
        if (image) image->color = entry.button.get() == clickedButton ? selectedColor : normalColor;
    }
    currentSelectedButton = clickedButton;
}

}  // namespace game
