// Scene data of the game interface: the one canvas with every panel, button,
// text, slider, toggle, input field and dialog, laid out for a phone held
// sideways (1920 x 1080 reference, scaled with the screen between width and
// height) and anchored to the screen's edges and corners so that it fits any
// window; the UI shell's references; the mascot; the settings components.
// Draw order is sibling order: the black cover at the back, then the HUD, the
// state panels, the menu's own panels, the login and settings screens,
// popups, dialogs and, last, the error box.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/profile/MapUIController.h"
#include "game/profile/UpdateCoinText.h"
#include "game/profile/UpdateCreditText.h"
#include "game/online/OnlineManager.h"
#include "game/pickups/RainbowEffectUI.h"
#include "game/run/GameManager.h"
#include "game/run/PassiveShootButton.h"
#include "game/run/PlayerInfo.h"
#include "game/run/PlayerMovement.h"
#include "game/run/RefHolder.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"
#include "game/scenes/UiKit.h"
#include "game/ui/AmbientOcclusionToggle.h"
#include "game/ui/AudioSettingsUI.h"
#include "game/ui/ConfirmDialog.h"
#include "game/ui/InputDialog.h"
#include "game/ui/LanguageSelectorUI.h"
#include "game/ui/LocalizedLabel.h"
#include "game/ui/ScreenshotTool.h"
#include "game/ui/ShadowToggle.h"
#include "game/ui/SkillPanelManager.h"
#include "game/ui/UIDragHandler.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiShared.h"
#include "game/ui/YesNoDialog.h"

namespace game {

namespace {

using namespace uikit;
using engine::GameObject;
using engine::Vec2;
using engine::Vec4;
using Anchor = engine::TextAnchor;

// Builds the sign-in screen and the registration window. The window is created after the screen on
// the same canvas, so it is drawn on top of it. Widgets the shell needs later are stored in m as
// they are made.
void BuildLogin(Kit& kit, GameObject* canvas, UIManager& m) {
    GameObject* login = kit.Fill(canvas, "LoginPanel", colour::kLogin);
    // The screen rests in LoginIdle until the "movedown" trigger is fired, which starts
    // LoginMoveDown. Both states must be added before the default and the transition name them.
    auto* slide = login->AddComponent<engine::Animator>();
    slide->AddState("LoginIdle", 0);
    slide->AddState("LoginMoveDown", 0, 2.f);
    slide->SetDefaultState("LoginIdle", 0);
    slide->AddParameter("movedown", engine::AnimatorParameterType::Trigger);
    slide->AddTriggerTransition("movedown", "LoginMoveDown", 0);
    // A placement is an anchor, an offset and a size. This one hangs from the middle of the top
    // edge, so a negative y moves it down: 140 units here, 300 for the subtitle.
    kit.Text(login, "Title", {{0.5f, 1.f}, {0.f, -140.f}, {1400.f, 160.f}}, "login.title", 110.f);
    kit.Text(login, "Subtitle", {{0.5f, 1.f}, {0.f, -300.f}, {1400.f, 80.f}}, "login.subtitle", 46.f);
    m.loginButton = kit.Button(login, "GoogleLoginButton", {{0.5f, 0.5f}, {0.f, -40.f}, {720.f, 120.f}},
                               "login.google", colour::kGoogle, kit.Call(&UIManager::OnGoogleLoginClicked), 44.f,
                               colour::kDarkText);
    m.loginButton2 = kit.Button(login, "LoginButton", {{0.5f, 0.5f}, {0.f, -190.f}, {720.f, 120.f}}, "login.email",
                                colour::kPrimary, kit.Call(&UIManager::bypassLogin), 44.f);
    kit.Button(login, "RegisterButton", {{0.5f, 0.5f}, {0.f, -340.f}, {720.f, 110.f}}, "login.register",
               colour::kButton, kit.Call(&UIManager::OpenRegister));
    m.loginPanel = login;

    GameObject* reg = kit.Window(canvas, "RegisterPanel", "register.title", kit.Call(&UIManager::CloseRegister),
                                 {1100.f, 760.f});
    // The two fields are held as weak-style references, not raw pointers, because the submit
    // callback below outlives this function and tests them before reading.
    engine::Ref<engine::InputField> email =
        kit.Input(reg, "EmailInput", {{0.5f, 1.f}, {0.f, -190.f}, {860.f, 110.f}}, "register.email");
    engine::Ref<engine::InputField> password =
        kit.Input(reg, "PasswordInput", {{0.5f, 1.f}, {0.f, -330.f}, {860.f, 110.f}}, "register.password",
                  engine::ContentType::Password);
    // The callbacks keep this reference and not m itself: m is a plain reference and could not be
    // tested once the shell is gone.
    engine::Ref<UIManager> shell(&m);
    kit.Button(reg, "RegisterButton", {{0.5f, 0.f}, {0.f, 150.f}, {600.f, 120.f}}, "register.submit",
               colour::kPrimary, [shell, email, password] {
                   // Without an online manager, or with a field already destroyed, the click does
                   // nothing.
                   OnlineManager* online = OnlineManager::Instance();
                   if (!online || !email || !password) return;
                   // The answer may arrive after the interface has gone, so the inner callback
                   // holds its own reference to the shell and tests it first. The texts are read
                   // at the moment of the click.
                   online->Register(email->text(), password->text(), [shell](bool success, const std::string& message) {
                       if (!shell) return;
                       // A refusal is shown here: the panel is the player's own, not a developer's.
                       if (!success) shell->ShowError(message);
                       else ui::Show(shell->registerPanel, false);
                       // Called for success and for failure alike, after the window has been
                       // closed or the message shown.
                       shell->OnSignIn(success, message);
                   });
               });
    m.registerPanel = reg;
}

// Builds the menu shown between runs: the profile bar on top, two columns of screen buttons at the
// sides, and the play buttons at the bottom. Labels made with Text take a translation key; those
// made with Value start with a literal and are mostly kept in m to be updated.
void BuildMainMenu(Kit& kit, GameObject* canvas, UIManager& m) {
    GameObject* menu = kit.Group(canvas, "MainMenu", false);
    // linkUi finds the map button through the path MainMenu/Content/MapButton, so these two object
    // names and the button's own name must change together with that path.
    GameObject* content = kit.Group(menu, "Content");
    // The inner group is listed for hiding, not the menu object, so the two can be switched
    // separately.
    m.thingsToHide.emplace_back(content);

    // Profile bar along the top edge.
    GameObject* bar = kit.Panel(content, "ProfileBar", {{0.5f, 1.f}, {0.f, 0.f}, {1920.f, 130.f}}, colour::kMenuBar);
    // The bar was placed with a fixed width of 1920. Stretching it and then raising the lower
    // anchor to the top edge ties it to both upper corners, so it follows the width of any window;
    // the offset after it restores the height of 130. Stretching last would undo the anchor.
    Stretch(bar)->anchorMin = Vec2(0.f, 1.f);
    bar->GetComponent<engine::RectTransform>()->SetOffsetMin(Vec2(0.f, -130.f));
    m.username = kit.Value(bar, "Username", TopLeft(30.f, 10.f, 520.f, 60.f), "-", 46.f);
    kit.Text(bar, "LevelLabel", TopLeft(30.f, 70.f, 140.f, 50.f), "menu.level", 34.f, Anchor::MiddleLeft);
    m.rank = kit.Value(bar, "Level", TopLeft(170.f, 70.f, 120.f, 50.f), "0", 34.f);
    kit.Text(bar, "BestLabel", TopLeft(300.f, 70.f, 200.f, 50.f), "menu.best", 34.f, Anchor::MiddleLeft);
    m.maxDistanceText = kit.Value(bar, "MaxDistance", TopLeft(500.f, 70.f, 300.f, 50.f), "0.00 M.", 34.f);
    kit.Text(bar, "RankingLabel", TopLeft(820.f, 70.f, 220.f, 50.f), "menu.ranking", 34.f, Anchor::MiddleLeft);
    m.rankingAllText = kit.Value(bar, "RankingAll", TopLeft(1040.f, 70.f, 160.f, 50.f), "-", 34.f);

    // Both balances are measured from the bar's right edge. The credit box takes 20 to 380 units
    // from it and the coin box starts at 420, which leaves a gap of 40.
    GameObject* coins = kit.Panel(bar, "CoinBalance", {{1.f, 0.5f}, {-420.f, 0.f}, {360.f, 90.f}}, colour::kShade);
    kit.Panel(coins, "CoinIcon", {{0.f, 0.5f}, {14.f, 0.f}, {60.f, 60.f}}, colour::kGold);
    m.coinAmount = kit.Value(coins, "CoinAmount", {{1.f, 0.5f}, {-16.f, 0.f}, {260.f, 80.f}}, "0", 44.f,
                             Anchor::MiddleRight);
    GameObject* credit = kit.Panel(bar, "CreditBalance", {{1.f, 0.5f}, {-20.f, 0.f}, {360.f, 90.f}}, colour::kShade);
    kit.Panel(credit, "DiamondIcon", {{0.f, 0.5f}, {14.f, 0.f}, {60.f, 60.f}}, colour::kCredit);
    m.creditText = kit.Value(credit, "CreditAmount", {{1.f, 0.5f}, {-16.f, 0.f}, {260.f, 80.f}}, "0", 44.f,
                             Anchor::MiddleRight);

    // The menu's screens down the left edge.
    struct Entry {
        const char* name;
        const char* key;
        // Holding the operation as a member pointer lets one loop build the whole column; kit.Call
        // turns it into a click callback on the shell.
        void (UIManager::*op)();
    };
    const Entry left[] = {
        {"ShopButton", "menu.shop", &UIManager::toggleShop},
        {"BagButton", "menu.bag", &UIManager::toggleBagRoot},
        {"CharacterButton", "menu.characters", &UIManager::ToggleCharacterSelcet},
        {"SkillButton", "menu.skills", &UIManager::ToggleSkillPannel},
        {"LeaderboardButton", "menu.leaderboard", &UIManager::ToggleLeaderBoard},
        {"MapButton", "menu.map", &UIManager::ToggleMapPanel},
    };
    // Distance from the top edge to the next button. A step of 130 for a height of 110 leaves 20
    // between buttons; the sixth starts at 170 + 5 x 130 = 820 and ends at 930, inside the 1080
    // reference height.
    float y = 170.f;
    for (const Entry& e : left) {
        kit.Button(content, e.name, TopLeft(30.f, y, 340.f, 110.f), e.key, colour::kButton, kit.Call(e.op));
        y += 130.f;
    }
    const Entry right[] = {
        {"SettingsButton", "menu.settings", &UIManager::toggleSettings},
        {"HowToPlayButton", "menu.howtoplay", &UIManager::ToggleHowToPlay},
        {"HeartButton", "menu.hearts", &UIManager::ToggleInsertInputAmount},
        {"LogoutButton", "menu.logout", &UIManager::OnLogoutGoogleClicked},
    };
    // Starts again at the first row so that both columns line up.
    y = 170.f;
    for (const Entry& e : right) {
        // This placement is anchored to the top right corner, where down is negative, so y is
        // negated; TopLeft takes the distance down as a positive number. The logout button is
        // recognised by its operation, which keeps its warning colour if it is renamed.
        kit.Button(content, e.name, {{1.f, 1.f}, {-30.f, -y}, {340.f, 110.f}}, e.key,
                   e.op == &UIManager::OnLogoutGoogleClicked ? colour::kDanger : colour::kButton, kit.Call(e.op));
        y += 130.f;
    }
    GameObject* hearts = kit.Panel(content, "MaxHeart", {{1.f, 0.f}, {-30.f, 40.f}, {340.f, 90.f}}, colour::kShade);
    kit.Text(hearts, "Label", {{0.f, 0.5f}, {16.f, 0.f}, {200.f, 80.f}}, "menu.maxheart", 34.f, Anchor::MiddleLeft);
    m.maxHeartText = kit.Value(hearts, "Value", {{1.f, 0.5f}, {-16.f, 0.f}, {110.f, 80.f}}, "0", 40.f,
                               Anchor::MiddleRight);

    kit.Button(content, "PlayButton", {{0.5f, 0.f}, {0.f, 60.f}, {560.f, 170.f}}, "menu.play", colour::kPrimary,
               kit.Call(&UIManager::CallPlayFunction), 72.f);
    // Sits right of the play button: that one reaches 280 units from the centre, and this one
    // starts at 430 - 130 = 300.
    kit.Button(content, "StartButton", {{0.5f, 0.f}, {430.f, 80.f}, {260.f, 110.f}}, "menu.quickstart",
               colour::kGreen, kit.Call(&UIManager::StartGameButton), 36.f);
    m.mainMenu = menu;
}

// Builds what is on screen during a run. Some widgets are handed to components on the player root,
// so that root should exist by now; without it the widgets are still built, but those links stay
// unset.
void BuildHud(Kit& kit, GameObject* canvas, UIManager& m, GameSceneBuilder& b) {
    GameObject* hud = kit.Group(canvas, "PlayingPanel", false);
    m.playingPanel = hud;

    GameObject* health = kit.Panel(hud, "HealthBar", TopLeft(30.f, 30.f, 420.f, 44.f), colour::kTrack);
    GameObject* fill = kit.Fill(health, "Fill", colour::kHealth);
    auto* fillImage = fill->GetComponent<engine::Image>();
    // A filled image shows a part of itself, so the bar can shrink without its rectangle being
    // resized. It is also taken out of pointer tests, as it is display only.
    fillImage->type = engine::ImageType::Filled;
    fillImage->raycastTarget = false;
    // The link runs from the player to the interface: PlayerInfo receives the image, and the shell
    // keeps no reference to it.
    if (b.playerRoot)
        if (auto* info = b.playerRoot->GetComponent<PlayerInfo>()) info->healthBarFill = fillImage;
    kit.Text(hud, "BulletLabel", TopLeft(30.f, 90.f, 140.f, 60.f), "hud.bullets", 36.f, Anchor::MiddleLeft);
    m.BulletText = kit.Value(hud, "BulletText", TopLeft(170.f, 90.f, 260.f, 60.f), "0/0", 44.f);

    // The run's progress: distance and coins, top right, over the sky: a dark
    // outline keeps the white and the gold readable on the pale noon sky.
    GameObject* progress = kit.Group(hud, "Progress");
    // Both values end 160 units from the right edge, clear of the pause button, which covers 30 to
    // 140. The coin line starts at 110, ten units below the end of the distance line at 30 + 70.
    for (engine::Label* value :
         {kit.Value(progress, "DistanceText", {{1.f, 1.f}, {-160.f, -30.f}, {440.f, 70.f}}, "0 M.", 56.f,
                    Anchor::MiddleRight),
          kit.Value(progress, "CoinCountText", {{1.f, 1.f}, {-160.f, -110.f}, {440.f, 60.f}}, "0", 46.f,
                    Anchor::MiddleRight, colour::kGold)}) {
        auto* outline = value->gameObject().AddComponent<engine::Outline>();
        outline->effectColor = colour::kTextOutline;
        outline->effectDistance = Vec2(3.f, -3.f);
    }

    // The label is a symbol and not a translated word, so its text is set directly once the button
    // exists. The search includes inactive children, so it does not depend on whether the HUD is
    // showing.
    kit.Button(hud, "PauseButton", {{1.f, 1.f}, {-30.f, -30.f}, {110.f, 110.f}}, "", colour::kShade,
               OnGameManager(&GameManager::TogglePause))
        ->GetComponentInChildren<engine::Label>(true)
        ->SetText("II");

    // Controls a player may move in the HUD edit mode: fire, the skills and the
    // two passive buttons.
    auto draggable = [&](engine::Button* button) {
        // The drag handler is attached switched off, or the button could be moved during play. The
        // shell's list is what lets the edit mode reach the handlers; it fills in the order of the
        // calls: fire, the four skills, then the two passive buttons.
        m.dragHandlers.emplace_back(button->gameObject().AddComponent<UIDragHandler>());
        button->gameObject().GetComponent<UIDragHandler>()->SetEnabled(false);
    };
    // The button is given no click callback; PassiveShootButton on the same object is what
    // connects it to the player. The movement component is looked up once, here, so it must
    // already be on the player root for that link to be set.
    engine::Button* fire = kit.Button(hud, "FireButton", {{1.f, 0.f}, {-60.f, 60.f}, {240.f, 240.f}}, "hud.fire",
                                      colour::kDanger, nullptr, 48.f);
    if (b.playerRoot) fire->gameObject().AddComponent<PassiveShootButton>()->playerMovement =
        b.playerRoot->GetComponent<PlayerMovement>();
    draggable(fire);
    GameObject* skills = kit.Group(hud, "SkillButtons");
    const char* skillNames[] = {"Skill1", "Skill2", "Skill3", "Skill4"};
    // Left edge of the next skill button: 60, 230, 400 and 570. With a width of 150 the gaps are
    // 20 and the row ends at 720.
    float x = 60.f;
    for (const char* name : skillNames) {
        engine::Button* skill =
            kit.Button(skills, name, {{0.f, 0.f}, {x, 60.f}, {150.f, 150.f}}, "", colour::kSkill, nullptr, 36.f);
        skill->interactable = false;  // the skill buttons take their place here
        draggable(skill);
        x += 170.f;
    }
    // The offset is a distance from the right edge and is negated below. The first button covers
    // 330 to 500 and the second 520 to 690, so both stay left of the fire button, which ends at
    // 300.
    for (const auto& [name, key, offset] : {std::tuple{"RunX2Button", "hud.runx2", 330.f},
                                           std::tuple{"ShieldButton", "hud.shield", 520.f}}) {
        engine::Button* passive = kit.Button(skills, name, {{1.f, 0.f}, {-offset, 60.f}, {170.f, 170.f}}, key,
                                             colour::kSkill, nullptr, 34.f);
        passive->interactable = false;
        draggable(passive);
    }

    // The name, the track and the fill are children of this root, so hiding it removes the whole
    // bar at once. Their anchors refer to the 900 x 120 area set below, not to the screen.
    GameObject* bossRoot = kit.Group(hud, "BossHealthBarRoot", false);
    // Below the progress bar along the top edge.
    Place(bossRoot, {{0.5f, 1.f}, {0.f, -90.f}, {900.f, 120.f}});
    m.BossNameText = kit.Value(bossRoot, "BossNameText", {{0.5f, 1.f}, {0.f, 0.f}, {900.f, 56.f}}, "", 44.f,
                               Anchor::MiddleCenter);
    GameObject* bossTrack = kit.Panel(bossRoot, "BossBar", {{0.5f, 0.f}, {0.f, 0.f}, {900.f, 44.f}}, colour::kTrack);
    auto* bossFill = kit.Fill(bossTrack, "BossHealthBar", colour::kBossBar)->GetComponent<engine::Image>();
    bossFill->type = engine::ImageType::Filled;
    bossFill->raycastTarget = false;
    // The shell gets the image to set how full it is, and separately the root to show or hide the
    // bar.
    m.BossHealthBar = bossFill;
    m.BossHealthBarRoot = bossRoot;

    // Starts 260 units down, below the boss bar, which ends at 90 + 120 = 210, so the two can be
    // shown together.
    GameObject* banner =
        kit.Panel(hud, "CheckPointPannel", {{0.5f, 1.f}, {0.f, -260.f}, {760.f, 190.f}}, colour::kShade, false);
    m.checkPointText = kit.Value(banner, "CheckPointText", {{0.5f, 0.5f}, {0.f, 0.f}, {740.f, 180.f}}, "", 60.f,
                                 Anchor::MiddleCenter, colour::kGold);
    m.checkPointPannel = banner;
}

// Builds the pause, game-over and winning windows. They are given no close action, so a player
// leaves them through the buttons made here, which go to the game manager, the run context or the
// shell.
void BuildStatePanels(Kit& kit, GameObject* canvas, UIManager& m) {
    GameObject* pause = kit.Window(canvas, "PausePanel", "pause.title", nullptr, {900.f, 760.f});
    // Replaces the colour the window was made with, so each state can be told apart at a glance.
    pause->GetComponent<engine::Image>()->color = colour::kPause;
    kit.Button(pause, "ResumeButton", {{0.5f, 1.f}, {0.f, -200.f}, {600.f, 120.f}}, "pause.resume",
               colour::kPrimary, OnGameManager(&GameManager::TogglePause));
    // Restarting belongs to the run context, while resuming and leaving belong to the game
    // manager; the wrappers pick the object that receives the click.
    kit.Button(pause, "RestartButton", {{0.5f, 1.f}, {0.f, -350.f}, {600.f, 120.f}}, "pause.restart",
               colour::kButton, OnRunContext(&RefHolder::OnRestart));
    kit.Button(pause, "MainMenuButton", {{0.5f, 1.f}, {0.f, -500.f}, {600.f, 120.f}}, "pause.mainmenu",
               colour::kButton, OnGameManager(&GameManager::BackToMainMenu));
    m.pausePanel = pause;

    GameObject* over = kit.Window(canvas, "GameOverPanel", "gameover.title", nullptr, {1200.f, 900.f});
    over->GetComponent<engine::Image>()->color = colour::kGameOver;
    m.coin_gov = kit.Value(over, "CoinLine", {{0.5f, 1.f}, {0.f, -130.f}, {900.f, 80.f}}, "", 52.f,
                           Anchor::MiddleCenter, colour::kGold);
    m.totalCoin_gov = kit.Value(over, "TotalLine", {{0.5f, 1.f}, {0.f, -205.f}, {900.f, 80.f}}, "", 52.f,
                                Anchor::MiddleCenter, colour::kGold);
    GameObject* creditRow = kit.Panel(over, "CreditBalance", {{0.5f, 1.f}, {0.f, -295.f}, {420.f, 80.f}},
                                      colour::kShade);
    kit.Panel(creditRow, "DiamondIcon", {{0.f, 0.5f}, {14.f, 0.f}, {56.f, 56.f}}, colour::kCredit);
    m.creditAmountGOV = kit.Value(creditRow, "CreditAmount", {{1.f, 0.5f}, {-16.f, 0.f}, {300.f, 70.f}}, "0", 44.f,
                                  Anchor::MiddleRight);
    // Two fields of the shell name the same label, so a text written through either one replaces
    // the other's.
    m.creditGovText = m.creditAmountGOV;
    // The click has to pass an argument, so it uses a lambda where the other shell buttons use
    // kit.Call. It captures a reference that can be tested, because the button may be clicked when
    // the shell is no longer there.
    m.respawnButton = kit.Button(over, "RespawnButton", {{0.5f, 1.f}, {-280.f, -400.f}, {520.f, 120.f}}, "",
                                 colour::kGreen, [shell = engine::Ref<UIManager>(&m)] {
                                     if (shell) shell->ShowRewardedAd("Respawn");
                                 });
    // Kept separately so that the shell can change the caption, which is not a fixed key.
    m.respawnButtonText = m.respawnButton->GetComponentInChildren<engine::Label>(true);
    m.creditButton = kit.Button(over, "CreditButton", {{0.5f, 1.f}, {280.f, -400.f}, {520.f, 120.f}},
                                "gameover.credit", colour::kCredit,
                                kit.Call(&UIManager::onUseCreditClick), 40.f, colour::kDarkText);
    // The two leaving buttons hang from the bottom edge and the rest from the top, so a change of
    // the window's height alters only the space between them. With centres at -280 and 280 and a
    // width of 520, they are 40 apart.
    kit.Button(over, "RestartButton", {{0.5f, 0.f}, {-280.f, 70.f}, {520.f, 120.f}}, "pause.restart",
               colour::kButton, OnRunContext(&RefHolder::OnRestart));
    kit.Button(over, "MainMenuButton", {{0.5f, 0.f}, {280.f, 70.f}, {520.f, 120.f}}, "pause.mainmenu",
               colour::kButton, OnGameManager(&GameManager::BackToMainMenu));
    m.gameOverPanel = over;

    GameObject* win = kit.Window(canvas, "WinningPanel", "winning.title", nullptr, {1100.f, 700.f});
    win->GetComponent<engine::Image>()->color = colour::kWinning;
    kit.Button(win, "MainMenuButton", {{0.5f, 0.f}, {0.f, 90.f}, {600.f, 120.f}}, "pause.mainmenu", colour::kButton,
               OnGameManager(&GameManager::BackToMainMenu));
    m.winningPanel = win;
}

// Builds the windows opened from the menu. It must run before BuildSkillPanel and
// BuildLeaderboard, which fill the skill, leaderboard and visit windows stored in m here.
void BuildMenuScreens(Kit& kit, GameObject* canvas, UIManager& m) {
    // The close action is the same toggle the menu button uses, so opening and closing go through
    // one operation of the shell.
    GameObject* shop = kit.Window(canvas, "ShopPanel", "shop.title", kit.Call(&UIManager::toggleShop));
    m.coinShopText = kit.Value(shop, "CoinShopText", TopLeft(40.f, 30.f, 300.f, 70.f), "0", 44.f);
    m.creditShopText = kit.Value(shop, "CreditShopText", TopLeft(360.f, 30.f, 300.f, 70.f), "0", 44.f,
                                 Anchor::MiddleLeft, colour::kCredit);
    kit.Button(shop, "ExplainButton", {{0.5f, 0.f}, {0.f, 60.f}, {500.f, 110.f}}, "shop.details", colour::kButton,
               kit.Call(&UIManager::togleExplainShop));
    m.shopPanel = shop;
    // A sibling made after the shop, and so drawn over it when both are open.
    m.ShopExplain =
        kit.Window(canvas, "ShopExplain", "shop.details", kit.Call(&UIManager::togleExplainShop), {1000.f, 700.f});

    m.bagRoot = kit.Window(canvas, "BagRoot", "bag.title", kit.Call(&UIManager::toggleBagRoot));

    GameObject* roster =
        kit.Window(canvas, "CharacterSelect", "characters.title", kit.Call(&UIManager::ToggleCharacterSelcet));
    m.coinCharacterSelect = kit.Value(roster, "CoinText", TopLeft(40.f, 30.f, 300.f, 70.f), "0", 44.f,
                                      Anchor::MiddleLeft, colour::kGold);
    m.creditCharacterSelect = kit.Value(roster, "CreditText", TopLeft(360.f, 30.f, 300.f, 70.f), "0", 44.f,
                                        Anchor::MiddleLeft, colour::kCredit);
    m.characterSelect = roster;

    m.skillUIPanel = kit.Window(canvas, "SkillPanel", "skills.title", kit.Call(&UIManager::ToggleSkillPannel));

    GameObject* board =
        kit.Window(canvas, "LeaderboardPanel", "leaderboard.title", kit.Call(&UIManager::ToggleLeaderBoard));
    // An empty holder for the rows. BuildLeaderboard gives it its insets and its layout, and the
    // row template it makes is meant for this parent.
    GameObject* content = kit.Group(board, "Content");
    m.leaderboardContent = &content->transform();
    m.leaderboardPanel = board;

    // No close action is passed here; BuildLeaderboard adds the close button to this window later.
    GameObject* visit = kit.Window(canvas, "VisitPanel", "visit.title", nullptr, {1000.f, 700.f});
    m.visit_name = kit.Value(visit, "VisitName", TopLeft(60.f, 150.f, 800.f, 70.f), "", 48.f);
    m.visit_level = kit.Value(visit, "VisitLevel", TopLeft(60.f, 240.f, 800.f, 70.f), "", 40.f);
    m.visit_highScore = kit.Value(visit, "VisitHighScore", TopLeft(60.f, 330.f, 800.f, 70.f), "", 40.f);
    m.visitPanel = visit;

    GameObject* map = kit.Window(canvas, "MapPanel", "map.title", kit.Call(&UIManager::ToggleMapPanel));
    // The controller sits on the window itself, where linkUi looks for it. The two grade buttons
    // get no click callback here, only references from the controller.
    auto* ranks = map->AddComponent<MapUIController>();
    ranks->rankE = kit.Button(map, "RankE", {{0.5f, 0.5f}, {-260.f, 0.f}, {400.f, 200.f}}, "map.rankE",
                              colour::kButton, nullptr, 56.f);
    ranks->rankD = kit.Button(map, "RankD", {{0.5f, 0.5f}, {260.f, 0.f}, {400.f, 200.f}}, "map.rankD",
                              colour::kButton, nullptr, 56.f);
    // The map shows its own copies of both balances, each looked after by a component on the
    // window and not by a field of the shell.
    map->AddComponent<UpdateCoinText>()->coinText =
        kit.Value(map, "CoinText", TopLeft(40.f, 30.f, 300.f, 70.f), "0", 44.f, Anchor::MiddleLeft, colour::kGold);
    map->AddComponent<UpdateCreditText>()->creditText = kit.Value(map, "CreditText", TopLeft(360.f, 30.f, 300.f, 70.f),
                                                                  "0", 44.f, Anchor::MiddleLeft, colour::kCredit);
    m.mapPanel = map;

    GameObject* howTo = kit.Window(canvas, "HowToPlayPanel", "howto.title", kit.Call(&UIManager::ToggleHowToPlay));
    kit.Text(howTo, "Body", {{0.5f, 0.5f}, {0.f, -40.f}, {1300.f, 600.f}}, "howto.body", 40.f, Anchor::UpperLeft);
    m.HowToPlayPanel = howTo;

    GameObject* heart = kit.Window(canvas, "HeartInsertPanel", "hearts.title",
                                   kit.Call(&UIManager::ToggleInsertInputAmount), {900.f, 560.f});
    // Minus and plus are symbols, so they are written into the labels directly. The buttons' inner
    // edges lie 190 units from the centre and the value between them reaches 150, which leaves 40
    // on each side.
    kit.Button(heart, "DecreaseButton", {{0.5f, 0.5f}, {-260.f, -30.f}, {140.f, 140.f}}, "", colour::kButton,
               kit.Call(&UIManager::DecreaseHeartInput), 64.f)
        ->GetComponentInChildren<engine::Label>(true)
        ->SetText("-");
    m.heartInput = kit.Value(heart, "HeartInput", {{0.5f, 0.5f}, {0.f, -30.f}, {300.f, 120.f}}, "0/0", 64.f,
                             Anchor::MiddleCenter);
    kit.Button(heart, "IncreaseButton", {{0.5f, 0.5f}, {260.f, -30.f}, {140.f, 140.f}}, "", colour::kButton,
               kit.Call(&UIManager::IncreaseHeartInput), 64.f)
        ->GetComponentInChildren<engine::Label>(true)
        ->SetText("+");
    m.heartInsertPanel = heart;
}

// The skill-upgrade panel's window: the four skills with their levels on the
// left, the chosen skill's texts in a light box on the right, the level line,
// price, warnings and the confirm button below; a light strip under the title
// and the box are the two images the rainbow highlight colours. The panel's
// component sits on the managers object (it is reached before the window
// first opens).
void BuildSkillPanel(Kit& kit, UIManager& m, GameSceneBuilder& b) {
    // The window comes from BuildMenuScreens. Without it or the managers nothing is added, and the
    // check on the skill panel in linkUi reports the gap.
    GameObject* window = m.skillUIPanel.get();
    if (!window || !b.managers) return;
    auto* panel = b.managers->AddComponent<SkillPanelManager>();
    // The run context gets the panel too, so run code can reach it without going through the
    // interface.
    if (auto* context = b.managers->GetComponent<RefHolder>()) context->skillPanelManager = panel;
    // The click callbacks belong to the canvas and the panel belongs to the managers object, so
    // one can outlive the other; the callbacks test this reference first.
    engine::Ref<SkillPanelManager> ref(panel);
    // linkUi finds this strip by the name Highlight and the text box below by ExplainBox, so a
    // renamed object would lose its rainbow colour.
    kit.Panel(window, "Highlight", {{0.5f, 1.f}, {0.f, -118.f}, {1400.f, 10.f}}, colour::kText);

    struct SkillButton {
        const char* name;
        const char* key;  // the HUD's name of the skill
        const char* skill;
        // Pointers to the panel's fields: each table row says where its button and its level label
        // are to be stored, so the loop needs no case for any skill.
        engine::Ref<engine::Button> SkillPanelManager::*button;
        engine::Ref<engine::Label> SkillPanelManager::*level;
        Vec2 at;
    };
    // A grid of two columns and two rows. Columns start at 60 and 390 for a width of 300, rows at
    // 150 and 360 for a height of 180, so the gaps are 30 both ways and the grid ends at 690, left
    // of the text box at 740.
    const SkillButton buttons[] = {
        {"WingsButton", "hud.wings", "wings", &SkillPanelManager::wingsButton, &SkillPanelManager::wingLevel,
         {60.f, 150.f}},
        {"StarButton", "hud.star", "star", &SkillPanelManager::starButton, &SkillPanelManager::starLevel,
         {390.f, 150.f}},
        {"TntButton", "hud.ammo", "tnt", &SkillPanelManager::tntButton, &SkillPanelManager::tntLevel,
         {60.f, 360.f}},
        {"HeartButton", "hud.heart", "heart", &SkillPanelManager::heartButton, &SkillPanelManager::heartLevel,
         {390.f, 360.f}},
    };
    for (const SkillButton& s : buttons) {
        // The callback gets its own copy of the text. This is the word SelectSkill receives, and
        // it can differ from the caption's key: the "hud.ammo" button selects "tnt".
        const std::string skill = s.skill;
        engine::Button* button = kit.Button(window, s.name, TopLeft(s.at.x, s.at.y, 300.f, 180.f), s.key,
                                            colour::kText,
                                            [ref, skill] {
                                                if (ref) ref->SelectSkill(skill);
                                            },
                                            44.f, colour::kDarkText);
        // The name over the level.
        auto* name = button->GetComponentInChildren<engine::Label>(true);
        // The button's own label is moved to the upper half to make room for the level. It covers
        // 20 to 90 from the top and the level 20 to 90 from the bottom, so they just meet in the
        // 180-unit button.
        Place(&name->gameObject(), {{0.5f, 1.f}, {0.f, -20.f}, {280.f, 70.f}});
        (*panel).*(s.button) = button;
        (*panel).*(s.level) = kit.Value(&button->gameObject(), "Level", {{0.5f, 0.f}, {0.f, 20.f}, {280.f, 70.f}},
                                        "0", 48.f, Anchor::MiddleCenter, colour::kDarkText);
    }

    // Children are placed from the box's own corner. The long text leaves 24 units free on both
    // sides: 24 + 652 = 676 of 700.
    GameObject* box = kit.Panel(window, "ExplainBox", TopLeft(740.f, 150.f, 700.f, 390.f), colour::kText);
    panel->ExplainText = kit.Value(box, "ExplainText", TopLeft(24.f, 16.f, 652.f, 170.f), "", 34.f,
                                   Anchor::UpperLeft, colour::kDarkText);
    panel->upgradeText = kit.Value(box, "UpgradeText", TopLeft(24.f, 200.f, 420.f, 70.f), "", 40.f,
                                   Anchor::MiddleLeft, colour::kDarkText);
    // Continues the line to its left, which ends at 24 + 420 = 444, in a second colour. The amount
    // line below is split the same way.
    panel->upgradeFix = kit.Value(box, "UpgradeFix", TopLeft(450.f, 200.f, 226.f, 70.f), "", 34.f,
                                  Anchor::MiddleLeft, colour::kGreen);
    panel->upgradeAmountText = kit.Value(box, "UpgradeAmountText", TopLeft(24.f, 290.f, 420.f, 70.f), "", 40.f,
                                         Anchor::MiddleLeft, colour::kDarkText);
    panel->amountFix = kit.Value(box, "AmountFix", TopLeft(450.f, 290.f, 226.f, 70.f), "", 40.f,
                                 Anchor::MiddleLeft, colour::kGreen);

    // The level and the price share one line below the box, which ends at 150 + 390 = 540. The
    // texts start empty here and are left for the panel to write.
    panel->LevelText = kit.Value(window, "LevelText", TopLeft(60.f, 575.f, 640.f, 70.f), "", 44.f);
    panel->priceText = kit.Value(window, "PriceText", TopLeft(740.f, 575.f, 700.f, 70.f), "", 44.f,
                                 Anchor::MiddleLeft, colour::kGold);
    panel->increaseAmountWarn = kit.Value(window, "IncreaseAmountWarn", TopLeft(60.f, 650.f, 880.f, 60.f), "", 32.f);
    panel->warnText = kit.Value(window, "WarnText", TopLeft(60.f, 715.f, 880.f, 60.f), "", 30.f, Anchor::MiddleLeft,
                                colour::kGold);
    // The panel needs the button as well as the click, so it is stored in a field as well as being
    // wired here.
    panel->confirmButton = kit.Button(window, "ConfirmButton", {{1.f, 0.f}, {-60.f, 50.f}, {420.f, 120.f}},
                                      "skills.upgrade", colour::kPrimary, [ref] {
                                          if (ref) ref->OnClickUpgrade();
                                      });
}

// The leaderboard's rows stack from the top of the list area; a row is a
// striped bar whose text is its child "rank". The visit panel closes with its
// own button.
void BuildLeaderboard(Kit& kit, UIManager& m) {
    // All three come from BuildMenuScreens, and the code below dereferences them.
    if (!m.leaderboardPanel || !m.leaderboardContent || !m.visitPanel) return;
    // In the composite format a negative width pads on the right and a positive one on the left,
    // so the heading is 4 + 4 + 20 + 8 characters and three spaces. Its left edge at 76 is the
    // list's inset of 60 plus the 16 by which a row's text is moved in; a change to one needs the
    // others.
    kit.Value(m.leaderboardPanel.get(), "Header", TopLeft(76.f, 120.f, 1364.f, 56.f),
              engine::Format::Composite("{0,-4} {1,-4} {2,-20} {3,8}", "#", "LV", "NAME", "DISTANCE"), 30.f,
              Anchor::MiddleLeft, colour::kGold);
    // Anchored to all four edges of the window, the list follows its size. The top inset of 180
    // clears the heading, which ends at 120 + 56 = 176.
    auto* area = m.leaderboardContent->gameObject().GetComponent<engine::RectTransform>();
    area->anchorMin = Vec2(0.f, 0.f);
    area->anchorMax = Vec2(1.f, 1.f);
    area->SetOffsetMin(Vec2(60.f, 40.f));
    area->SetOffsetMax(Vec2(-60.f, -180.f));
    // With rows of 58 and a spacing of 8, each row starts 66 units below the one before. Row width
    // is left to the layout, so a row follows the list and not its own 1380.
    auto* stack = m.leaderboardContent->gameObject().AddComponent<engine::VerticalLayoutGroup>();
    stack->spacing = 8.f;
    stack->childControlWidth = true;
    // The callback captures nothing, because kit is a local of buildUi and would be gone when a
    // later copy is built. The rectangle is added before the graphics that use it, and the image
    // before the button that points at it.
    m.leaderboardRowPrefab = engine::MakePrefab("LeaderboardRow", [](GameObject& root) {
        root.AddComponent<engine::RectTransform>()->sizeDelta = Vec2(1380.f, 58.f);
        auto* image = root.AddComponent<engine::Image>();
        root.AddComponent<engine::Button>()->targetGraphic = image;
        // The child must keep the name "rank", by which the row's text is known.
        GameObject* text = engine::CreateGameObject("rank", &root.transform());
        Stretch(text)->anchoredPosition = Vec2(16.f, 0.f);
        auto* label = text->AddComponent<engine::Label>();
        label->fontSize = 34.f;
        label->alignment = Anchor::MiddleLeft;
        label->color = colour::kText;
        // Keeps the text out of pointer tests, so a press on the words reaches the row's button.
        label->raycastTarget = false;
    });
    // Completes the window that was made without a close action.
    kit.Close(m.visitPanel.get(), kit.Call(&UIManager::closeVisitPanel));
}

// Builds the settings window and the screens it leads to. The components that apply the choices
// are put on a separate object, while their sliders and toggles live in the windows; linkUi later
// gives the video toggles the light and the volume they act on.
void BuildSettings(Kit& kit, GameObject* canvas, UIManager& m) {
    GameObject* settings =
        kit.Window(canvas, "SettingPanel", "settings.title", kit.Call(&UIManager::toggleSettings), {1000.f, 820.f});
    // Joins the menu's content in the list of things hidden together.
    m.thingsToHide.emplace_back(settings);
    struct Entry {
        const char* name;
        const char* key;
        void (UIManager::*op)();
    };
    const Entry entries[] = {
        {"SoundButton", "settings.sound", &UIManager::toggleSoundSettings},
        {"HudLayoutButton", "settings.hud", &UIManager::toggleUISettings},
        {"VideoButton", "settings.video", &UIManager::toggleVideoSetting},
        {"LanguageButton", "settings.language", &UIManager::togglelanguage},
    };
    // The step of 135 leaves 25 between buttons. The fourth ends at 160 + 3 x 135 + 110 = 675, and
    // the screenshot button starts at 820 - 40 - 90 = 690, so a fifth entry would need a taller
    // window.
    float y = 160.f;
    for (const Entry& e : entries) {
        kit.Button(settings, e.name, {{0.5f, 1.f}, {0.f, -y}, {640.f, 110.f}}, e.key, colour::kButton,
                   kit.Call(e.op));
        y += 135.f;
    }
    // The tool lives on the settings window, so its callback tests a reference in case that window
    // has been destroyed.
    auto* shot = settings->AddComponent<ScreenshotTool>();
    engine::Ref<ScreenshotTool> shotRef(shot);
    kit.Button(settings, "ScreenshotButton", {{0.5f, 0.f}, {0.f, 40.f}, {640.f, 90.f}}, "settings.screenshot",
               colour::kShade, [shotRef] {
                   if (shotRef) shotRef->Capture();
               });
    m.settingPanel = settings;

    GameObject* sound =
        kit.Window(canvas, "SoundSetting", "settings.sound", kit.Call(&UIManager::toggleSoundSettings), {1000.f, 600.f});
    kit.Text(sound, "MusicLabel", TopLeft(60.f, 170.f, 300.f, 80.f), "settings.music", 42.f, Anchor::MiddleLeft);
    // The settings' components live on an object that is always active, so the
    // saved choices apply at every scene start, not when their panel first opens.
    GameObject* keeper = kit.Object(canvas, "Settings");
    auto* audio = keeper->AddComponent<AudioSettingsUI>();
    // Slider and caption are centred on one line: 185 + 50 / 2 and 170 + 80 / 2 are both 210. The
    // effects row repeats this 150 units lower.
    audio->musicSlider = kit.Slider(sound, "MusicSlider", TopLeft(380.f, 185.f, 540.f, 50.f));
    kit.Text(sound, "SfxLabel", TopLeft(60.f, 320.f, 300.f, 80.f), "settings.sfx", 42.f, Anchor::MiddleLeft);
    audio->sfxSlider = kit.Slider(sound, "SfxSlider", TopLeft(380.f, 335.f, 540.f, 50.f));
    m.soundSetting = sound;

    // A low bar at the top edge and not a window, so it covers little of the HUD whose buttons are
    // being moved. Its done button calls the same toggle that the settings entry uses.
    GameObject* layout = kit.Panel(canvas, "UISettingRoot", {{0.5f, 1.f}, {0.f, -20.f}, {1000.f, 140.f}},
                                   colour::kWindow, false);
    kit.Text(layout, "Hint", {{0.f, 0.5f}, {30.f, 0.f}, {440.f, 120.f}}, "hud.edit", 38.f, Anchor::MiddleLeft);
    kit.Button(layout, "ResetButton", {{1.f, 0.5f}, {-290.f, 0.f}, {240.f, 100.f}}, "hud.reset", colour::kDanger,
               kit.Call(&UIManager::ResetAllButtons));
    kit.Button(layout, "DoneButton", {{1.f, 0.5f}, {-30.f, 0.f}, {240.f, 100.f}}, "hud.done", colour::kGreen,
               kit.Call(&UIManager::toggleUISettings));
    m.UISettingRoot = layout;

    GameObject* video = kit.Window(canvas, "VideoSettingRoot", "settings.video",
                                   kit.Call(&UIManager::toggleVideoSetting), {1000.f, 560.f});
    // Only the switch is linked here. The volume does not exist until linkUi, and the same holds
    // for the shadow switch's link to the sun.
    auto* ao = keeper->AddComponent<AmbientOcclusionToggle>();
    ao->aoToggle = kit.Toggle(video, "AOToggle", TopLeft(120.f, 170.f, 760.f, 100.f), "settings.ao");
    auto* shadows = keeper->AddComponent<ShadowToggle>();
    shadows->shadowToggle = kit.Toggle(video, "ShadowToggle", TopLeft(120.f, 320.f, 760.f, 100.f), "settings.shadow");
    m.videoSettingRoot = video;

    GameObject* language =
        kit.Window(canvas, "LanguageRoot", "settings.language", kit.Call(&UIManager::togglelanguage), {1000.f, 560.f});
    auto* selector = language->AddComponent<LanguageSelectorUI>();
    engine::Ref<UIManager> shell(&m);
    // Each language is named in its own script and not through a translation key, so a player can
    // find it whatever language is set. The offsets of 230 either way leave 60 between buttons 400
    // wide.
    for (const auto& [name, label, code, offset] : {std::tuple{"ThaiButton", "ไทย", "th", -230.f},
                                                    std::tuple{"EnglishButton", "English", "en", 230.f}}) {
        // A named string is captured by the callback, so it holds the locale code itself and not
        // the loop's tuple.
        const std::string localeCode = code;
        engine::Button* button = kit.Button(language, name, {{0.5f, 0.5f}, {offset, -40.f}, {400.f, 160.f}}, "",
                                            colour::kGoogle,
                                            [shell, localeCode] {
                                                if (shell) shell->SetLanguage(localeCode);
                                            },
                                            56.f, colour::kDarkText);
        button->GetComponentInChildren<engine::Label>(true)->SetText(label);
        // The selector gets an entry for each button in table order, while the click itself goes
        // to the shell.
        selector->languageButtons.push_back({button});
    }
    m.languageRoot = language;
}

// Builds the rewards, tutorials, dialogs and error box, and last the world-space canvas for damage
// numbers. buildUi calls it after the other canvas steps, which puts these popups in front of
// them.
void BuildPopups(Kit& kit, GameObject* canvas, UIManager& m, GameSceneBuilder& b) {
    GameObject* reward = kit.Group(canvas, "RewardPanel", false);
    auto* rewardAnim = reward->AddComponent<engine::Animator>();
    rewardAnim->AddState("RewardUI", 0, 0.5f);
    rewardAnim->SetDefaultState("RewardUI", 0);
    // Two backgrounds share one centre: this one for a plain reward and a taller one, 560 against
    // 360, with room for the item panel below.
    m.background = kit.Panel(reward, "Background", {{0.5f, 0.5f}, {0.f, 0.f}, {800.f, 360.f}}, colour::kWindow);
    m.backgroundWithItem =
        kit.Panel(reward, "BackgroundWithItem", {{0.5f, 0.5f}, {0.f, 0.f}, {800.f, 560.f}}, colour::kWindow, false);
    // The coin and credit icons occupy the same place, so only one of them is meant to be visible
    // beside the amount.
    m.UIGold = kit.Panel(reward, "UIGold", {{0.5f, 0.5f}, {-280.f, 80.f}, {110.f, 110.f}}, colour::kGold);
    m.UICredit = kit.Panel(reward, "UICredit", {{0.5f, 0.5f}, {-280.f, 80.f}, {110.f, 110.f}}, colour::kCredit, false);
    m.coinText = kit.Value(reward, "CoinText", {{0.5f, 0.5f}, {60.f, 80.f}, {560.f, 110.f}}, "", 60.f,
                           Anchor::MiddleCenter, colour::kGold);
    GameObject* item =
        kit.Panel(reward, "ItemRewardPanel", {{0.5f, 0.5f}, {0.f, -130.f}, {700.f, 220.f}}, colour::kShade, false);
    // The shell keeps the image and not its object, since it is the picture that changes from item
    // to item. The image is also kept out of pointer tests.
    auto* picture = kit.Panel(item, "ImageRoot", {{0.f, 0.5f}, {20.f, 0.f}, {180.f, 180.f}}, colour::kText)
                        ->GetComponent<engine::Image>();
    picture->raycastTarget = false;
    m.imageRoot = picture;
    m.itemDropText = kit.Value(item, "ItemDropText", {{1.f, 0.5f}, {-20.f, 0.f}, {460.f, 180.f}}, "", 48.f);
    m.itemRewardPanel = item;
    m.rewardPanel = reward;

    m.bossTutorial = kit.Window(canvas, "BossTutorial", "tutorial.boss", nullptr, {1100.f, 500.f});
    m.shieldTutorial = kit.Window(canvas, "ShieldTutorial", "tutorial.shield", nullptr, {1100.f, 500.f});

    // Dialogs.
    GameObject* yesNoRoot = kit.Group(canvas, "YesNoDialog");
    // The component is on the outer object and the visible panel is its child, so hiding the panel
    // leaves the component active and able to open it again. The input dialog is built the same
    // way.
    auto* yesNo = yesNoRoot->AddComponent<YesNoDialog>();
    GameObject* dialog = kit.Panel(yesNoRoot, "DialogPanel", {{0.5f, 0.5f}, {0.f, 0.f}, {1000.f, 560.f}},
                                   colour::kWindow);
    yesNo->questionText = kit.Value(dialog, "QuestionText", {{0.5f, 1.f}, {0.f, -50.f}, {900.f, 220.f}}, "", 46.f,
                                    Anchor::MiddleCenter);
    yesNo->diamondImage = kit.Panel(dialog, "DiamondImage", {{0.5f, 0.5f}, {-110.f, -20.f}, {70.f, 70.f}},
                                    colour::kCredit, false);
    yesNo->priceText = kit.Value(dialog, "PriceText", {{0.5f, 0.5f}, {60.f, -20.f}, {260.f, 80.f}}, "", 48.f);
    // Both buttons are made without a callback and handed to the dialog, because what an answer
    // does depends on the question being asked.
    yesNo->yesButton = kit.Button(dialog, "YesButton", {{0.5f, 0.f}, {-210.f, 50.f}, {360.f, 120.f}}, "dialog.yes",
                                  colour::kGreen, nullptr);
    yesNo->noButton = kit.Button(dialog, "NoButton", {{0.5f, 0.f}, {210.f, 50.f}, {360.f, 120.f}}, "dialog.no",
                                 colour::kDanger, nullptr);
    yesNo->dialogPanel = dialog;

    GameObject* inputRoot = kit.Group(canvas, "InputDialog");
    auto* input = inputRoot->AddComponent<InputDialog>();
    GameObject* inputPanel = kit.Panel(inputRoot, "InputPanel", {{0.5f, 0.5f}, {0.f, 0.f}, {1100.f, 560.f}},
                                       colour::kWindow, false);
    input->titleText = kit.Value(inputPanel, "TitleText", {{0.5f, 1.f}, {0.f, -40.f}, {1000.f, 110.f}}, "", 52.f,
                                 Anchor::MiddleCenter);
    input->inputField = kit.Input(inputPanel, "InputField", {{0.5f, 0.5f}, {0.f, 10.f}, {860.f, 120.f}}, "");
    input->confirmButton = kit.Button(inputPanel, "ConfirmButton", {{0.5f, 0.f}, {0.f, 50.f}, {480.f, 120.f}},
                                      "dialog.confirm", colour::kPrimary, nullptr);
    // The panel is stored separately from the object that carries the component, so that it alone
    // can be shown and hidden.
    input->inputPanel = inputPanel;

    GameObject* confirmRoot =
        kit.Panel(canvas, "ConfirmDialog", {{0.5f, 0.5f}, {0.f, 0.f}, {1000.f, 520.f}}, colour::kWindow, false);
    // Here the component sits on the panel itself, unlike the two dialogs above, so hiding the
    // panel also deactivates the component.
    auto* confirm = confirmRoot->AddComponent<ConfirmDialog>();
    // The buttons are wired at once to fixed methods of the dialog, through a reference that is
    // tested on each click.
    engine::Ref<ConfirmDialog> confirmRef(confirm);
    confirm->messageText = kit.Value(confirmRoot, "MessageText", {{0.5f, 1.f}, {0.f, -50.f}, {900.f, 240.f}}, "",
                                     46.f, Anchor::MiddleCenter);
    confirm->confirmButton = kit.Button(confirmRoot, "ConfirmButton", {{0.5f, 0.f}, {-210.f, 50.f}, {360.f, 120.f}},
                                        "dialog.confirm", colour::kGreen, [confirmRef] {
                                            if (confirmRef) confirmRef->OnConfirmPressed();
                                        });
    confirm->cancelButton = kit.Button(confirmRoot, "CancelButton", {{0.5f, 0.f}, {210.f, 50.f}, {360.f, 120.f}},
                                       "dialog.cancel", colour::kDanger, [confirmRef] {
                                           if (confirmRef) confirmRef->OnCancelPressed();
                                       });

    // The error box: over everything else.
    GameObject* error = kit.Panel(canvas, "ErrorMessagePanel", {{0.5f, 0.5f}, {0.f, 0.f}, {1100.f, 520.f}},
                                  colour::kGameOver, false);
    kit.Text(error, "Title", {{0.5f, 1.f}, {0.f, -30.f}, {900.f, 80.f}}, "error.title", 48.f);
    // The shell writes the message here; the title above it is a fixed translated text.
    m.errorMessageText = kit.Value(error, "ErrorMessageText", {{0.5f, 0.5f}, {0.f, 10.f}, {1000.f, 240.f}}, "", 42.f,
                                   Anchor::MiddleCenter);
    kit.Button(error, "CloseButton", {{0.5f, 0.f}, {0.f, 40.f}, {400.f, 110.f}}, "dialog.ok", colour::kButton,
               kit.Call(&UIManager::HideError));
    m.errorMessagePanel = error;

    // Damage numbers float in the world over the boss.
    GameObject* damageCanvas = b.Create("DamageTextCanvas");
    auto* worldCanvas = damageCanvas->AddComponent<engine::Canvas>();
    worldCanvas->renderMode = engine::RenderMode::WorldSpace;
    damageCanvas->AddComponent<engine::RectTransform>();
    m.damageTextCanvas = &damageCanvas->transform();
    // Sizes here are world units and not reference pixels, hence a font size of 1 in a 2 x 1
    // rectangle. As with the leaderboard row, the callback captures nothing and can run at any
    // later time.
    m.damageTextPrefab = engine::MakePrefab("DamageText", [](GameObject& root) {
        root.AddComponent<engine::RectTransform>()->sizeDelta = Vec2(2.f, 1.f);
        auto* label = root.AddComponent<engine::Label>();
        label->fontSize = 1.f;
        label->alignment = Anchor::MiddleCenter;
        label->color = colour::kText;
        label->raycastTarget = false;
    });
    // Used for both the ready-made copies and the reserved child slots, so the two stay equal: up
    // to 16 numbers at once need neither a new copy nor a longer child list.
    constexpr int kDamageNumbers = 16;  // a number per hit, each shown for a while
    b.world.Prewarm(m.damageTextPrefab, kDamageNumbers);
    damageCanvas->transform().ReserveChildren(kDamageNumbers);
}

}  // namespace

// Builds the canvas and everything on it, then the mascot. The order of the calls below is both
// the drawing order and a dependency order, so moving one can change what covers what or leave a
// later step without its window.
void buildUi(GameSceneBuilder& b) {
    b.canvas = b.Create("Canvas");
    auto* canvas = b.canvas->AddComponent<engine::Canvas>();
    canvas->scaleMode = engine::ScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = kReference;
    // Gives width and height equal weight, so a window much wider or taller than the reference
    // does not scale by one side alone.
    canvas->matchWidthOrHeight = 0.5f;
    b.canvas->AddComponent<engine::RectTransform>();
    // The shell must exist before the kit, which gets a reference to it for the click callbacks it
    // makes.
    auto* shell = b.canvas->AddComponent<UIManager>();
    UIManager& m = *shell;
    Kit kit(b, engine::Ref<UIManager>(shell));

    // Back to front.
    m.blackScreen = kit.Fill(b.canvas, "BlackScreen", colour::kCover, false);
    // These overlays are made before the HUD, so they lie behind everything that follows. The last
    // of them is also handed to the run context further down.
    m.fadeIn = kit.Fill(b.canvas, "FadeIn", colour::kClear, false);
    m.fadeOut = kit.Fill(b.canvas, "FadeOut", colour::kShade, false);
    // The overlays cover the whole canvas, so each is kept out of pointer tests and cannot take a
    // press.
    for (auto* overlay : {&m.blackScreen, &m.fadeIn, &m.fadeOut})
        (*overlay)->GetComponent<engine::Image>()->raycastTarget = false;
    BuildHud(kit, b.canvas, m, b);
    // Placed between the HUD and the menus: it tints the run's display, but the pause and
    // game-over windows made after it stay clear.
    m.redScreen = kit.Fill(b.canvas, "RedScreen", colour::kRed, false);
    m.redScreen->GetComponent<engine::Image>()->raycastTarget = false;
    BuildMainMenu(kit, b.canvas, m);
    BuildStatePanels(kit, b.canvas, m);
    BuildMenuScreens(kit, b.canvas, m);
    // This call and the next fill windows that BuildMenuScreens has just stored in m; earlier they
    // would find null and return without building.
    BuildSkillPanel(kit, m, b);
    BuildLeaderboard(kit, m);
    // Follows the menu and its screens, so the login screen covers them until it moves away.
    BuildLogin(kit, b.canvas, m);
    BuildSettings(kit, b.canvas, m);
    BuildPopups(kit, b.canvas, m, b);

    // The run context gets the overlay only if the managers were built before the interface;
    // otherwise the link is skipped.
    if (auto* context = b.managers ? b.managers->GetComponent<RefHolder>() : nullptr) context->fadeout = m.fadeOut;

    // The mascot that dashes ahead at Play.
    GameObject* zorbel = b.Create("Zorbel");
    // Stands to the runner's right and a little ahead of the world's origin.
    zorbel->transform().SetPosition(engine::Vec3(1.6f, 0.f, 1.5f));
    // The animator is on the outer object and the visible capsule is a child, so the mascot can be
    // moved as a whole while the body keeps its own offset and scale.
    auto* zorbelAnim = zorbel->AddComponent<engine::Animator>();
    zorbelAnim->AddState("Idle", 0);
    zorbelAnim->AddState("Run", 0);
    zorbelAnim->SetDefaultState("Idle", 0);
    GameObject* body = b.Create("Body", zorbel);
    body->transform().SetLocalPosition(engine::Vec3(0.f, 0.5f, 0.f));
    body->transform().SetLocalScale(engine::Vec3(0.6f));
    body->AddComponent<engine::MeshFilter>()->meshName = "Capsule";
    auto look = engine::Material::Make(engine::Material::kStandardShader, "ZorbelBody");
    look->SetColor(engine::Color(0.55f, 0.25f, 0.85f, 1.f));
    body->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(look);
    m.Zorbel = zorbel;
}

// Second pass over the interface, for links to things other steps make: the sun, the managers and
// the rainbow effect on the skill window. Run before those steps, it would find null and leave the
// links unset. It ends by checking the shell's main references.
void linkUi(GameSceneBuilder& b) {
    UIManager* shell = b.canvas ? b.canvas->GetComponent<UIManager>() : nullptr;
    b.Require(shell != nullptr, "UIManager on the canvas");
    if (!shell) return;
    UIManager& m = *shell;
    // The video settings switch the scene's sun and its post-processing.
    if (auto* shadows = b.canvas->GetComponentInChildren<ShadowToggle>(true))
        shadows->directionalLight = engine::RenderSettings::sun();
    // The volume is made in this step and handed to the switch below. The search includes inactive
    // children, so a settings object that is switched off is still found.
    GameObject* post = b.Create("PostProcessVolume");
    auto* volume = post->AddComponent<engine::PostProcessVolume>();
    // The profile has to exist before the ambient occlusion settings are stored in it.
    volume->profile = std::make_shared<engine::PostProcessProfile>();
    volume->profile->ambientOcclusion = std::make_shared<engine::AmbientOcclusionSettings>();
    if (auto* ao = b.canvas->GetComponentInChildren<AmbientOcclusionToggle>(true)) ao->postProcessVolume = volume;

    // The map's grade buttons follow the rank grade each time the map opens.
    if (auto* map = m.mapPanel ? m.mapPanel->GetComponent<MapUIController>() : nullptr)
        if (engine::Transform* button = b.canvas->transform().Find("MainMenu/Content/MapButton")) {
            // The listener outlives this function and belongs to the button, not to the map, so it
            // tests a reference before using the controller.
            engine::Ref<MapUIController> ranks(map);
            // Added beside the toggle the button already carries, so one click runs both. If the
            // path finds no button, the map can still be toggled but its grades are not refreshed
            // this way.
            button->gameObject().GetComponent<engine::Button>()->onClick.AddListener([ranks] {
                if (ranks) ranks->enableUIRank();
            });
        }

    // The skill panel's rainbow highlight (the pickups' step puts it on the
    // window) colours the strip under the title and the explanation box.
    SkillPanelManager* skills = b.managers ? b.managers->GetComponent<SkillPanelManager>() : nullptr;
    if (skills && m.skillUIPanel)
        if (auto* rainbow = m.skillUIPanel->GetComponent<RainbowEffectUI>()) {
            // Linked in both directions: the skill panel gets the effect so it can use it, and the
            // effect gets the two images it colours.
            skills->rainbow = rainbow;
            // Gives null for a missing child, so a renamed object leaves that image unset and does
            // not stop the linking.
            auto image = [&](const char* path) -> engine::Image* {
                engine::Transform* at = m.skillUIPanel->transform().Find(path);
                return at ? at->gameObject().GetComponent<engine::Image>() : nullptr;
            };
            rainbow->panelImage = image("Highlight");
            rainbow->explainImage = image("ExplainBox");
        }
    // The tests run from left to right and stop at the first null, so the panel's fields are read
    // only when the panel exists.
    b.Require(skills && skills->rainbow && skills->confirmButton && skills->priceText,
              "SkillPanelManager and its rainbow highlight");

    // Each row pairs a finished test with the name to report. The tests are evaluated when the
    // table is built, so it has to come after the links above.
    const std::pair<bool, const char*> required[] = {
        {m.pausePanel.get() != nullptr, "UIManager.pausePanel"},
        {m.playingPanel.get() != nullptr, "UIManager.playingPanel"},
        {m.mainMenu.get() != nullptr, "UIManager.mainMenu"},
        {m.gameOverPanel.get() != nullptr, "UIManager.gameOverPanel"},
        {m.winningPanel.get() != nullptr, "UIManager.winningPanel"},
        {m.loginPanel.get() != nullptr, "UIManager.loginPanel"},
        {m.errorMessagePanel.get() != nullptr, "UIManager.errorMessagePanel"},
        {m.errorMessageText.get() != nullptr, "UIManager.errorMessageText"},
        {m.blackScreen.get() != nullptr, "UIManager.blackScreen"},
        {m.BulletText.get() != nullptr, "UIManager.BulletText"},
        {m.rewardPanel.get() != nullptr, "UIManager.rewardPanel"},
        {m.imageRoot.get() != nullptr, "UIManager.imageRoot"},
        {m.Zorbel.get() != nullptr, "UIManager.Zorbel"},
        {m.leaderboardRowPrefab != nullptr && m.leaderboardContent, "UIManager leaderboard row template"},
        {m.visitPanel && m.visit_name && m.visit_level && m.visit_highScore, "UIManager visit panel"},
        {m.respawnButton.get() != nullptr && m.creditButton.get() != nullptr, "UIManager continue buttons"},
        {engine::RenderSettings::sun() != nullptr, "ShadowToggle.directionalLight (the sun)"},
    };
    // The loop hands over each result, good or bad, and does not stop at the first failure itself.
    for (const auto& [present, what] : required) b.Require(present, what);
}

}  // namespace game
