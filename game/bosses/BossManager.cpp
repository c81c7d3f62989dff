/*
 * Runs the cycle of boss fights and opens it to scripts. BossLoop waits for a run in play and for
 * canSpawnBoss, rolls, clears the flag and shows a boss through SwitchToNextBoss; the boss's own
 * death routine sets the flag again, which lets the loop past its gate. SpawnBoss does the same
 * for a named boss and restarts the loop so that no older roll survives. The operations registered
 * in Awake call these methods and the bosses' KillBoss and TakeHit, and OnDestroy takes them away
 * again.
 */
#include "game/bosses/BossManager.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/bosses/BatBoss.h"
#include "game/bosses/BatMinion.h"
#include "game/bosses/GoldItem.h"
#include "game/bosses/HomingMissile.h"
#include "game/bosses/RabbitBoss.h"
#include "game/bosses/SlimeBoss.h"
#include "game/bosses/SlimeMinion.h"
#include "game/bosses/UFOBoss.h"
#include "game/pickups/BulletItem.h"
#include "game/pickups/SkillManager.h"
#include "game/pickups/WingItem.h"
#include "game/effects/AudioManager.h"
#include "game/run/GameManager.h"
#include "game/run/RefHolder.h"
#include "game/ui/UIManager.h"

namespace game {

engine::SingleInstance<BossManager> BossManager::instance_;

namespace {

using Json = engine::Operations::Json;

// The skill buttons' references the scheduler uses; null without a skill manager.
WingItem* Wings() {
    SkillManager* skills = SkillManager::Instance();
    return skills ? skills->wingItem.get() : nullptr;
}
BulletItem* Ammo() {
    SkillManager* skills = SkillManager::Instance();
    return skills ? skills->bulletItem.get() : nullptr;
}
engine::Button* ShootButton() {
    SkillManager* skills = SkillManager::Instance();
    return skills ? skills->shootButton.get() : nullptr;
}

constexpr const char* kSwitchOp = "BossManager.SwitchToNextBoss";
constexpr const char* kSpawnOp = "BossManager.SpawnBoss";
// Each entry must equal the className in that boss's profile, because the handlers find their boss
// by comparing the two.
constexpr const char* kBossClasses[] = {"BatBoss", "SlimeBoss", "RabbitBoss", "UFOBoss"};

BossBase* BossOf(const engine::Ref<engine::GameObject>& object) {
    return object ? object->GetComponent<BossBase>() : nullptr;
}

Json Position(const engine::GameObject& go) {
    const engine::Vec3 p = go.transform().position();
    return Json::array({p.x, p.y, p.z});
}

template <class T>
Json LiveOf() {
    Json list = Json::array();
    for (T* c : engine::FindObjectsOfType<T>())
        if (!c->gameObject().destroyPending()) list.push_back({{"position", Position(c->gameObject())}});
    return list;
}

}  // namespace

void BossManager::Awake() {
    // A device with nothing stored reads 1, so the tutorial is due until CloseBossTutorial stores
    // 0.
    isbosstutorial = engine::Prefs::GetInt(kTutorialKey, 1) == 1;
    // A copy that fails the claim stops here with registered_ still false, which keeps its
    // OnDestroy from removing the first copy's operations.
    if (!instance_.Claim(*this)) return;
    RegisterOperations();
}

void BossManager::Start() {
    for (auto& boss : bosses)
        if (boss) boss->SetActive(false);
    loop_ = engine::StartRoutine(*this, BossLoop());
}

void BossManager::OnDestroy() {
    if (!registered_) return;
    registered_ = false;
    engine::Operations::Unregister(kSwitchOp);
    engine::Operations::Unregister(kSpawnOp);
    for (const char* cls : kBossClasses) {
        engine::Operations::Unregister(std::string(cls) + ".KillBoss");
        engine::Operations::Unregister(std::string(cls) + ".Damage");
    }
    engine::Operations::UnregisterSection("bosses");
    instance_.Release(*this);
}

engine::Routine BossManager::BossLoop() {
    engine::Ref<BossManager> self(this);
    auto playing = [] {
        GameManager* gm = GameManager::Instance();
        return gm && gm->CurrentState() == GameState::Playing;
    };
    // By reference: `self` lives in this routine's frame, which outlasts every
    // check of the wait (a stopped routine's waits are never checked), and a
    // capture this small is kept without an allocation at each wait.
    auto free = [&self] { return self && self->canSpawnBoss; };
    // A failed roll comes back here and passes both gates and the wait again, so rolls are at
    // least waitTime apart.
    while (self) {
        co_await engine::Until(playing);
        co_await engine::Until(free);
        co_await engine::Seconds{static_cast<float>(self->waitTime)};
        // The state is not looked at again: a roll may succeed after the run left Playing.
        RefHolder* context = RefHolder::Instance();
        const bool warpShowing = context && context->warpPlane && context->warpPlane->activeSelf();
        // Random::Value() stands first, so a number is drawn even while isBossOn is false. With a
        // chance of 0.55 a success takes 1 / 0.55, about 1.8 rolls on average, or some 3.6 s of
        // waiting at a waitTime of 2.
        if (!(engine::Random::Value() < kRollChance && self->isBossOn && !warpShowing)) continue;
        // Cleared ahead of the announcement, so after the switch the loop is held at its second
        // gate until KillingBoss sets it again.
        self->canSpawnBoss = false;
        if (WingItem* wings = Wings()) wings->ShowBossEffect();
        if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFXByName("BossSpawning");
        co_await engine::Seconds{kAnnounceSeconds};
        if (!self) co_return;
        engine::Log::Info(std::string("Loop:") + (self->isbosstutorial ? "True" : "False"));
        // No wait lies between this and the switch, so the boss is shown although the time scale
        // is already 0.
        if (self->isbosstutorial) self->OpenBossTutorial();
        if (AudioManager* audio = AudioManager::Instance()) audio->PlayMeetBossSound();
        self->SwitchToNextBoss();
    }
}

void BossManager::OpenBossTutorial() {
    UIManager* ui = UIManager::Instance();
    if (ui && ui->bossTutorial) ui->bossTutorial->SetActive(true);
    engine::Time::SetTimeScale(0.f);
    if (BulletItem* ammo = Ammo()) {
        ammo->useAmmo();
        ammo->useAmmo();
    }
    engine::Button* button = ShootButton();
    if (!button) return;
    // The press on this button is what ends the tutorial, so it has to accept one whatever state
    // it was left in.
    button->interactable = true;
    // One listener while the tutorial is up; a second boss before the press adds none.
    if (tutorialListener_ < 0)
        tutorialListener_ = button->onClick.AddListener([self = engine::Ref<BossManager>(this)] {
            if (self) self->CloseBossTutorial();
        });
}

void BossManager::CloseBossTutorial() {
    // A token of -1 means no listener was added; setting it back lets a later tutorial add one.
    if (tutorialListener_ >= 0) {
        if (engine::Button* button = ShootButton()) button->onClick.RemoveListener(tutorialListener_);
        tutorialListener_ = -1;
    }
    UIManager* ui = UIManager::Instance();
    if (ui && ui->bossTutorial) ui->bossTutorial->SetActive(false);
    engine::Prefs::SetInt(kTutorialKey, 0);
    engine::Prefs::Save();
    engine::Time::SetTimeScale(1.f);
    isbosstutorial = false;
    engine::Log::Info("🎓 จบบทสอนบอส กลับสู่การเล่นปกติ");
}

void BossManager::onBossDied() {
    if (WingItem* wings = Wings()) wings->HideEffect();
}

void BossManager::SwitchToNextBoss() {
    if (bosses.empty()) {
        engine::Log::Error("BossManager: no boss in the scene to switch to");
        return;
    }
    // All are hidden first, the drawn one included, so a boss drawn twice running is disabled and
    // enabled again and starts a new fight.
    for (auto& boss : bosses)
        if (boss) boss->SetActive(false);
    // Relies on Range leaving out its upper bound: four entries give 0 to 3.
    const int index = engine::Random::Range(0, static_cast<int>(bosses.size()));
    if (!bosses[index]) {
        engine::Log::Error("BossManager: boss " + std::to_string(index) + " is missing");
        return;
    }
    bosses[index]->SetActive(true);
}

bool BossManager::SpawnBoss(const std::string& name) {
    for (auto& boss : bosses) {
        BossBase* body = BossOf(boss);
        // The name is matched before anything changes, so an unknown one returns false with the
        // current fight untouched.
        if (!body || name != body->Profile().name) continue;
        for (auto& other : bosses)
            if (other) other->SetActive(false);
        // Must be false before the new loop starts, or that loop could roll for another boss
        // during this fight.
        canSpawnBoss = false;
        // The loop starts again at its gates, as after an announcement: a roll
        // it was waiting to make, or a switch it had announced, would otherwise
        // bring another boss in over this fight.
        engine::StopRoutine(loop_);
        boss->SetActive(true);
        loop_ = engine::StartRoutine(*this, BossLoop());
        return true;
    }
    return false;
}

// A dying boss still counts until KillingBoss hides it, so callers that need a live one check
// isAlive too.
engine::GameObject* BossManager::ActiveBoss() const {
    for (auto& boss : bosses)
        if (boss && boss->activeSelf()) return boss.get();
    return nullptr;
}

void BossManager::RegisterOperations() {
    using engine::Operations;
    registered_ = true;
    // The handlers outlive this call, so they keep a reference they can test for a destroyed
    // scheduler instead of a bare this.
    engine::Ref<BossManager> self(this);
    Operations::Register(kSwitchOp, [self](const Json& args, std::string* err) {
        if (!engine::ArgCount(args, 0, err)) return false;
        if (!self || self->bosses.empty()) {
            if (err) *err = std::string(kSwitchOp) + ": no boss in the scene";
            return false;
        }
        self->SwitchToNextBoss();
        return true;
    });
    Operations::Register(kSpawnOp, [self](const Json& args, std::string* err) {
        if (!engine::ArgCount(args, 1, err)) return false;
        auto name = engine::ArgString(args, 0, err);
        if (!name) return false;
        if (!self || !self->SpawnBoss(*name)) {
            if (err) *err = std::string(kSpawnOp) + ": no boss named \"" + *name + "\" (Bat, Slime, Rabbit, UFO)";
            return false;
        }
        return true;
    });
    // A boss's operations act only while it fights: shown and alive.
    auto fighting = [self](const std::string& cls, std::string* err) -> BossBase* {
        // Requiring isAlive refuses the seconds in which a dead boss is still shown, which keeps
        // KillBoss from running twice in one fight.
        if (self)
            for (auto& boss : self->bosses) {
                BossBase* body = BossOf(boss);
                if (body && cls == body->Profile().className && boss->activeSelf() && body->isAlive) return body;
            }
        if (err) *err = cls + ": not in a fight";
        return nullptr;
    };
    for (const char* cls : kBossClasses) {
        const std::string name = cls;
        Operations::Register(name + ".KillBoss", [fighting, name](const Json& args, std::string* err) {
            if (!engine::ArgCount(args, 0, err)) return false;
            BossBase* body = fighting(name, err);
            if (!body) return false;
            body->KillBoss();
            return true;
        });
        // Damage as a shot of that size would do, never critical.
        Operations::Register(name + ".Damage", [fighting, name](const Json& args, std::string* err) {
            if (!engine::ArgCount(args, 1, err)) return false;
            auto amount = engine::ArgInt(args, 0, err);
            if (!amount) return false;
            // Arguments are checked before the fight, so a bad amount is reported even when no
            // boss is out. A negative one would heal the boss, since TakeHit subtracts it.
            if (*amount < 0) {
                if (err) *err = name + ".Damage: the amount must not be negative";
                return false;
            }
            BossBase* body = fighting(name, err);
            if (!body) return false;
            // No shot exists here, so the number appears at the boss. TakeHit can end the fight:
            // 50 against 40 health leaves -10 and calls KillBoss.
            body->TakeHit(*amount, false, body->transform().position());
            return true;
        });
    }
    Operations::RegisterSection("bosses", [self]() -> Json {
        if (!self) return Json::object();
        Json out = Json::object();
        engine::GameObject* active = self->ActiveBoss();
        BossBase* body = active ? active->GetComponent<BossBase>() : nullptr;
        if (body) {
            out["active"] = body->Profile().className;
            out["isAlive"] = body->isAlive;
            out["bossLevel"] = body->bossLevel;
            out["bossHealth"] = body->bossHealth;
            out["bossMaxHealth"] = body->MaxHealth();
            out["position"] = Position(*active);
        } else {
            out["active"] = nullptr;
        }
        out["canSpawnBoss"] = self->canSpawnBoss;
        out["isBossOn"] = self->isBossOn;
        out["isObstaclesOn"] = self->isObstaclesOn;
        out["batMinions"] = LiveOf<BatMinion>();
        out["slimeMinions"] = LiveOf<SlimeMinion>();
        out["missiles"] = LiveOf<HomingMissile>();
        // Platforms come from the UFO's own list, even while that boss is hidden; empty entries
        // and those about to be destroyed are skipped.
        Json platforms = Json::array();
        for (auto& boss : self->bosses)
            if (auto* ufo = boss ? boss->GetComponent<UFOBoss>() : nullptr)
                for (auto& platform : ufo->activePlatforms)
                    if (platform && !platform->destroyPending()) platforms.push_back({{"position", Position(*platform)}});
        out["platforms"] = platforms;
        out["chests"] = LiveOf<GoldItem>();
        return out;
    });
}

}  // namespace game
