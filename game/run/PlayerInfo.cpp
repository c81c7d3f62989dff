/*
 * Holds the runner's life and ammunition and pushes changes to the health bar, the animator and
 * the UI. LoseLife and AddLife clamp life, refresh both displays and start or stop the low-health
 * warning. Start sends the initial values once, and Awake claims the single instance and registers
 * the operation and the section.
 */
#include "game/run/PlayerInfo.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "game/profile/PlayerData.h"
#include "game/run/CharacterTables.h"
#include "game/run/RefHolder.h"
#include "game/ui/UIManager.h"

namespace game {

engine::SingleInstance<PlayerInfo> PlayerInfo::instance_;

namespace {

engine::Routine RedScreenLoop(engine::Ref<PlayerInfo> self) {
    // The first flash comes at once, then one each second while life is below 2. The Ref is tested
    // again after each wait because the player may be gone.
    while (self && self->life < 2) {
        if (UIManager* shell = UIManager::Instance()) shell->StartRedScreen();
        co_await engine::Seconds{1.f};
    }
}

}  // namespace

void PlayerInfo::Awake() {
    // A second component stops here unregistered, so its OnDestroy leaves the first one's
    // operation and instance in place.
    if (!instance_.Claim(*this)) return;
    currentCharacter = engine::Prefs::GetString("CurrentCharacter", CharacterTables::kDefaultCharacter);
    engine::Log::Info("Current character: " + currentCharacter);

    registered_ = true;
    engine::Ref<PlayerInfo> self(this);
    using engine::Operations;
    Operations::Register("PlayerInfo.loadBullet", [self](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 0, err)) return false;
        if (!self) {
            if (err) *err = "PlayerInfo.loadBullet: no player info";
            return false;
        }
        self->loadBullet();
        return true;
    });
    engine::Operations::RegisterSection("playerInfo", [self]() -> engine::Operations::Json {
        if (!self) return engine::Operations::Json::object();
        return {{"currentCharacter", self->currentCharacter},
                {"runX2Duration", self->runX2Duration},
                {"shieldDuration", self->shieldDuration},
                {"maxLife", self->maxLife},
                {"life", self->life},
                {"bullets", self->bullets},
                {"maxBullets", self->maxBullets},
                {"damage", self->damage},
                {"critical", self->critical},
                {"dodge", self->dodge}};
    });
}

void PlayerInfo::Start() {
    UpdateHealthUI();
    UpdateAnimator();
}

void PlayerInfo::OnDestroy() {
    if (!registered_) return;
    registered_ = false;
    engine::Operations::Unregister("PlayerInfo.loadBullet");
    engine::Operations::UnregisterSection("playerInfo");
    instance_.Release(*this);
}

void PlayerInfo::loadBullet() {
    const PlayerData* profile = PlayerData::Instance();
    const int tntLevel = profile ? profile->skill_tnt : 0;
    // Level 1 adds nothing and each further level adds 3: 10 bullets at level 3 become 10 + 9 - 3
    // = 16. The sum starts from the current bullets, so repeated calls build on each other.
    const int amount = bullets + 3 * tntLevel - 3;
    bullets = amount;
    maxBullets = amount;
    if (UIManager* shell = UIManager::Instance()) shell->updateBullets(bullets, maxBullets);
}

void PlayerInfo::UpdateHealthUI() {
    if (!healthBarFill) return;
    // maxLife 0 would give NaN; an empty bar is the defined answer.
    healthBarFill->SetFillAmount(maxLife > 0 ? static_cast<float>(life) / static_cast<float>(maxLife) : 0.f);
}

void PlayerInfo::UpdateAnimator() {
    RefHolder* context = RefHolder::Instance();
    engine::GameObject* model = context ? context->playerModel.get() : nullptr;
    if (!model) return;
    if (auto* animator = model->GetComponentInChildren<engine::Animator>(true)) animator->SetInteger("Life", life);
}

void PlayerInfo::LoseLife(int amount) {
    // Never below zero: life 2 minus 3 gives 0.
    life = std::max(0, life - amount);
    UpdateAnimator();
    UpdateHealthUI();
    // lowHealth_ keeps a further hit at low life from starting a second loop beside the first.
    if (life <= 1 && !lowHealth_) {
        lowHealth_ = true;
        redScreenLoop_ = engine::StartRoutine(*this, RedScreenLoop(engine::Ref<PlayerInfo>(this)));
    }
    if (life <= 0) engine::Log::Info("Game over: no lives left");
}

void PlayerInfo::AddLife(int amount) {
    // Capped at maxLife: with life 2 of 3, adding 5 gives 3.
    life = std::min(maxLife, life + amount);
    UpdateAnimator();
    UpdateHealthUI();
    // The counterpart of the test in LoseLife. Clearing the flag lets the next drop to 1 start the
    // warning again, and stopping the routine here avoids waiting out its current second.
    if (life >= 2 && lowHealth_) {
        lowHealth_ = false;
        engine::StopRoutine(redScreenLoop_);
    }
}

}  // namespace game
