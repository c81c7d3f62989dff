/*
 * Builds the game scene, runs one frame and collects the objects that pickup tests act on, so a
 * case can call the pickup code directly and then read what it changed. The singletons are fetched
 * first, because the runner's components are reached through the run context. Sound checks work by
 * marking a place in the audio system's event list and later reading what follows it. Effect
 * checks read the text on screen and not the timers behind it.
 */
#pragma once
// The game scene with the pickups, the skill buttons and the effect strip,
// stepped by hand; the profile, run statistics and run record at hand, and
// the sounds played since a mark.
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Label.h"
#include "game/pickups/BulletItem.h"
#include "game/pickups/EffectUI.h"
#include "game/pickups/HeartPickup.h"
#include "game/pickups/ImmortalStarItem.h"
#include "game/pickups/ItemManager.h"
#include "game/pickups/MagnetManager.h"
#include "game/pickups/SkillManager.h"
#include "game/pickups/SuperJumpItem.h"
#include "game/pickups/TNTItem.h"
#include "game/pickups/WingItem.h"
#include "game/profile/PlayerData.h"
#include "game/progress/FinishTrigger.h"
#include "game/run/GameManager.h"
#include "game/run/PlayerInfo.h"
#include "game/run/PlayerMovement.h"
#include "game/run/RefHolder.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {

class PickupsTest : public RunCoreTest {
protected:
    void SetUp() override {
        RunCoreTest::SetUp();
        BuildGame();
        Step();
        context = RefHolder::Instance();
        profile = PlayerData::Instance();
        record = FinishTrigger::Instance();
        skills = SkillManager::Instance();
        placement = ItemManager::Instance();
        strip = EffectUI::Instance();
        ASSERT_TRUE(context && profile && record && skills && placement && strip);
        info = context->thePlayer->GetComponent<PlayerInfo>();
        movement = context->thePlayer->GetComponent<PlayerMovement>();
        ASSERT_TRUE(info && movement);
        // A static flag, so an earlier test could have left it on.
        RefHolder::isImmortal = false;
    }

    template <class T>
    T* Item() const {
        return world.FindObjectOfType<T>(true);
    }
    void Play() { GameManager::Instance()->SetGameState(GameState::Playing); }

    // Clip names played from now on, in order (see ClipsSinceMark).
    void MarkSounds() { soundMark_ = world.GetSystem<engine::AudioSystem>().events().size(); }
    // Reading does not move the mark, so a second call returns the same clips plus later ones.
    // Stop events are left out, and without a mark the list begins at the first event.
    std::vector<std::string> ClipsSinceMark() {
        std::vector<std::string> clips;
        const auto& events = world.GetSystem<engine::AudioSystem>().events();
        for (size_t i = soundMark_; i < events.size(); ++i)
            if (events[i].kind != engine::AudioEventKind::Stop) clips.push_back(events[i].clipName());
        return clips;
    }
    // The effect strip's counter text of a name, "" when hidden.
    std::string Counter(const std::string& name) const {
        // An unknown name gives "no entry" and not "", so a misspelt name cannot pass for a hidden
        // counter.
        for (const NamedEffectUI& e : strip->effects)
            if (e.name == name) return e.timerText->gameObject().activeSelf() ? e.timerText->text() : "";
        return "no entry";
    }

    RefHolder* context = nullptr;
    PlayerData* profile = nullptr;
    FinishTrigger* record = nullptr;
    SkillManager* skills = nullptr;
    ItemManager* placement = nullptr;
    EffectUI* strip = nullptr;
    PlayerInfo* info = nullptr;
    PlayerMovement* movement = nullptr;

private:
    size_t soundMark_ = 0;
};

}  // namespace game::testing
