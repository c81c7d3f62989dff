/*
 * Connects the skill buttons to the pickups' uses and to the profile's stocks. Consumable skills
 * pass through Consume, which runs the use, lowers the stock and refreshes label and button. The
 * run and shield passives are limited by time instead: Lock disables the button and a routine
 * enables it again. Script operations call the same methods as the buttons, and the "skills"
 * section reports stocks, button states and remaining lock times.
 */
#include "game/pickups/SkillManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/Operations.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/pickups/BulletItem.h"
#include "game/pickups/HeartPickup.h"
#include "game/pickups/ImmortalStarItem.h"
#include "game/pickups/WingItem.h"
#include "game/profile/PlayerData.h"
#include "game/run/PlayerInfo.h"
#include "game/run/RefHolder.h"

namespace game {

engine::SingleInstance<SkillManager> SkillManager::instance_;

namespace {

using Json = engine::Operations::Json;

// Every operation of the skill buttons, by its name.
constexpr std::pair<const char*, void (SkillManager::*)()> kOperations[] = {
    {"skillWings", &SkillManager::skillWings},       {"skillImmortal", &SkillManager::skillImmortal},
    {"skillTNT", &SkillManager::skillTNT},           {"skillHeart", &SkillManager::skillHeart},
    {"passiveRun", &SkillManager::passiveRun},       {"passiveShield", &SkillManager::passiveShield},
    {"passiveShoot", &SkillManager::passiveShoot},   {"setSkillsAmountText", &SkillManager::setSkillsAmountText},
};

// Null means that there is no button, which keeps it apart from false for a disabled one.
Json ButtonState(const engine::Ref<engine::Button>& button) {
    return button ? Json(button->interactable) : Json(nullptr);
}

// The text is what the label shows, not the stock, so it is empty for a stock of 1 as well as for
// a missing label.
Json Consumable(int stock, const engine::Ref<engine::Button>& button, const engine::Ref<engine::Label>& text) {
    return {{"stock", stock}, {"interactable", ButtonState(button)}, {"text", text ? text->text() : ""}};
}

}  // namespace

void SkillManager::Awake() {
    // Only the instance that wins the claim registers, and registered_ records this so that
    // OnDestroy withdraws nothing it did not add.
    if (!instance_.Claim(*this)) return;
    RegisterOperations();
}

void SkillManager::OnDestroy() {
    instance_.Release(*this);
    if (!registered_) return;
    registered_ = false;
    // Walks the same table as the registration, so an entry added to kOperations is also removed
    // here.
    for (const auto& [name, op] : kOperations) engine::Operations::Unregister(std::string("SkillManager.") + name);
    engine::Operations::UnregisterSection("skills");
}

void SkillManager::RegisterOperations() {
    registered_ = true;
    engine::Ref<SkillManager> self(this);
    for (const auto& [name, op] : kOperations) {
        // The init-capture copies the member pointer into the callback, which outlives this loop;
        // the callback tests self on every call because the manager may be destroyed first.
        engine::Operations::Register(std::string("SkillManager.") + name,
                                     [self, op = op](const Json& args, std::string* error) {
                                         if (!engine::ArgCount(args, 0, error)) return false;
                                         if (!self) {
                                             if (error) *error = "SkillManager is gone";
                                             return false;
                                         }
                                         ((*self).*op)();
                                         return true;
                                     });
    }
    engine::Operations::RegisterSection("skills", [self]() -> Json {
        // A vanished manager reports an empty object, whereas a missing profile below reports
        // stocks of 0.
        if (!self) return Json::object();
        const PlayerData* p = PlayerData::Instance();
        return {
            {"wings", Consumable(p ? p->wingsAmount : 0, self->wingButton, self->wingAmountText)},
            {"star", Consumable(p ? p->starAmount : 0, self->immortalButton, self->starAmountText)},
            {"tnt", Consumable(p ? p->tntAmount : 0, self->tntButton, self->tntAmountText)},
            {"heart", Consumable(p ? p->heartAmount : 0, self->heartButton, self->heartAmountText)},
            {"runX2", {{"cooldownLeft", self->runLockLeft()}, {"interactable", ButtonState(self->runX2Button)}}},
            {"shield",
             {{"cooldownLeft", self->shieldLockLeft()}, {"interactable", ButtonState(self->shieldButton)}}},
            {"shoot", {{"interactable", ButtonState(self->shootButton)}}},
        };
    });
}

// The stock is a reference to the profile's own field, so the decrement changes the profile
// directly. An empty stock returns before the use, which also covers script calls that bypass the
// disabled button. Going from 2 to 1 clears the number but keeps the button; going from 1 to 0
// disables it.
template <class Use>
void SkillManager::Consume(int& stock, Use use, engine::Label* text, engine::Button* button) {
    if (stock <= 0) return;
    use();
    --stock;
    Refresh(stock, text, button);
}

void SkillManager::Refresh(int stock, engine::Label* text, engine::Button* button) {
    // A single one left shows no number.
    if (text) text->SetText(stock >= 2 ? std::to_string(stock) : std::string());
    // Disables at zero and leaves interactable as it was for any other stock.
    if (stock <= 0 && button) button->interactable = false;
}

// The four consumable skills differ only in the stock, use, label and button they hand to Consume;
// without a profile they do nothing.
void SkillManager::skillWings() {
    if (PlayerData* p = PlayerData::Instance())
        Consume(p->wingsAmount, [this] { if (wingItem) wingItem->useWing(); }, wingAmountText.get(),
                wingButton.get());
}

void SkillManager::skillImmortal() {
    if (PlayerData* p = PlayerData::Instance())
        Consume(p->starAmount, [this] { if (immortalStarItem) immortalStarItem->useImmortal(); },
                starAmountText.get(), immortalButton.get());
}

void SkillManager::skillTNT() {
    if (PlayerData* p = PlayerData::Instance())
        Consume(p->tntAmount, [this] { if (bulletItem) bulletItem->useAmmo(); }, tntAmountText.get(),
                tntButton.get());
}

void SkillManager::skillHeart() {
    if (PlayerData* p = PlayerData::Instance())
        Consume(p->heartAmount, [this] { if (heartPickup) heartPickup->useHeart(); }, heartAmountText.get(),
                heartButton.get());
}

// Brings all four labels in line with the profile without using anything up. A missing profile
// counts as empty stocks, which clears the labels and disables the buttons.
void SkillManager::setSkillsAmountText() {
    const PlayerData* p = PlayerData::Instance();
    Refresh(p ? p->wingsAmount : 0, wingAmountText.get(), wingButton.get());
    Refresh(p ? p->starAmount : 0, starAmountText.get(), immortalButton.get());
    Refresh(p ? p->tntAmount : 0, tntAmountText.get(), tntButton.get());
    Refresh(p ? p->heartAmount : 0, heartAmountText.get(), heartButton.get());
}

// The button's interactable flag doubles as the lock, so a script call during the lock is refused
// like a press. A missing button also refuses the skill.
void SkillManager::passiveRun() {
    if (!runX2Button || !runX2Button->interactable) return;
    if (RefHolder* context = RefHolder::Instance()) context->passiveBoost();
    Lock(*runX2Button, kRunLockSeconds, runLockEnd_);
}

void SkillManager::passiveShield() {
    if (!shieldButton || !shieldButton->interactable) return;
    if (RefHolder* context = RefHolder::Instance()) context->passiveShield();
    // The shield's lock length comes from the player's shieldDuration at this moment; without a
    // PlayerInfo it is 0 seconds.
    const PlayerInfo* info = PlayerInfo::Instance();
    Lock(*shieldButton, info ? static_cast<float>(info->shieldDuration) : 0.f, shieldLockEnd_);
}

// Unlike the other two passives, this one neither tests its button nor locks it.
void SkillManager::passiveShoot() {
    if (RefHolder* context = RefHolder::Instance()) context->passiveShoot();
}

// Keeps the lock in two forms: the end time serves the remaining-time report, and the routine does
// the actual unlocking. A 20-second lock set at time 100 stores 120, so at time 105 the report
// says 15.
void SkillManager::Lock(engine::Button& button, float seconds, double& lockEnd) {
    lockEnd = engine::Time::time() + seconds;
    engine::StartRoutine(*this, LockRoutine(engine::Ref<engine::Button>(&button), seconds));
}

// The button must exist when the routine begins, which both callers check. After the wait it may
// have been destroyed, so the Ref is tested again.
engine::Routine SkillManager::LockRoutine(engine::Ref<engine::Button> button, float seconds) {
    button->interactable = false;
    co_await engine::Seconds{seconds};
    if (button) button->interactable = true;
}

// The difference is taken in double and only then narrowed, which keeps it exact when the clock
// has grown large. Once the end time has passed it would be negative, so it is held at 0.
float SkillManager::runLockLeft() const {
    return std::max(0.f, static_cast<float>(runLockEnd_ - engine::Time::time()));
}

float SkillManager::shieldLockLeft() const {
    return std::max(0.f, static_cast<float>(shieldLockEnd_ - engine::Time::time()));
}

}  // namespace game
