#pragma once
// The language picker's highlight: the pressed language button turns
// selectedColor, the others normalColor. No button is highlighted before the
// first press. The buttons' own handlers (UIManager.SetLanguage) switch the
// language; this component only colours them.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class Button;
}

namespace game {

class LanguageSelectorUI : public engine::Component {
public:
    struct LanguageButton {
        engine::Ref<engine::Button> button;
    };

    std::vector<LanguageButton> languageButtons;
    engine::Vec4 normalColor{1.f, 1.f, 1.f, 1.f};
    engine::Vec4 selectedColor{0.f, 1.f, 0.f, 1.f};
    engine::Ref<engine::Button> currentSelectedButton;

    void OnLanguageButtonClicked(engine::Button* clickedButton);

    void Start() override;
};

}  // namespace game
