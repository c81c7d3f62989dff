// UIManager: Play, the plain start button, the mascot's dash and the filling
// of the game-over panel.
#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/l10n/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/progress/IsoTime.h"
#include "game/progress/FinishTrigger.h"
#include "game/profile/PlayerData.h"
#include "game/effects/AudioManager.h"
#include "game/progress/LeaderboardLineController.h"
#include "game/progress/MoveCheckpoint.h"
#include "game/progress/PointInfo.h"
#include "game/run/GameManager.h"
#include "game/run/PlayerInfo.h"
#include "game/run/PlayerMovement.h"
#include "game/run/RefHolder.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiShared.h"
#include "game/online/AdsManager.h"
#include "game/online/OnlineManager.h"
#include "game/pickups/ItemManager.h"
#include "game/profile/PlayerData.h"
#include "game/progress/FinishTrigger.h"
#include "game/progress/IsoTime.h"

namespace game {

namespace {

// Two units of speed per 100,000 points of total score, with no upper limit here: a run starting
// at 50,000 gains 1.0, one starting at 250,000 gains 5.0.
constexpr float kSpeedBonusPerScore = 2.f / 100000.f;
constexpr float kStartInvulnerableSeconds = 5.f;
constexpr float kStartDashSpeed = 40.f;
constexpr float kStartDashSeconds = 5.f;
constexpr float kHeartChancePerLevel = 0.003f;  // the heart pickup's chance per heart-skill level
// The mascot runs 38 units ahead in four seconds, then slides 5 back in one, so it ends 33 units
// ahead of where it stood.
constexpr float kZorbelDistance = 38.f;
constexpr float kZorbelSeconds = 4.f;
constexpr float kZorbelBack = 5.f;
constexpr float kZorbelBackSeconds = 1.f;

void CrossFadeRun(engine::GameObject* model, float normalizedTransition) {
    if (!model) return;
    if (auto* animator = model->GetComponentInChildren<engine::Animator>(true))
        animator->CrossFade("Run", normalizedTransition);
}

// Fast at first and slowing towards the end: halfway through the time (t = 0.5) it gives 0.75.
// Past t = 1 the curve falls again, so callers pass an elapsed time below a duration greater than
// zero.
float EaseOut(float elapsed, float duration) {
    const float t = elapsed / duration;
    return std::clamp(1.f - (1.f - t) * (1.f - t), 0.f, 1.f);
}

}  // namespace

// Bands are tested from the farthest down and the first match wins, so their order matters. The
// limits are exclusive: exactly 30,000 pays 4. At 60,000 a run pays 10 when the global best is
// 50,000, but 7 when it is 70,000.
int UIManager::CoinMultiplier(float z, float highestScoreGlobal) {
    // A new global best past 30,000 pays ten times.
    if (z > highestScoreGlobal && z > 30000.f) return 10;
    if (z > 50000.f) return 7;
    if (z > 30000.f) return 5;
    if (z > 20000.f) return 4;
    if (z > 10000.f) return 3;
    if (z > 5000.f) return 2;
    return 1;
}

// Prepares the run from the player's skills, outfit and saved progress, then starts it. Managers
// are looked up one by one and a missing one skips its own step only, so the state still turns to
// Playing without, say, a leaderboard.
void UIManager::CallPlayFunction() {
    RefHolder* context = RefHolder::Instance();
    PlayerInfo* info = PlayerInfo::Instance();
    if (context) {
        context->handleCharactersSkills();
        context->handleClothStat();
    }
    if (info) info->loadBullet();
    // The heart pickup's chance rises by 0.003 a heart-skill level.
    if (ItemManager* items = ItemManager::Instance(); items && !items->spawnChances.empty())
        if (const PlayerData* profile = PlayerData::Instance())
            items->spawnChances.front() += kHeartChancePerLevel * static_cast<float>(profile->skill_heart);
    if (MoveCheckpoint* gate = checkpoint ? checkpoint->GetComponent<MoveCheckpoint>() : nullptr)
        gate->setNewCheckPoint();
    // Read after the checkpoint: the total includes the offset it starts from.
    const float total = PointInfo::Instance() ? PointInfo::Instance()->totalScore : 0.f;
    PlayerMovement* movement =
        context && context->thePlayer ? context->thePlayer->GetComponent<PlayerMovement>() : nullptr;
    // Both speed fields get the same bonus, which keeps the difference between them unchanged. It
    // is added before the dash below is requested.
    if (movement) {
        const float bonus = total * kSpeedBonusPerScore;
        movement->forwardSpeed += bonus;
        movement->RealForwardSpeed += bonus;
    }
    closeEditMode();
    // Invulnerability and dash are both asked for five seconds, so the player is covered for as
    // long as the dash lasts. Changing one constant means looking at the other.
    if (context) {
        context->StartImmortalBlink(kStartInvulnerableSeconds);
        context->BoostForwardSpeed(kStartDashSpeed, kStartDashSeconds);
    }
    if (auto* audio = AudioManager::Instance()) audio->RandomPlayBossKillSound();
    if (LeaderboardLineController* rival = LeaderboardLineController::Instance()) rival->InitStartingIndex();
    if (context) CrossFadeRun(context->playerModel.get(), 0.02f);
    if (GameManager* manager = GameManager::Instance()) manager->SetGameState(GameState::Playing);
    // The routine runs on over later frames while Play carries on at once; it hides the mascot
    // itself when its last leg is done.
    if (Zorbel) {
        engine::StartRoutine(*this, MoveForwardSmooth(Zorbel, kZorbelDistance, kZorbelSeconds));
        CrossFadeRun(Zorbel.get(), 0.1f);
    }
    if (FinishTrigger* record = FinishTrigger::Instance()) record->sessionStartTime = IsoTime::UtcNow();
    ui::Show(mainMenu, false);
    // Without a PlayerInfo the starting hearts are recorded as 0.
    if (FinishTrigger* record = FinishTrigger::Instance()) record->heartStart = info ? info->maxLife : 0;
    if (auto* audio = AudioManager::Instance()) audio->StartPlaying();
    if (OnlineManager* online = OnlineManager::Instance()) online->LoadHighestScore();
}

// Gives a positive number of credits; the caller negates it to charge. 99,999.9 is cut to 99,999
// and costs 1, 100,000 costs 2 and 250,000 costs 3.
int UIManager::CreditContinuePrice(float totalScore) {
    // Cut to a whole number first, then whole hundred-thousands: 1 below 100,000.
    const int total = static_cast<int>(totalScore);
    return 1 + total / 100000;
}

// BeginContinue is tested last, so no continue is left pending when the online manager is missing.
// Once it has succeeded, each answer has to end it: OnRespawn on success, CancelContinue on
// refusal.
void UIManager::onUseCreditClick() {
    RefHolder* context = RefHolder::Instance();
    OnlineManager* online = OnlineManager::Instance();
    // One continue at a time: both continue buttons stay locked while this one
    // waits for the server, and a continue needs GameOver with continues left.
    if (!context || !online || !context->BeginContinue()) {
        engine::Log::Warning("Credit continue refused: no continue can start now");
        return;
    }
    // The price is fixed from the score at the moment of the click, not when the answer arrives.
    const float total = PointInfo::Instance() ? PointInfo::Instance()->totalScore : 0.f;
    SetContinueButtons(false);
    const int change = -CreditContinuePrice(total);
    // The answer may come after this manager is gone, so its uses of self are guarded. The run and
    // the profile are looked up afresh and are still updated in that case.
    engine::Ref<UIManager> self(this);
    online->SubmitCreditChange(change, [self](bool success, const std::string& message, int changed) {
        engine::Log::Info("creditHandle: " + message);
        RefHolder* run = RefHolder::Instance();
        if (success) {
            engine::Log::Info("Credit changed by " + std::to_string(changed));
            // Added with its sign: a charge of 3 has to arrive as -3 to lower the credit.
            if (PlayerData* profile = PlayerData::Instance()) profile->credit += changed;
            if (run) run->OnRespawn();
        } else {
            if (run) run->CancelContinue();
            if (self) self->ShowError(message);
        }
        // Comes after the respawn or the cancel, because SetContinueButtons reads the number of
        // continues as it stands then.
        if (self) self->SetContinueButtons(true);
    });
    // Marks the request as handed over; it says nothing about the server's answer.
    engine::Log::Info("Done credit");
}

// Only "Respawn" takes part in the continue bookkeeping; other reward types go straight to the
// advert manager without a callback. The manager is checked before BeginContinue, so its absence
// cannot leave a continue pending.
void UIManager::ShowRewardedAd(const std::string& rewardType) {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        engine::Log::Warning("No advert manager: " + rewardType + " not asked for");
        return;
    }
    if (rewardType != "Respawn") {
        ads->ShowRewardedAd(rewardType);
        return;
    }
    // The same single continue as the credit one: GameOver, continues left,
    // none pending; both buttons stay locked until the advert has ended.
    RefHolder* context = RefHolder::Instance();
    if (!context || !context->BeginContinue()) {
        engine::Log::Warning("Advert continue refused: no continue can start now");
        return;
    }
    SetContinueButtons(false);
    engine::Ref<UIManager> self(this);
    ads->ShowRewardedAd(rewardType, [self](bool rewarded) {
        // A reward has run the continue (OnRespawn ends it); otherwise it is released.
        if (!rewarded)
            if (RefHolder* run = RefHolder::Instance()) run->CancelContinue();
        if (self) self->SetContinueButtons(true);
    });
}

// Passing true is only a request: the buttons open if continues are left as well, and stay locked
// at 0 or without a RefHolder. Passing false locks both in any case.
void UIManager::SetContinueButtons(bool usable) {
    // With no continues left the game-over filling has locked them for good.
    RefHolder* context = RefHolder::Instance();
    const bool left = context && context->RespawnAmount > 0;
    if (respawnButton) respawnButton->interactable = usable && left;
    if (creditButton) creditButton->interactable = usable && left;
}

// Only sets the state and hides the menu; none of the preparation in CallPlayFunction (skills,
// speed bonus, dash, record times) happens here.
void UIManager::StartGameButton() {
    if (GameManager* manager = GameManager::Instance()) manager->SetGameState(GameState::Playing);
    ui::Show(mainMenu, false);
}

// Moves the object along z in two eased legs: from z = 0 with a distance of 38 it reaches 38, then
// returns to 33. The reference is taken by value so that the coroutine keeps its own across the
// waits. A duration of 0 skips the first loop and jumps to its end point.
engine::Routine UIManager::MoveForwardSmooth(engine::Ref<engine::GameObject> obj, float forwardDistance,
                                             float duration) {
    if (!obj) co_return;
    const engine::Vec3 start = obj->transform().position();
    const engine::Vec3 forwardEnd = start + engine::Vec3(0.f, 0.f, forwardDistance);
    float elapsed = 0.f;
    while (elapsed < duration) {
        obj->transform().SetPosition(glm::mix(start, forwardEnd, EaseOut(elapsed, duration)));
        elapsed += engine::Time::deltaTime();
        co_await engine::NextFrame{};
        // The object may be destroyed while the routine waits for a frame, so it is tested again
        // after each wait before its transform is touched.
        if (!obj) co_return;
    }
    // The loop stops before the eased value reaches 1, so the exact end point is set here; the
    // second leg starts from it.
    obj->transform().SetPosition(forwardEnd);
    const engine::Vec3 backEnd = forwardEnd - engine::Vec3(0.f, 0.f, kZorbelBack);
    elapsed = 0.f;
    while (elapsed < kZorbelBackSeconds) {
        obj->transform().SetPosition(glm::mix(forwardEnd, backEnd, EaseOut(elapsed, kZorbelBackSeconds)));
        elapsed += engine::Time::deltaTime();
        co_await engine::NextFrame{};
        if (!obj) co_return;
    }
    obj->transform().SetPosition(backEnd);
    // The mascot, whichever object dashed.
    engine::Ref<UIManager> self = instance_.ref();
    // The manager is looked up only after both legs, so one that has gone by then is simply
    // skipped.
    if (self) ui::Show(self->Zorbel, false);
}

void UIManager::FillGameOverPanel() {
    RefHolder* context = RefHolder::Instance();
    const int respawns = context ? context->RespawnAmount : 0;
    ui::SetText(respawnButtonText, engine::Localization::GetString(kTableName, "gameover.respawn") + " (" +
                                       std::to_string(respawns) + ")");
    // This only locks. With continues left the buttons keep the state they had.
    if (respawns <= 0) {
        if (respawnButton) respawnButton->interactable = false;
        if (creditButton) creditButton->interactable = false;
    }
    ui::Show(fadeOut, true);
    // The multiplier goes by the player's z position, not by PointInfo's total score.
    const float z = context && context->thePlayer ? context->thePlayer->transform().position().z : 0.f;
    PlayerData* profile = PlayerData::Instance();
    // With no profile the global best counts as 0, so a distance past 30,000 takes the tenfold
    // rate.
    const int multiplier = CoinMultiplier(z, profile ? profile->highestScoreGlobal : 0.f);
    const int coins = PointInfo::coinCount;
    // With 12 coins at z = 12,000 the labels read "Coins : 12 X3" and "Total : 36". The product is
    // only displayed here; no balance changes.
    ui::SetText(coin_gov, "Coins : " + std::to_string(coins) + " X" + std::to_string(multiplier));
    ui::SetText(totalCoin_gov, "Total : " + std::to_string(multiplier * coins));
    ui::SetText(creditAmountGOV, std::to_string(profile ? profile->credit : 0));
}

}  // namespace game
