#pragma once
// Holds the game's state (login, menu, run, game over, win, pause) for one
// game scene. Every change goes through SetGameState, which performs the new
// state's side effects (full-screen restore and profile read on the menu,
// time scale on run and pause, the run record's accumulators and the jingles
// at the end of a run) and then tells the listeners (PlayerState, the UI
// shell). Created with the scene; a reload builds a new one in Login.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SingleInstance.h"
#include "game/run/GameState.h"

namespace game {

class GameManager : public engine::Component {
public:
    // The registered manager; null before one is created and once it is destroyed.
    static GameManager* Instance() { return instance_.get(); }

    GameState CurrentState() const { return currentState_; }
    // Handlers run in the order added; one added twice runs twice.
    engine::Event<GameState> OnGameStateChanged;

    // A change to the current state is ignored: no side effect, no log, no event.
    void SetGameState(GameState newState);
    // Playing <-> Paused; other states only hear the click.
    void TogglePause();
    // Reload requested first (it applies after this frame), then time scale 1
    // and MainMenu on this, the outgoing manager.
    void BackToMainMenu();

    void Awake() override;
    void OnDestroy() override;

private:
    void RegisterOperations();
    void UnregisterOperations();

    static engine::SingleInstance<GameManager> instance_;
    GameState currentState_ = GameState::Login;
    bool registered_ = false;
};

}  // namespace game
