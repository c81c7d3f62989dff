#pragma once
// The character roster: six buttons, one per character. An owned character
// is chosen on press (its model replaces the hero's, its voice plays, the
// choice is saved on the device); a locked one shows its coin price and is
// bought through the server when the coins suffice, then chosen. A fixed
// stat sheet and the place of the character's render image go with the
// preview. When the panel closes the chosen character's model comes back and,
// one frame later, the saved outfit is put on again.
//
// It lives on the roster panel: the panel's show runs UpdateCharactersButton,
// its hide the closing steps. The chosen character is read from the device
// each time the panel opens, so that a profile loaded after the scene start
// (or another account) decides what is unlocked.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/render/Color.h"

namespace engine {
class Button;
class Label;
class RectTransform;
}  // namespace engine

namespace game {

class CharacterSelectHandle : public engine::Component {
public:
    static constexpr const char* kCurrentCharacterKey = "CurrentCharacter";
    static constexpr int kUnknownPrice = 9'999'999;

    // The stat sheet: heart, jump, shield, damage, bullet, speed, critical, dodge.
    struct SheetRow {
        const char* id;
        std::array<const char*, 8> values;
    };
    static const std::array<SheetRow, 6>& StatSheet();
    // Anchored position of the render image for a character; (0, 0) for any other id.
    static engine::Vec2 ImagePosition(std::string_view id);
    // "<color=green>+x</color>", "<color=red>-x</color>", anything else as it is.
    static std::string Colorize(const std::string& value);

    // The last created roster.
    static CharacterSelectHandle* Instace() { return instace_.get(); }

    CharacterSelectHandle();

    std::string currentCharacter;
    engine::Ref<engine::Label> heart, bullet, shield, jump, damage, speed, critical, dodge;
    engine::Ref<engine::RectTransform> imageFromCamera;
    engine::Ref<engine::Button> TovikButton, DovrinButton, GulvaneButton, FebloButton, Okkado, ZinnetButton;
    std::vector<engine::Ref<engine::Button>> characterButtons;
    std::map<std::string, int, std::less<>> characterPrices;
    engine::Color useColor = engine::Color::green();
    engine::Color normalColor = engine::Color::white();

    int PriceOf(std::string_view id) const;
    void UpdateCharactersButton();
    void chooseCharacter(const std::string& name);
    void showCharacter(const std::string& name);
    void ExplainText(const std::string& name);
    // In the order heart, bullet, shield, jump, damage, speed, critical, dodge.
    void SetStatText(const std::string& heartText, const std::string& bulletText, const std::string& shieldText,
                     const std::string& jumpText, const std::string& damageText, const std::string& speedText,
                     const std::string& criticalText, const std::string& dodgeText);
    void changeImagePosition(const std::string& name);
    // The locked character's purchase, as its button runs it.
    void BuyCharacter(const std::string& id);
    static engine::Routine ChangeAndLoadClothes();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ReadCurrentCharacter();
    engine::Button* ButtonOf(std::string_view id) const;
    void RegisterOperations();

    static engine::Ref<CharacterSelectHandle> instace_;
    bool registered_ = false;
};

}  // namespace game
