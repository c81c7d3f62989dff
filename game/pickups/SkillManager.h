#pragma once
// The run's skill buttons. Four consumable skills are paid from the profile's
// stocks: wings, star, the tnt slot (which is the ammunition refill) and the
// heart each run their pickup's use and lower the stock by one in memory
// only (the next profile load replaces the stocks). Three passive actions:
// the double-speed run and the shield start their effects in the run context
// and lock their buttons for a while (3 s; the shield's duration); the shot
// fires once. The consumables test only the stock, so the keys "Skill1" to
// "Skill4" work while a button is locked; the passive run and shield test the
// button, so their keys meet the same lock. setSkillsAmountText refreshes the
// consumables' counts and locks at every entry into Playing. The locks run
// on SkillManager's own object with scaled time: a pause holds them.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingleInstance.h"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace game {

class WingItem;
class ImmortalStarItem;
class TNTItem;
class BulletItem;
class HeartPickup;

class SkillManager : public engine::Component {
public:
    static constexpr float kRunLockSeconds = 3.f;

    static SkillManager* Instance() { return instance_.get(); }

    // Scene data.
    engine::Ref<WingItem> wingItem;
    engine::Ref<ImmortalStarItem> immortalStarItem;
    engine::Ref<TNTItem> tNTItem;
    engine::Ref<BulletItem> bulletItem;
    engine::Ref<HeartPickup> heartPickup;
    engine::Ref<engine::Button> wingButton, immortalButton, tntButton, heartButton;
    engine::Ref<engine::Button> shieldButton, runX2Button, shootButton;
    engine::Ref<engine::Label> wingAmountText, starAmountText, tntAmountText, heartAmountText;

    void skillWings();
    void skillImmortal();
    // The ammunition refill: +100 bullets, capped.
    void skillTNT();
    void skillHeart();
    void passiveRun();
    void passiveShield();
    void passiveShoot();
    void setSkillsAmountText();

    // Scaled seconds until a passive button's lock ends (0 when unlocked).
    float runLockLeft() const;
    float shieldLockLeft() const;

    void Awake() override;
    void OnDestroy() override;

private:
    template <class Use>
    void Consume(int& stock, Use use, engine::Label* text, engine::Button* button);
    static void Refresh(int stock, engine::Label* text, engine::Button* button);
    void Lock(engine::Button& button, float seconds, double& lockEnd);
    void RegisterOperations();
    static engine::Routine LockRoutine(engine::Ref<engine::Button> button, float seconds);

    static engine::SingleInstance<SkillManager> instance_;
    bool registered_ = false;
    double runLockEnd_ = 0.0;
    double shieldLockEnd_ = 0.0;
};

}  // namespace game
