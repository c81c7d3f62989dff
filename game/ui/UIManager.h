#pragma once
// The game scene's UI shell: one component on the canvas, rebuilt by every
// scene reload. At scene start it puts up the black cover, applies the saved
// language (or opens the picker), follows the game state with exactly one of
// the five state panels, and shows the login panel or, with an account signed
// in, the main menu. Other subsystems call its display operations (ammunition
// counter, boss bar and damage numbers, banners, red flash, reward popup,
// fades), the error box and the menu texts; the menu's buttons call its panel
// toggles, Play, the continues, the language switch and the HUD edit mode.
// The operations are split by family over UIManager.cpp (shell, sign-in
// buttons, texts, toggles), UIManagerHud.cpp (displays and popups),
// UIManagerRun.cpp (Play, game over, continues) and UIManagerLayout.cpp
// (language switch, HUD edit mode).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Transform.h"
#include "game/profile/LeaderboardEntry.h"
#include "game/run/GameState.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace engine

namespace game {

class UIDragHandler;

class UIManager : public engine::Component {
public:
    // Null before one is created and once it is destroyed.
    static UIManager* Instance() { return instance_.get(); }

    static constexpr const char* kLanguagePrefKey = "SelectedLanguage";
    static constexpr const char* kTableName = "Menu.Labels";
    static constexpr const char* kUpdateMessage = "Please update the game to the newest version in order to play.";
    static constexpr float kLoginSlideSoundDelay = 0.2f;  // seconds after "movedown"
    static constexpr float kLoginSlideSeconds = 2.f;      // after the sound, until the panel hides
    static constexpr float kLoginGuardSeconds = 1.5f;     // Google sign-in buttons locked
    static constexpr float kBannerSeconds = 2.f;
    static constexpr float kRedScreenSeconds = 3.f;
    static constexpr float kRewardSeconds = 3.f;
    static constexpr float kDamageNumberSeconds = 1.5f;
    static constexpr float kCriticalFontScale = 1.5f;

    // Scene data, in declaration order.
    engine::Ref<engine::GameObject> pausePanel;
    engine::Ref<engine::GameObject> playingPanel;  // the HUD; also shown in the edit mode
    engine::Ref<engine::GameObject> settingPanel;
    engine::Ref<engine::GameObject> registerPanel;
    engine::Ref<engine::GameObject> heartInsertPanel;
    engine::Ref<engine::GameObject> mapPanel;
    engine::Ref<engine::GameObject> gameOverPanel;
    engine::Ref<engine::GameObject> winningPanel;
    engine::Ref<engine::GameObject> loginPanel;  // its Animator slides it away on "movedown"
    engine::Ref<engine::GameObject> mainMenu;
    engine::Ref<engine::GameObject> leaderboardPanel;
    engine::Ref<engine::GameObject> shopPanel;
    engine::Ref<engine::Button> respawnButton;  // the advert continue
    engine::Ref<engine::Button> creditButton;   // the credit continue
    engine::Ref<engine::Label> username;
    engine::Ref<engine::Label> coinAmount;
    engine::Ref<engine::Label> maxDistanceText;
    engine::Ref<engine::Label> maxHeartText;
    engine::Ref<engine::Label> rankingAllText;
    engine::Ref<engine::Label> rank;
    engine::Ref<engine::Label> heartInput;
    int amountInput = 0;  // the heart picker's value
    engine::Ref<engine::GameObject> Zorbel;
    engine::Ref<engine::GameObject> fadeIn;
    engine::Ref<engine::GameObject> fadeOut;
    engine::Ref<engine::GameObject> blackScreen;
    engine::Ref<engine::GameObject> redScreen;
    engine::Ref<engine::GameObject> errorMessagePanel;
    engine::Ref<engine::Label> errorMessageText;
    engine::Ref<engine::Transform> leaderboardContent;
    engine::PrefabPtr leaderboardRowPrefab;
    engine::Ref<engine::GameObject> skillUIPanel;
    engine::Ref<engine::Label> coin_gov;
    engine::Ref<engine::Label> totalCoin_gov;
    engine::Ref<engine::GameObject> HowToPlayPanel;
    engine::Ref<engine::Label> BulletText;
    engine::Ref<engine::Label> creditAmountGOV;
    engine::Ref<engine::Label> respawnButtonText;
    engine::Ref<engine::GameObject> soundSetting;
    engine::Ref<engine::GameObject> UISettingRoot;
    engine::Ref<engine::GameObject> checkpoint;  // the checkpoint gate
    engine::Ref<engine::Label> creditText;
    engine::Ref<engine::Label> coinShopText;
    engine::Ref<engine::Label> creditShopText;
    engine::Ref<engine::Label> creditGovText;
    engine::Ref<engine::Label> creditCharacterSelect;
    engine::Ref<engine::Label> coinCharacterSelect;
    engine::Ref<engine::GameObject> characterSelect;
    engine::Ref<engine::Button> loginButton;
    engine::Ref<engine::Button> loginButton2;
    bool isInProcess = false;  // a Google sign-in press is being handled
    engine::Ref<engine::GameObject> visitPanel;
    engine::Ref<engine::Label> visit_name;
    engine::Ref<engine::Label> visit_level;
    engine::Ref<engine::Label> visit_highScore;
    engine::Ref<engine::Image> BossHealthBar;
    engine::Ref<engine::Label> BossNameText;
    engine::Ref<engine::GameObject> BossHealthBarRoot;
    engine::Ref<engine::GameObject> checkPointPannel;
    engine::Ref<engine::Label> checkPointText;
    std::vector<engine::Ref<UIDragHandler>> dragHandlers;
    bool isEditMode = false;  // the HUD edit mode; the fire button ignores presses while on
    std::vector<engine::Ref<engine::GameObject>> thingsToHide;
    engine::Ref<engine::GameObject> bagRoot;
    engine::Ref<engine::GameObject> rewardPanel;  // its Animator has the state "RewardUI"
    engine::Ref<engine::GameObject> itemRewardPanel;
    engine::Ref<engine::GameObject> background;
    engine::Ref<engine::GameObject> backgroundWithItem;
    engine::Ref<engine::Label> coinText;
    engine::Ref<engine::Label> itemDropText;
    engine::Ref<engine::GameObject> UIGold;
    engine::Ref<engine::GameObject> UICredit;
    engine::Ref<engine::Image> imageRoot;
    engine::PrefabPtr damageTextPrefab;  // an object carrying a Label
    engine::Ref<engine::Transform> damageTextCanvas;
    engine::Ref<engine::GameObject> shieldTutorial;
    engine::Ref<engine::GameObject> bossTutorial;
    engine::Ref<engine::GameObject> ShopExplain;
    engine::Ref<engine::GameObject> videoSettingRoot;
    engine::Ref<engine::GameObject> languageRoot;

    // Shell (UIManager.cpp).
    void HandleGameStateChanged(GameState state);
    void OpenMainMenu();
    void TurnOffLogin();
    void UpdateVersion();
    void ShowError(const std::string& message);
    void HideError();
    void UpdateText(int heart, int coin, const std::string& rankStr, const std::string& name, float maxDistance,
                    int maxHeart, int rankingAll);
    void updateAllCoin();
    void UpdateRankingOverall(int rankingAll);
    void OnGoogleLoginClicked();
    void bypassLogin();
    // The sign-in buttons' callback: on success the login slide and the menu.
    void OnSignIn(bool success, const std::string& message);
    void OnLogoutGoogleClicked();
    void OpenRegister();
    void CloseRegister();
    void toggleSettings();
    void toggleSoundSettings();
    void toggleUISettings();
    void toggleShop();
    void ToggleInsertInputAmount();
    void ToggleCharacterSelcet();
    void ToggleHowToPlay();
    void ToggleLeaderBoard();
    void ToggleMapPanel();
    void ToggleSkillPannel();
    void toggleBagRoot();
    void togleExplainShop();
    void toggleVideoSetting();
    void togglelanguage();
    // The heart picker's buttons.
    void IncreaseHeartInput();
    void DecreaseHeartInput();

    // Shop actions (UIManagerShop.cpp). The server decides every price and
    // balance; its answer is applied to the in-memory profile and shown.
    // "hat", "top", "bottom", "shoes", "wing", "gun" by hundreds, else "misc".
    static std::string GetItemType(int itemId);
    // Asks first (YesNoDialog); yes buys one item with credit.
    void BuyItem(int itemId);
    // The bag's confirmed sale of one copy; the copy that leaves is itemId's.
    void SellItem(int itemId);
    // The button that buys "Dovrin"; its argument is not used.
    void onBuyCharacterClick(const std::string& Name);

    // Language and HUD layout (UIManagerLayout.cpp).
    void SetLocale(const std::string& languageCode);
    void SetLanguage(const std::string& languageCode);
    void OnUISetting();
    void ToggleEditMode(UIDragHandler* handler);
    // At Play: leaves the edit mode completely (flag off, drag handlers off,
    // their buttons usable, hidden objects shown, the layout panel closed).
    void closeEditMode();
    void ResetAllButtons();

    // Displays and popups (UIManagerHud.cpp).
    void updateBullets(int amount, int maxBullets);
    void OpenBossHealthBar(const std::string& bossName);
    // A zero or non-finite fraction (maxHealth 0) shows an empty bar.
    void BossHeathBarUpdate(float health, float maxHealth);
    void CloseBossHealthBar();
    void ShowBossDamage(engine::Vec3 worldPos, int damage, bool isCritical);
    void toggleCheckPoint();
    // "CHECKPOINT" over the total score rounded down to a multiple of 100.
    static std::string CheckpointText(float totalScore);
    // The same into `out`, which keeps its capacity.
    static void CheckpointTextInto(float totalScore, std::string& out);
    void borrowCheckPoint(const std::string& text);
    void StartRedScreen();
    void ShowRewardBoss(int coinDrop, int itemIdDrop, int creditDrop);
    // The caller starts the returned routine (the level start, with 1 s).
    engine::Routine fadeInAndOut(float duration);

    // Leaderboard list and visit panel (UIManagerLeaderboard.cpp).
    static constexpr const char* kLeaderboardNotLoaded = "The leaderboard hasn't finished loading. Please try again.";
    static constexpr int kNameColumns = 20;  // the visible width names are widened to
    static constexpr float kVisitModelSeconds = 1.f;  // the visited model stays after the visit panel closes
    // Rebuilds the rows from the profile's list: ranks shared on equal
    // distances, two browns, names widened to a common visible width (then
    // escaped), each row opening the visit panel for its player.
    void DisplayLeaderboard();
    // True for the Thai combining marks, which take no column of their own.
    static bool IsFloatingChar(char16_t c);
    // `name` followed by spaces up to `targetVisibleWidth` UTF-16 code units
    // that are not combining marks; longer names are returned whole.
    static std::string PadThaiName(const std::string& name, int targetVisibleWidth);
    // One row's text: rank and level left-aligned in 4 columns, the widened
    // and escaped name, the distance right-aligned in 8.
    static std::string LeaderboardRowText(int rank, int level, const std::string& username, int highestDistance);
    void openVisitPanel();
    void closeVisitPanel();
    void VisitPlayer(const LeaderboardEntry& entry, int rank);

    // Run start and game over (UIManagerRun.cpp).
    void CallPlayFunction();
    void StartGameButton();
    engine::Routine MoveForwardSmooth(engine::Ref<engine::GameObject> obj, float forwardDistance, float duration);
    void FillGameOverPanel();
    // The credit continue: the price goes to the server, which answers with
    // the signed change; a success uses one continue.
    void onUseCreditClick();
    // The advert buttons: "Respawn" (the game-over continue, locked with the
    // credit continue until the advert ends however it ends) or "Heart".
    void ShowRewardedAd(const std::string& rewardType);
    static int CreditContinuePrice(float totalScore);
    // Both continue buttons, locked while a continue is pending.
    void SetContinueButtons(bool usable);
    // The game-over coin multiplier from the runner's position along the track.
    static int CoinMultiplier(float z, float highestScoreGlobal);

    // Which state panel shows now ("" for none), for the dump.
    std::string ActivePanelName() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    std::string checkpointText_;  // the banner's text, built in place

    void RegisterOperations();
    void UnregisterOperations();
    void TogglePanel(const engine::Ref<engine::GameObject>& panel);
    void RewriteHeartInput();

    static engine::Routine LoginSlide(engine::Ref<UIManager> self);
    static engine::Routine LoginGuard(engine::Ref<UIManager> self);
    static engine::Routine SetLocaleRoutine(std::string languageCode);
    // Starts the string tables and writes the fixed menu texts once they are in.
    static engine::Routine LoadTexts();
    static engine::Routine HideAfter(engine::Ref<engine::GameObject> panel, float seconds);

    static engine::SingleInstance<UIManager> instance_;
    bool registered_ = false;
    bool subscribed_ = false;
    engine::RoutineHandle rewardClose_;
};

}  // namespace game
