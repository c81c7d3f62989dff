/*
 * Runs the skill panel, which shows each skill's level, effect and stock and sends upgrade
 * requests. SelectSkill records the choice and fills in the texts, OnClickUpgrade sends it through
 * OnlineManager, and OnUpgradeReply redraws the panel from the profile. The profile's
 * canPlusAmount flag splits most of this in two: when set, the request is free and asks for stock
 * of the chosen skill, otherwise it asks for a level and needs enough coins. The same actions and
 * a snapshot of the panel are also registered with engine::Operations.
 */
#include "game/ui/SkillPanelManager.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/World.h"
#include "engine/l10n/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/effects/AudioManager.h"
#include "game/online/OnlineManager.h"
#include "game/pickups/RainbowEffectUI.h"
#include "game/profile/PlayerData.h"
#include "game/run/RefHolder.h"
#include "game/tables/SkillPriceTable.h"
#include "game/ui/UiShared.h"

namespace game {

engine::SingleInstance<SkillPanelManager> SkillPanelManager::instance_;

namespace {

using engine::Localization;

constexpr const char* kPlusOne = "(+1)";

// What the panel reads of one skill. Keys of "Menu.Labels": the description,
// the effect's unit (a format with {0}) and the upgrade's fix text.
struct SkillKeys {
    const char* skill;
    const char* full;
    const char* unit;
    const char* fix;
    // Pointers to members let one table row say which profile fields belong to the skill, so
    // callers read them without a branch for each name.
    int PlayerData::*level;
    int PlayerData::*stock;
};
constexpr SkillKeys kSkills[] = {
    {"wings", "skill.wings.full", "skill.timeUnit", "skill.wings.upgradeFix", &PlayerData::skill_wings,
     &PlayerData::wingsAmount},
    {"star", "skill.star.full", "skill.timeUnit", "skill.star.upgradeFix", &PlayerData::skill_star,
     &PlayerData::starAmount},
    {"tnt", "skill.bullet.full", "skill.bulletUnit", "skill.bullet.upgradeFix", &PlayerData::skill_tnt,
     &PlayerData::tntAmount},
    {"heart", "skill.heart.full", "skill.percentUnit", "skill.heart.upgradeFix", &PlayerData::skill_heart,
     &PlayerData::heartAmount},
};

// An unknown or empty name gives null, which the caller has to test.
const SkillKeys* KeysOf(const std::string& skill) {
    for (const SkillKeys& k : kSkills)
        if (skill == k.skill) return &k;
    return nullptr;
}

// What the panel reads of the profile; a fresh profile's zeros when there is none.
struct ProfileView {
    // The profile pointer is taken when the view is made. Make a new view in each call, as the
    // methods below do, and do not keep one across a wait.
    const PlayerData* p = PlayerData::Instance();
    int Get(int PlayerData::*field) const { return p ? p->*field : 0; }
    int level() const { return Get(&PlayerData::level); }
    int coin() const { return Get(&PlayerData::coin); }
    bool canPlusAmount() const { return p && p->canPlusAmount; }
};

std::string Text(const char* key) { return Localization::GetString(SkillPanelManager::kTableName, key); }

void SetImageColor(engine::Button* button, const engine::Color& c) {
    if (!button) return;
    // The target graphic need not be an Image; if it is not, the button's own Image component is
    // tried.
    auto* image = dynamic_cast<engine::Image*>(button->targetGraphic.get());
    if (!image) image = button->GetComponent<engine::Image>();
    if (image) image->color = engine::Vec4(c.r, c.g, c.b, c.a);
}

}  // namespace

// At level 3 wings give 3 * 0.5 + 10 = 11.5, star 5.75, tnt 106 and heart 20.9. The limit of 15
// digits keeps binary rounding tails out of the text. An unknown skill gives an empty string.
std::string SkillPanelManager::EffectValue(const std::string& skill, int level) {
    const double s = level;
    if (skill == "wings") return engine::Format::FormatG(s * 0.5 + 10.0, 15);
    if (skill == "star") return engine::Format::FormatG(s * 0.25 + 5.0, 15);
    // Widened before the multiplication, so that even a very large level cannot overflow int.
    if (skill == "tnt") return std::to_string(static_cast<long long>(level) * 3 + 97);
    if (skill == "heart") return engine::Format::FormatG(s * 0.3 + 20.0, 15);
    return "";
}

void SkillPanelManager::Awake() {
    // An instance that fails to claim the slot registers nothing, which leaves the operations
    // bound to the one that holds it.
    if (!instance_.Claim(*this)) return;
    RegisterOperations();
}

void SkillPanelManager::Start() {
    updateSkillLevel();
    UpdateConfirmButtonState();
}

void SkillPanelManager::OnDestroy() {
    instance_.Release(*this);
    // Only the instance that registered the operations may remove them; otherwise a rejected
    // duplicate would take away those of the live panel. The names below must match
    // RegisterOperations.
    if (!registered_) return;
    registered_ = false;
    for (const char* name : {"SkillPanelManager.SelectSkill", "SkillPanelManager.OnClickUpgrade",
                             "SkillPanelManager.LoadAvailableButton", "SkillPanelManager.updateExplainText"})
        engine::Operations::Unregister(name);
    engine::Operations::UnregisterSection("skillsPanel");
}

void SkillPanelManager::updateSkillLevel() {
    const ProfileView p;
    ui::SetText(wingLevel, std::to_string(p.Get(&PlayerData::skill_wings)));
    ui::SetText(starLevel, std::to_string(p.Get(&PlayerData::skill_star)));
    ui::SetText(tntLevel, std::to_string(p.Get(&PlayerData::skill_tnt)));
    ui::SetText(heartLevel, std::to_string(p.Get(&PlayerData::skill_heart)));
}

void SkillPanelManager::UpdateConfirmButtonState() {
    if (!confirmButton) return;
    const ProfileView p;
    // Four things count: a chosen skill, a level other than the top one, and either enough coins
    // or a free upgrade. With a currentPrice of 500, 500 coins are enough and 499 are not.
    confirmButton->interactable = !selectedSkill.empty() && p.level() != SkillPriceTable::kMaxLevel &&
                                  (p.coin() >= currentPrice || p.canPlusAmount());
}

void SkillPanelManager::LoadAvailableButton() {
    engine::Log::Info("Skill panel: loading the buttons");
    const ProfileView p;
    const int price = SkillPriceTable::PriceFor(p.level());
    if (p.canPlusAmount()) {
        engine::Ref<SkillPanelManager> self(this);
        // The RefHolder runs the routine if there is one, otherwise this component does. The
        // routine gets a Ref because its host may outlive the panel.
        if (RefHolder* context = RefHolder::Instance()) context->StartHostedRoutine(tempCloseConfirmButton(self));
        else engine::StartRoutine(*this, tempCloseConfirmButton(self));
        if (rainbow) rainbow->SetEnabled(true);
        if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFXByName("Ding");
        if (!selectedSkill.empty()) {
            ui::SetText(upgradeFix, "");
            ui::SetText(amountFix, kPlusOne);
        }
        ui::SetText(upgradeFix, "");
        ui::SetText(increaseAmountWarn, Text("skillManager.increaseAmountWarn"));
        ui::SetText(warnText, Text("skillManager.warnText"));
    } else {
        if (rainbow) {
            rainbow->SetEnabled(false);
            rainbow->resetColor();
        }
        ui::SetText(amountFix, "");
        ui::SetText(increaseAmountWarn, Text("skillManager.chooseSkill"));
        ui::SetText(warnText, Text("skillManager.noRedoWarn"));
    }
    // UpdateConfirmButtonState compares the coins with this stored price, so a change of level has
    // to pass through here to count.
    currentPrice = price;
    updatePrice(price);
    updateSkillLevel();
}

void SkillPanelManager::updatePrice(int price) {
    const ProfileView p;
    // The free case is tested first, so it wins even at the top level. At level 4 the label reads
    // "LEVEL 4 SPECIAL" here and "LEVEL 4 --> LEVEL 5" in the paid case.
    if (p.canPlusAmount()) {
        ui::SetText(priceText, Text("skillManager.free"));
        ui::SetText(LevelText, engine::Format::Composite("LEVEL {0} SPECIAL", p.level()));
    } else if (p.level() != SkillPriceTable::kMaxLevel) {
        ui::SetText(priceText, Localization::GetString(kTableName, "skillManager.price", price));
        ui::SetText(LevelText, engine::Format::Composite("LEVEL {0} --> LEVEL {1}", p.level(),
                                                         static_cast<long long>(p.level()) + 1));
    } else {
        // The top level: the price label keeps what it showed.
        ui::SetText(LevelText, engine::Format::Composite("MAX LEVEL {0}", SkillPriceTable::kMaxLevel));
    }
}

// The delays add up: the button goes off after the first and comes back on after both. The panel
// and its button are tested after each wait, since either may be gone by then.
engine::Routine SkillPanelManager::tempCloseConfirmButton(engine::Ref<SkillPanelManager> self) {
    co_await engine::Seconds(kConfirmCloseDelay);
    if (self && self->confirmButton) self->confirmButton->interactable = false;
    co_await engine::Seconds(kConfirmOpenDelay);
    if (self && self->confirmButton) self->confirmButton->interactable = true;
}

void SkillPanelManager::SelectSkill(const std::string& skill) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySlidePage();
    // The order matters: the texts and the button state both read selectedSkill, and the colours
    // are reset before updateExplainText highlights the chosen button.
    selectedSkill = skill;
    ResetSkillButtonColors();
    updateExplainText(skill);
    UpdateConfirmButtonState();
    engine::Log::Info("Skill chosen: " + skill);
}

void SkillPanelManager::ResetSkillButtonColors() {
    // The list holds addresses, so no Ref is copied. A button that is not set is skipped by
    // SetImageColor.
    for (const auto* button : {&wingsButton, &tntButton, &starButton, &heartButton})
        SetImageColor(button->get(), normalColor);
}

engine::Button* SkillPanelManager::ButtonOf(const std::string& skill) const {
    if (skill == "wings") return wingsButton.get();
    if (skill == "star") return starButton.get();
    if (skill == "tnt") return tntButton.get();
    if (skill == "heart") return heartButton.get();
    return nullptr;
}

// Fills in the texts for the given skill and highlights its button. It neither stores the choice
// nor resets the other buttons; SelectSkill does both first. For an unknown name the skill texts
// stay as they were.
void SkillPanelManager::updateExplainText(const std::string& skill) {
    const ProfileView p;
    if (const SkillKeys* keys = KeysOf(skill)) {
        SetImageColor(ButtonOf(skill), selectedColor);
        ui::SetText(ExplainText, Text(keys->full));
        // The effect is worked out from the profile's level and put into the unit's format, so
        // wings at level 3 pass "11.5" to the translated text.
        ui::SetText(upgradeText, Localization::GetString(kTableName, keys->unit, EffectValue(skill, p.Get(keys->level))));
        ui::SetText(upgradeAmountText, Localization::GetString(kTableName, "skill.amountUnit", p.Get(keys->stock)));
        ui::SetText(upgradeFix, Text(keys->fix));
    }
    if (p.canPlusAmount()) {
        if (!selectedSkill.empty()) {
            ui::SetText(upgradeFix, "");
            ui::SetText(amountFix, kPlusOne);
        }
        // A free upgrade adds stock and not a level, so the level's fix text written above is
        // cleared again.
        ui::SetText(upgradeFix, "");
    }
}

// Exactly one of the two arguments is filled. With "star" chosen, a free upgrade sends it as
// amountChoice and a paid one as skillName.
void SkillPanelManager::OnClickUpgrade() {
    if (ProfileView().canPlusAmount()) UpgradeSkill(std::nullopt, selectedSkill);
    else UpgradeSkill(selectedSkill, std::nullopt);
}

void SkillPanelManager::UpgradeSkill(const std::optional<std::string>& skillName,
                                     const std::optional<std::string>& amountChoice) {
    // Switched off before anything is sent, so a second press cannot send the request again while
    // the first is pending.
    if (confirmButton) confirmButton->interactable = false;
    engine::Log::Info("Upgrade request: upgradeSkill " + skillName.value_or("(none)") + ", amountChoice " +
                      amountChoice.value_or("(none)"));
    OnlineManager* online = OnlineManager::Instance();
    if (!online) {
        // Nothing was sent: the button stays off until something re-evaluates it.
        engine::Log::Error("Upgrade request not sent: no online services");
        return;
    }
    engine::Ref<SkillPanelManager> self(this);
    online->SendUpgradeRequest(skillName, amountChoice, confirmButton,
                               [self](bool success, const std::string& message) {
                                   // The reply can arrive after the panel is destroyed; it is then
                                   // dropped.
                                   if (self) self->OnUpgradeReply(success, message);
                               });
}

void SkillPanelManager::OnUpgradeReply(bool success, const std::string& message) {
    // A refusal changes no label, price or button here.
    if (!success) {
        engine::Log::Info("Upgrade refused: " + message);
        return;
    }
    // The labels are read from PlayerData and not from the reply, so the profile must already hold
    // the new values when this runs.
    updateSkillLevel();
    engine::Log::Info("Upgraded: " + selectedSkill);
    UpdateConfirmButtonState();
    LoadAvailableButton();
}

void SkillPanelManager::RegisterOperations() {
    using engine::Operations;
    using Json = Operations::Json;
    registered_ = true;
    engine::Ref<SkillPanelManager> self(this);
    // Wraps a method that takes a skill name. The arguments are checked before the panel, and each
    // failure returns false without calling the method. The name is copied into a string because
    // the handler lives on after this call.
    auto withSkill = [self](const char* name, void (SkillPanelManager::*op)(const std::string&)) {
        const std::string full = name;
        Operations::Register(full, [self, full, op](const Json& args, std::string* err) {
            if (!engine::ArgCount(args, 1, err)) return false;
            auto skill = engine::ArgString(args, 0, err);
            if (!skill) return false;
            if (!self) {
                // The caller may pass no place for the error text, so err is tested before it is
                // written.
                if (err) *err = full + ": no skill panel";
                return false;
            }
            ((*self).*op)(*skill);
            return true;
        });
    };
    // The same wrapper for methods without arguments; passing one is an error.
    auto plain = [self](const char* name, void (SkillPanelManager::*op)()) {
        const std::string full = name;
        Operations::Register(full, [self, full, op](const Json& args, std::string* err) {
            if (!engine::ArgCount(args, 0, err)) return false;
            if (!self) {
                if (err) *err = full + ": no skill panel";
                return false;
            }
            ((*self).*op)();
            return true;
        });
    };
    withSkill("SkillPanelManager.SelectSkill", &SkillPanelManager::SelectSkill);
    withSkill("SkillPanelManager.updateExplainText", &SkillPanelManager::updateExplainText);
    plain("SkillPanelManager.OnClickUpgrade", &SkillPanelManager::OnClickUpgrade);
    plain("SkillPanelManager.LoadAvailableButton", &SkillPanelManager::LoadAvailableButton);
    // The snapshot is built anew at each call, and is an empty object once the panel is gone.
    Operations::RegisterSection("skillsPanel", [self]() -> Json {
        if (!self) return Json::object();
        const SkillPanelManager& m = *self;
        // A label that is not set gives null, which keeps it apart from one showing an empty text.
        auto text = [](const engine::Ref<engine::Label>& l) { return l ? Json(l->text()) : Json(nullptr); };
        const ProfileView p;
        Json levels = Json::object();
        Json stocks = Json::object();
        // Uses the same table as the panel, so a skill added to kSkills appears in the snapshot
        // too.
        for (const SkillKeys& k : kSkills) {
            levels[k.skill] = p.Get(k.level);
            stocks[k.skill] = p.Get(k.stock);
        }
        // The outer levels come from the profile, those under texts from the labels, in the order
        // wings, star, tnt, heart. The two differ while the panel has not been redrawn after a
        // change.
        return {{"selectedSkill", m.selectedSkill},
                {"currentPrice", m.currentPrice},
                {"levels", levels},
                {"stocks", stocks},
                {"canPlusAmount", p.canPlusAmount()},
                {"confirmInteractable", m.confirmButton ? Json(m.confirmButton->interactable) : Json(nullptr)},
                {"rainbow", m.rainbow ? Json(m.rainbow->enabled()) : Json(nullptr)},
                {"texts",
                 {{"levels", {text(m.wingLevel), text(m.starLevel), text(m.tntLevel), text(m.heartLevel)}},
                  {"ExplainText", text(m.ExplainText)},
                  {"priceText", text(m.priceText)},
                  {"LevelText", text(m.LevelText)},
                  {"upgradeText", text(m.upgradeText)},
                  {"upgradeAmountText", text(m.upgradeAmountText)},
                  {"upgradeFix", text(m.upgradeFix)},
                  {"amountFix", text(m.amountFix)},
                  {"increaseAmountWarn", text(m.increaseAmountWarn)},
                  {"warnText", text(m.warnText)}}}};
    });
}

}  // namespace game
