/*
 * Runs the menu side of the game scene: which state panel shows, the sign-in flow, the profile
 * texts and the panel toggles. Start subscribes to GameManager's state changes, and
 * HandleGameStateChanged then switches the panels, so code here usually changes the state rather
 * than a panel. Sign-in replies come back through OnSignIn, which moves the game to the main menu.
 * Coin, credit and level texts are read from PlayerData at the moment of writing, so the profile
 * has to be updated before they are refreshed.
 */
#include "game/profile/PlayerData.h"
#include "game/online/OnlineManager.h"
#include "game/ui/UIManager.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/effects/AudioManager.h"
#include "game/run/GameManager.h"
#include "engine/l10n/Localization.h"
#include "engine/services/ServiceSettings.h"
#include "game/outfit/BagSwitcher.h"
#include "game/ui/LocalizedLabel.h"
#include "game/ui/SkillPanelManager.h"
#include "game/ui/UiShared.h"
#include "game/online/OnlineManager.h"
#include "game/profile/PlayerData.h"

namespace game {

engine::SingleInstance<UIManager> UIManager::instance_;

void UIManager::Awake() {
    // A copy that fails to claim the instance stops here, before it registers any operations.
    if (!instance_.Claim(*this)) return;
    checkpointText_.reserve(32);  // "CHECKPOINT" and any total
    if (checkPointText) checkPointText->ReserveText(32);
    RegisterOperations();
}

void UIManager::Start() {
    ui::Show(blackScreen, true);
    // Not awaited: the rest of Start runs on while the string tables may still be loading.
    engine::StartRoutine(*this, LoadTexts());
    if (engine::Prefs::HasKey(kLanguagePrefKey)) {
        const std::string code = engine::Prefs::GetString(kLanguagePrefKey);
        engine::Log::Info("โหลดภาษาที่บันทึกไว้: " + code);
        SetLocale(code);
    } else {
        ui::Show(languageRoot, true);
    }
    if (GameManager* manager = GameManager::Instance()) {
        manager->OnGameStateChanged.Add(this, &UIManager::HandleGameStateChanged);
        subscribed_ = true;
        // Applies the state the game is already in, since the subscription by itself only covers
        // later changes.
        HandleGameStateChanged(manager->CurrentState());
    }
    OnlineManager* online = OnlineManager::Instance();
    // Without a signed-in account Start ends at the login panel, and OnSignIn opens the menu
    // later.
    if (!online || !online->IsLoggedIn()) {
        ui::Show(loginPanel, true);
        return;
    }
    if (GameManager* manager = GameManager::Instance()) manager->SetGameState(GameState::MainMenu);
    OpenMainMenu();
}

// Initializes localization only if that has not been done yet, then waits until it is ready. The
// refresh runs on each scene start, even when the tables were already loaded.
engine::Routine UIManager::LoadTexts() {
    if (!engine::Localization::IsInitialized()) {
        engine::Localization::Initialize();
        co_await engine::Until{[] { return engine::Localization::IsInitialized(); }};
    }
    LocalizedLabel::RefreshAll();
}

void UIManager::OnDestroy() {
    if (subscribed_) {
        if (GameManager* manager = GameManager::Instance())
            manager->OnGameStateChanged.Remove(this, &UIManager::HandleGameStateChanged);
        subscribed_ = false;
    }
    if (registered_) UnregisterOperations();
    instance_.Release(*this);
}

// Each panel is set from its own comparison, so entering one state also hides the panels of the
// other four. GameState::Login matches none of them and hides all five.
void UIManager::HandleGameStateChanged(GameState state) {
    ui::Show(pausePanel, state == GameState::Paused);
    ui::Show(playingPanel, state == GameState::Playing);
    ui::Show(mainMenu, state == GameState::MainMenu);
    ui::Show(gameOverPanel, state == GameState::GameOver);
    ui::Show(winningPanel, state == GameState::Winning);
    if (state == GameState::MainMenu) TurnOffLogin();
    if (state == GameState::GameOver) FillGameOverPanel();
}

void UIManager::OpenMainMenu() {
    engine::Log::Info("OpenMainMenu");
    ui::Show(mainMenu, true);
}

void UIManager::TurnOffLogin() { engine::StartRoutine(*this, LoginSlide(engine::Ref<UIManager>(this))); }

// The panel hides 2.2 s after the trigger: 0.2 s until the sound, then 2 s more. The reference is
// tested again after the waits because the UI may have been destroyed in between, for example by
// the scene reload at logout.
engine::Routine UIManager::LoginSlide(engine::Ref<UIManager> self) {
    if (!self) co_return;
    if (self->loginPanel)
        if (auto* animator = self->loginPanel->GetComponent<engine::Animator>()) animator->SetTrigger("movedown");
    co_await engine::Seconds{kLoginSlideSoundDelay};
    if (auto* audio = AudioManager::Instance()) audio->PlaySlidePage();
    co_await engine::Seconds{kLoginSlideSeconds};
    if (self) ui::Show(self->loginPanel, false);
}

void UIManager::UpdateVersion() {
    ui::Show(mainMenu, false);
    ShowError(kUpdateMessage);
}

void UIManager::ShowError(const std::string& message) {
    if (auto* audio = AudioManager::Instance()) audio->PlaySFXByName("Ding");
    // A missing label is only logged and the panel still opens; a missing panel ends the call.
    if (!errorMessageText) engine::Log::Error("UIManager.ShowError: no error text in the scene");
    else errorMessageText->SetText(message);
    if (!errorMessagePanel) {
        engine::Log::Error("UIManager.ShowError: no error panel in the scene");
        return;
    }
    errorMessagePanel->SetActive(true);
}

void UIManager::HideError() {
    ui::Click(1);
    ui::Show(errorMessagePanel, false);
}

// The coin and rank arguments are ignored; coins, credit and level come from PlayerData. The heart
// picker restarts at the largest usable amount: with 7 hearts and a maximum of 5 it is set to 5.
void UIManager::UpdateText(int heart, int /*coin*/, const std::string& /*rankStr*/, const std::string& name,
                           float maxDistance, int maxHeart, int rankingAll) {
    updateAllCoin();
    ui::SetText(rank, std::to_string(PlayerData::Instance() ? PlayerData::Instance()->level : 0));
    // Player names are shown as typed, never as markup.
    ui::SetText(username, engine::Label::EscapeRichText(name));
    ui::SetText(maxDistanceText, engine::Format::FormatF(maxDistance, 2) + " M.");
    ui::SetText(maxHeartText, std::to_string(maxHeart));
    UpdateRankingOverall(rankingAll);
    amountInput = std::min(heart, maxHeart);
    RewriteHeartInput();
}

void UIManager::updateAllCoin() {
    PlayerData* profile = PlayerData::Instance();
    const std::string coin = std::to_string(profile ? profile->coin : 0);
    const std::string credit = std::to_string(profile ? profile->credit : 0);
    for (auto* label : {&coinAmount, &coinShopText, &coinCharacterSelect}) ui::SetText(*label, coin);
    for (auto* label : {&creditText, &creditShopText, &creditGovText, &creditCharacterSelect})
        ui::SetText(*label, credit);
}

// A ranking of -1 is shown as "-"; other values are printed as they are.
void UIManager::UpdateRankingOverall(int rankingAll) {
    ui::SetText(rankingAllText, rankingAll == -1 ? std::string("-") : std::to_string(rankingAll));
}

// The number after the slash is the profile's maxHeart, not the one passed to UpdateText, and 0
// without a profile.
void UIManager::RewriteHeartInput() {
    ui::SetText(heartInput,
                std::to_string(amountInput) + "/" + std::to_string(PlayerData::Instance() ? PlayerData::Instance()->maxHeart : 0));
}

void UIManager::IncreaseHeartInput() {
    ui::Click(3);
    PlayerData* profile = PlayerData::Instance();
    const int life = profile ? profile->life : 0;
    const int maxHeart = profile ? profile->maxHeart : 0;
    // The picker can't pass the hearts owned or the maximum: with life 3 and maxHeart 5 it stops
    // at 3.
    const int cap = life < maxHeart ? life : maxHeart;
    if (amountInput < cap) {
        ++amountInput;
        RewriteHeartInput();
    }
}

void UIManager::DecreaseHeartInput() {
    ui::Click(3);
    // Stops at 1, so 2 becomes 1 and 1 stays. A picker that UpdateText set to 0 for a player
    // without hearts also stays at 0.
    if (amountInput >= 2) {
        --amountInput;
        RewriteHeartInput();
    }
}

void UIManager::OnGoogleLoginClicked() {
    if (isInProcess) return;
    isInProcess = true;
    ui::Click(1);
    if (auto* audio = AudioManager::Instance()) audio->PlayRespawn();
    for (auto* button : {&loginButton, &loginButton2})
        if (*button) (*button)->interactable = false;
    // Started before the manager check, so the buttons come back even when there is no online
    // manager to ask.
    engine::StartRoutine(*this, LoginGuard(engine::Ref<UIManager>(this)));
    OnlineManager* online = OnlineManager::Instance();
    if (!online) {
        engine::Log::Error("Google sign-in: no online manager");
        return;
    }
    engine::Ref<UIManager> self(this);
    // The reply may arrive after this UI is gone, so the callback holds a reference and tests it
    // before use.
    online->LoginWithGoogleMobile([self](bool success, const std::string& message) {
        if (self) self->OnSignIn(success, message);
    });
}

// The lock is purely timed: after 1.5 s the buttons and isInProcess are released whether or not
// the sign-in has been answered.
engine::Routine UIManager::LoginGuard(engine::Ref<UIManager> self) {
    co_await engine::Seconds{kLoginGuardSeconds};
    if (!self) co_return;
    for (auto* button : {&self->loginButton, &self->loginButton2})
        if (*button) (*button)->interactable = true;
    self->isInProcess = false;
}

void UIManager::bypassLogin() {
    OnlineManager* online = OnlineManager::Instance();
    if (!online) {
        engine::Log::Error("bypassLogin: no online manager");
        return;
    }
    // The developer test account is a setting of the local services, never a literal.
    const engine::DeveloperAccount account = engine::DeveloperAccount::Load(engine::Application::dataPath());
    engine::Ref<UIManager> self(this);
    online->Login(account.email, account.password, [self](bool success, const std::string& message) {
        if (self) self->OnSignIn(success, message);
    });
}

// Shared by the Google and developer sign-ins. A failure is only logged and leaves the panels and
// the game state as they were.
void UIManager::OnSignIn(bool success, const std::string& message) {
    if (!success) {
        engine::Log::Error("❌ Login failed: " + message);
        return;
    }
    engine::Log::Info("✅ Login success");
    TurnOffLogin();
    if (GameManager* manager = GameManager::Instance()) manager->SetGameState(GameState::MainMenu);
    OpenMainMenu();
}

void UIManager::OnLogoutGoogleClicked() {
    ui::Click(1);
    // Logout comes before the reload because Start in the reloaded scene picks the login panel or
    // the menu by IsLoggedIn.
    if (OnlineManager* online = OnlineManager::Instance()) online->LogoutGoogleMobile();
    if (GameManager* manager = GameManager::Instance()) manager->SetGameState(GameState::Login);
    engine::SceneManager::ReloadActiveScene();
}

void UIManager::OpenRegister() { ui::Show(registerPanel, true); }
void UIManager::CloseRegister() { ui::Show(registerPanel, false); }

// Flips the panel's own active flag, whatever its parents' state; a reference that is not set is
// ignored.
void UIManager::TogglePanel(const engine::Ref<engine::GameObject>& panel) {
    if (panel) panel->SetActive(!panel->activeSelf());
}

void UIManager::toggleSettings() {
    ui::Click(2);
    TogglePanel(settingPanel);
}

void UIManager::toggleSoundSettings() {
    ui::Click(2);
    TogglePanel(soundSetting);
}

void UIManager::toggleUISettings() {
    ui::Click(2);
    TogglePanel(UISettingRoot);
    // Called on closing as well as on opening.
    OnUISetting();
}

void UIManager::toggleShop() {
    ui::Click(2);
    // The explanation is closed first, so the shop never opens with it left showing from the last
    // visit.
    if (ShopExplain && ShopExplain->activeSelf()) ShopExplain->SetActive(false);
    TogglePanel(shopPanel);
}

void UIManager::ToggleInsertInputAmount() {
    ui::Click(1);
    TogglePanel(heartInsertPanel);
}

void UIManager::ToggleCharacterSelcet() {
    ui::Click(1);
    TogglePanel(characterSelect);
}

void UIManager::ToggleHowToPlay() {
    ui::Click(1);
    TogglePanel(HowToPlayPanel);
}

void UIManager::ToggleLeaderBoard() {
    ui::Click(1);
    TogglePanel(leaderboardPanel);
    // Tested after the toggle, so the rows are rebuilt on opening and not on closing.
    if (leaderboardPanel && leaderboardPanel->activeSelf()) DisplayLeaderboard();
}

void UIManager::ToggleMapPanel() {
    ui::Click(1);
    TogglePanel(mapPanel);
}

void UIManager::ToggleSkillPannel() {
    ui::Click(1);
    TogglePanel(skillUIPanel);
    // Brings price, mode and warning texts up to date on both opening and closing. The skill
    // manager does not sit on the toggled window, so it can be reached while that is hidden.
    if (SkillPanelManager* panel = SkillPanelManager::Instance()) panel->LoadAvailableButton();
}

void UIManager::toggleBagRoot() {
    TogglePanel(bagRoot);
    if (BagSwitcher* bag = BagSwitcher::Instance()) {
        // Each toggle puts the bag back to the "top" category with its explanation hidden, so an
        // earlier choice is not kept.
        bag->SwitchCatogary("top");
        ui::Show(bag->explainPanel, false);
    }
}

void UIManager::togleExplainShop() {
    TogglePanel(ShopExplain);
    ui::Click(3);
}

void UIManager::toggleVideoSetting() {
    TogglePanel(videoSettingRoot);
    ui::Click(3);
}

void UIManager::togglelanguage() {
    TogglePanel(languageRoot);
    ui::Click(3);
}

// The array order decides when several panels are active: if the HUD and the main menu both show,
// as the HUD edit mode allows, the result is "playingPanel".
std::string UIManager::ActivePanelName() const {
    const std::pair<const engine::Ref<engine::GameObject>*, const char*> panels[] = {
        {&pausePanel, "pausePanel"},       {&playingPanel, "playingPanel"}, {&mainMenu, "mainMenu"},
        {&gameOverPanel, "gameOverPanel"}, {&winningPanel, "winningPanel"},
    };
    for (const auto& [panel, name] : panels)
        if (*panel && (*panel)->activeSelf()) return name;
    return "";
}

}  // namespace game
