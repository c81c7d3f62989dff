/*
 * Runs the game's state machine. SetGameState stores the new state, logs and traces it, performs
 * that state's side effects and finally invokes the event. TogglePause and BackToMainMenu both
 * change state through it, and the operations registered in Awake expose the same three methods by
 * name. Other managers are looked up at the moment of use and skipped when absent, so a state
 * change goes through without them.
 */
#include "game/run/GameManager.h"

#include "game/pickups/SkillManager.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "game/effects/AudioManager.h"
#include "game/online/AdsManager.h"
#include "game/online/OnlineManager.h"
#include "game/progress/SoundFxExtra.h"
#include "game/progress/music.h"

namespace game {

engine::SingleInstance<GameManager> GameManager::instance_;

void GameManager::Awake() {
    // A manager that fails the claim stops here with registered_ still false. OnDestroy then
    // returns early and leaves the operations and the instance of the claiming manager alone.
    if (!instance_.Claim(*this)) return;
    currentState_ = GameState::Login;
    RegisterOperations();
}

void GameManager::OnDestroy() {
    if (!registered_) return;
    UnregisterOperations();
    instance_.Release(*this);
}

void GameManager::SetGameState(GameState newState) {
    if (newState == currentState_) return;
    const GameState previous = currentState_;
    // Stored before the side effects and the event, so whatever they call already reads the new
    // state from CurrentState.
    currentState_ = newState;
    engine::Log::Info("Game state: " + std::string(GameStateName(newState)));
    if (engine::Trace::Enabled())
        engine::Trace::Emit("state", {{"from", GameStateName(previous)}, {"to", GameStateName(newState)}});

    switch (newState) {
        case GameState::MainMenu:
            if (auto* ads = AdsManager::Instance()) ads->SetFullScreenMode();
            if (auto* online = OnlineManager::Instance()) online->LoadPlayerDataFromStore();
            break;
        case GameState::Playing:
            if (SkillManager* skills = SkillManager::Instance()) skills->setSkillsAmountText();
            // Resuming from Paused also comes through here, which is what sets time running again.
            engine::Time::SetTimeScale(1.f);
            break;
        case GameState::GameOver:
            // The coin accumulator, then the hit accumulator: the run record's
            // integrity values are written before the jingle.
            if (auto* coins = music::Instanace()) coins->musicPlayVictory();
            if (auto* hits = SoundFxExtra::Instance()) hits->IncreasePitch();
            if (auto* audio = AudioManager::Instance()) audio->PlayLose();
            break;
        case GameState::Winning:
            if (auto* coins = music::Instanace()) coins->musicPlayVictory();
            if (auto* hits = SoundFxExtra::Instance()) hits->IncreasePitch();
            if (auto* audio = AudioManager::Instance()) audio->PlayVictory();
            break;
        case GameState::Paused:
            // Stays 0 until Playing or BackToMainMenu sets it to 1; the other cases do not touch
            // the time scale.
            engine::Time::SetTimeScale(0.f);
            break;
        case GameState::Login:
            break;
    }

    if (!OnGameStateChanged.Empty()) OnGameStateChanged.Invoke(currentState_);
}

void GameManager::TogglePause() {
    if (auto* audio = AudioManager::Instance()) audio->PlayClick2();
    // The second test must stay an else: as a separate if it would see the fresh Paused and resume
    // at once.
    if (currentState_ == GameState::Playing) SetGameState(GameState::Paused);
    else if (currentState_ == GameState::Paused) SetGameState(GameState::Playing);
}

void GameManager::BackToMainMenu() {
    engine::SceneManager::ReloadActiveScene();
    // The MainMenu case leaves the time scale alone, so going back from a pause would otherwise
    // keep it at 0.
    engine::Time::SetTimeScale(1.f);
    SetGameState(GameState::MainMenu);
}

void GameManager::RegisterOperations() {
    using engine::Operations;
    registered_ = true;
    // The callbacks hold a Ref instead of this, so after the manager is destroyed they can answer
    // with an error.
    engine::Ref<GameManager> self(this);
    Operations::Register("GameManager.SetGameState", [self](const Operations::Json& args, std::string* err) {
        if (!self) {
            if (err) *err = "GameManager.SetGameState: no game manager";
            return false;
        }
        if (!engine::ArgCount(args, 1, err)) return false;
        std::optional<GameState> state;
        if (args[0].is_string()) {
            // Text may be a name or a digit: "Playing", "2" and the JSON number 2 all select
            // Playing.
            state = ParseGameState(args[0].get<std::string>());
        } else if (args[0].is_number()) {
            auto value = engine::ArgInt(args, 0, err);
            if (!value) return false;
            // Checked before the cast so that no value outside the enum is made: -1 or 6 leaves
            // state empty and ends in the error below.
            if (*value >= 0 && *value < kGameStateCount) state = static_cast<GameState>(*value);
        }
        // Also reached by arguments that are neither text nor number, such as true or null.
        if (!state) {
            if (err)
                *err = "GameManager.SetGameState: unknown state " + args[0].dump() +
                       " (Login, MainMenu, Playing, GameOver, Winning, Paused or 0-5)";
            return false;
        }
        // The operation reports success even when the state is already current and SetGameState
        // ignores the call.
        self->SetGameState(*state);
        return true;
    });
    Operations::Register("GameManager.TogglePause", [self](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 0, err)) return false;
        if (!self) {
            if (err) *err = "GameManager.TogglePause: no game manager";
            return false;
        }
        self->TogglePause();
        return true;
    });
    Operations::Register("GameManager.BackToMainMenu", [self](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 0, err)) return false;
        if (!self) {
            if (err) *err = "GameManager.BackToMainMenu: no game manager";
            return false;
        }
        self->BackToMainMenu();
        return true;
    });
    Operations::RegisterSection("game", [self]() -> Operations::Json {
        if (!self) return Operations::Json::object();
        return {{"state", GameStateName(self->CurrentState())}};
    });
}

void GameManager::UnregisterOperations() {
    using engine::Operations;
    registered_ = false;
    Operations::Unregister("GameManager.SetGameState");
    Operations::Unregister("GameManager.TogglePause");
    Operations::Unregister("GameManager.BackToMainMenu");
    Operations::UnregisterSection("game");
}

}  // namespace game
