#pragma once
// The skill-upgrade panel: the player raises one of the four skills ("wings",
// "star", "tnt", "heart") by one level for coins, at the price the player
// level sets (SkillPriceTable; nothing is sold at level 100). While the
// profile's extra-stock mode is on (PlayerData.canPlusAmount) a request adds
// one to the chosen skill's stock instead, free, with the rainbow highlight,
// a chime and "(+1)". Every request goes to the server's "upgradeSkill"
// through OnlineManager, which applies the reply to the profile and refreshes
// this panel (LoadAvailableButton, updateExplainText) before the panel's own
// reply handler runs. The profile copy and the UI shell's toggle refresh it
// too. It sits on the managers object, not on the panel's window (built
// hidden), so the profile can reach it before the window first opens; the
// run context holds it as RefHolder.skillPanelManager. One per game scene;
// a second copy destroys its own object at creation.
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingleInstance.h"
#include "engine/render/Color.h"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace game {

class RainbowEffectUI;

class SkillPanelManager : public engine::Component {
public:
    static SkillPanelManager* Instance() { return instance_.get(); }

    static constexpr const char* kTableName = "Menu.Labels";
    static constexpr float kConfirmCloseDelay = 0.1f;  // seconds, then the confirm button is off...
    static constexpr float kConfirmOpenDelay = 2.f;    // ...for this long, then on again

    // Scene data, in declaration order.
    engine::Ref<engine::Button> wingsButton;
    engine::Ref<engine::Button> tntButton;
    engine::Ref<engine::Button> starButton;
    engine::Ref<engine::Button> heartButton;
    engine::Ref<engine::Button> confirmButton;
    engine::Ref<engine::Label> ExplainText;
    engine::Ref<engine::Label> priceText;
    engine::Ref<engine::Label> wingLevel;
    engine::Ref<engine::Label> starLevel;
    engine::Ref<engine::Label> tntLevel;
    engine::Ref<engine::Label> heartLevel;
    engine::Ref<engine::Label> upgradeText;  // the effect at the current level
    engine::Ref<engine::Label> increaseAmountWarn;
    engine::Ref<engine::Label> warnText;
    engine::Ref<engine::Label> upgradeAmountText;  // the stock
    engine::Ref<engine::Label> LevelText;
    engine::Ref<engine::Label> upgradeFix;
    engine::Ref<engine::Label> amountFix;
    engine::Color normalColor{1.f, 1.f, 1.f, 1.f};
    engine::Color selectedColor{1.f, 0.92156863f, 0.015686275f, 1.f};
    engine::Ref<RainbowEffectUI> rainbow;  // on the panel's window

    std::string selectedSkill;  // empty until a skill is chosen
    int currentPrice = 0;       // set by the last LoadAvailableButton

    // Price, mode and warning texts.
    void LoadAvailableButton();
    // The chosen skill's description, effect, stock and fix texts; any key
    // but the four only applies the extra-stock mode's fix texts.
    void updateExplainText(const std::string& skill);
    void SelectSkill(const std::string& skill);
    void OnClickUpgrade();
    // Exactly one of the two is normally set; the reply reaches the panel's
    // own handler after OnlineManager has applied it.
    void UpgradeSkill(const std::optional<std::string>& skillName, const std::optional<std::string>& amountChoice);
    void updatePrice(int price);
    void updateSkillLevel();
    void UpdateConfirmButtonState();
    void ResetSkillButtonColors();
    // The extra-stock mode's confirm routine (on the run context): off after
    // 0.1 s, on 2 s later whatever the selection, level or coins.
    static engine::Routine tempCloseConfirmButton(engine::Ref<SkillPanelManager> self);

    // The effect text's value for a skill at level S ("" for another key):
    // wings S × 0.5 + 10, star S × 0.25 + 5, tnt S × 3 + 97 (whole), heart
    // S × 0.3 + 20; decimals in double, 15 significant digits, no trailing zeros.
    static std::string EffectValue(const std::string& skill, int level);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnUpgradeReply(bool success, const std::string& message);
    engine::Button* ButtonOf(const std::string& skill) const;
    void RegisterOperations();

    static engine::SingleInstance<SkillPanelManager> instance_;
    bool registered_ = false;
};

}  // namespace game
