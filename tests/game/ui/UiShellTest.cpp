/*
 * Checks the shell around a run: the panel that belongs to each state, start-up and language
 * choice, the login slide, sign-in, the error box, the menu texts, the panel buttons and sign-out.
 * A test builds the shell, calls its methods or clicks a canvas path, lets time pass, and reads
 * panels, labels and sounds. Clear() empties the trace, so the sounds counted afterwards belong to
 * the action under test. Saved preferences have to be written before Shell(), because start-up
 * reads them.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/run/GameManager.h"
#include "tests/game/ui/UiFixture.h"

namespace game::testing {
namespace {

using engine::LogLevel;

// Adds nothing to the fixture; the separate type gives these tests their own suite name.
class UiShellTest : public UiTest {};

TEST_F(UiShellTest, ExactlyTheStatePanelOfEachStateShowsAndTheLoginPanelIsLeftAlone) {
    UIManager& m = Shell();
    GameManager* manager = GameManager::Instance();
    ASSERT_NE(manager, nullptr);
    // Playing comes twice, from the menu and from Paused, so leaving the pause panel is covered as
    // well. Login is last and has to clear the winning panel without showing another state panel.
    const struct {
        GameState state;
        const char* panel;  // "" for none
    } cases[] = {
        {GameState::MainMenu, "mainMenu"}, {GameState::Playing, "playingPanel"},  {GameState::Paused, "pausePanel"},
        {GameState::Playing, "playingPanel"}, {GameState::GameOver, "gameOverPanel"}, {GameState::Winning, "winningPanel"},
        {GameState::Login, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(GameStateName(c.state));
        manager->SetGameState(c.state);
        EXPECT_EQ(m.ActivePanelName(), c.panel);
        // The name alone would not reveal an old panel left open behind the new one, so the
        // visible ones are counted too.
        int shown = 0;
        for (auto* panel : {&m.pausePanel, &m.playingPanel, &m.mainMenu, &m.gameOverPanel, &m.winningPanel})
            shown += Shown(*panel);
        // An empty name has '\0' as its first character, so the Login row expects no visible panel
        // and the others expect one.
        EXPECT_EQ(shown, c.panel[0] ? 1 : 0);
        EXPECT_TRUE(Shown(m.loginPanel)) << "only the login slide hides the login panel";
    }
}

TEST_F(UiShellTest, StartUpCoversTheScreenAndOpensTheLanguagePickerOnTheFirstStart) {
    UIManager& m = Shell();
    EXPECT_TRUE(Shown(m.blackScreen));
    EXPECT_TRUE(Shown(m.languageRoot)) << "no saved language";
    EXPECT_TRUE(Shown(m.loginPanel)) << "no account signed in";
    EXPECT_EQ(GameManager::Instance()->CurrentState(), GameState::Login);
    // The exact count catches a listener that is registered twice or not at all, either of which
    // would change how often a state change is handled.
    EXPECT_EQ(GameManager::Instance()->OnGameStateChanged.Count(), 3) << "the rig twice, the shell once";
}

TEST_F(UiShellTest, TheSavedLanguageIsSelectedOnceTheTablesAreReadyAndAnUnknownOneIsKept) {
    const struct {
        const char* saved;
        const char* selected;
        bool warned;
    } cases[] = {{"en", "en", false}, {"th", "th", false}, {"fr", "th", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        // The localization state is global and survives from one row to the next, so a locale
        // selected by the row before has to be cleared.
        engine::Localization::Reset();
        // Has to be stored before the shell is built. With a saved language the picker stays
        // closed, which the first check below relies on.
        engine::Prefs::SetString(UIManager::kLanguagePrefKey, c.saved);
        log.Clear();
        UIManager& m = Shell();
        EXPECT_FALSE(Shown(m.languageRoot));
        // The selection waits for the tables, so it is read only after some frames. For "fr" the
        // selected locale is then "th", and a warning names the one that was not found.
        Step(2);
        EXPECT_EQ(engine::Localization::SelectedLocale(), c.selected);
        EXPECT_EQ(log.Contains(LogLevel::Warning, std::string("Locale not found: ") + c.saved), c.warned);
        GameManager::Instance()->SetGameState(GameState::MainMenu);
        const std::string play = At("Canvas/MainMenu/Content/PlayButton/Text")->GetComponent<engine::Label>()->text();
        // One side is made a std::string so that the texts are compared and not two pointers.
        EXPECT_EQ(play, c.selected == std::string("en") ? "PLAY" : "เล่น") << "fixed texts follow the language";
    }
}

TEST_F(UiShellTest, EnteringTheMenuSlidesTheLoginPanelAwayWithItsSoundAndHidesItAfterTwoSeconds) {
    UIManager& m = Shell();
    auto* slide = m.loginPanel->GetComponent<engine::Animator>();
    ASSERT_NE(slide, nullptr);
    Clear();
    GameManager::Instance()->SetGameState(GameState::MainMenu);
    Step();
    EXPECT_EQ(slide->currentState(0), "LoginMoveDown") << "the trigger movedown starts the slide";
    // The sound is bracketed: none after 0.15 s and one after 0.25 s, each plus the single step
    // above.
    StepSeconds(0.15);
    EXPECT_EQ(Count("sfx", "clip", "slidePage"), 0);
    StepSeconds(0.1);
    EXPECT_EQ(Count("sfx", "clip", "slidePage"), 1);
    // Brings the time to 2.15 s, with the panel still showing. The last 0.1 s takes it to 2.25 s,
    // by which point it is hidden, so both a panel that vanishes too early and one that stays are
    // caught.
    StepSeconds(1.9);
    EXPECT_TRUE(Shown(m.loginPanel));
    StepSeconds(0.1);
    EXPECT_FALSE(Shown(m.loginPanel));
}

TEST_F(UiShellTest, TheGoogleButtonIgnoresPressesForOneAndAHalfSecondsWhateverTheAnswer) {
    UIManager& m = Shell();
    Clear();
    // Called directly and not through a click, so the lock is tested in the handler itself and not
    // only through the disabled buttons.
    m.OnGoogleLoginClicked();
    EXPECT_TRUE(m.isInProcess);
    EXPECT_FALSE(m.loginButton->interactable);
    EXPECT_FALSE(m.loginButton2->interactable);
    // The desktop has no Google account plugin: the attempt fails at once with the error box's ding.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"click1", "respawn", "Ding"}));
    StepSeconds(1.0);
    m.OnGoogleLoginClicked();
    EXPECT_EQ(Sounds().size(), 3u) << "a second press within 1.5 s does nothing";
    // 1.55 s after the first press. The ignored press at 1.0 s must not restart the wait, or the
    // buttons would still be locked here.
    StepSeconds(0.55);
    EXPECT_FALSE(m.isInProcess);
    EXPECT_TRUE(m.loginButton->interactable);
    EXPECT_TRUE(m.loginButton2->interactable);
    m.OnGoogleLoginClicked();
    // The three sounds of the first attempt plus the same three again.
    EXPECT_EQ(Sounds().size(), 6u) << "a press after 1.5 s starts another sign-in";
}

TEST_F(UiShellTest, TheErrorBoxReplacesItsTextWithADingEachTimeAndItsButtonClosesIt) {
    UIManager& m = Shell();
    Clear();
    m.ShowError("first");
    // The second call comes while the box is open: the text is replaced, not queued or appended,
    // and the chime plays again, which makes two.
    m.ShowError("second");
    EXPECT_TRUE(Shown(m.errorMessagePanel));
    EXPECT_EQ(m.errorMessageText->text(), "second");
    EXPECT_EQ(Count("sfx", "clip", "Ding"), 2);
    ASSERT_TRUE(Click("Canvas/ErrorMessagePanel/CloseButton"));
    EXPECT_FALSE(Shown(m.errorMessagePanel));

    // An empty reference stands for a scene without the box. ShowError then has to report it in
    // the log and carry on, because the text label is a separate reference that is still set.
    m.errorMessagePanel = engine::Ref<engine::GameObject>();
    m.ShowError("no box");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no error panel"));
    EXPECT_EQ(m.errorMessageText->text(), "no box") << "the text is still written";
}

TEST_F(UiShellTest, TheVersionBlockHidesTheMenuBehindTheUpdateMessage) {
    UIManager& m = Shell();
    // The menu has to be showing first, otherwise its being hidden afterwards would prove nothing.
    GameManager::Instance()->SetGameState(GameState::MainMenu);
    m.UpdateVersion();
    EXPECT_FALSE(Shown(m.mainMenu));
    EXPECT_EQ(m.errorMessageText->text(), "Please update the game to the newest version in order to play.");
}

TEST_F(UiShellTest, MenuTextsShowDistanceRankingAndTheHeartPickerCappedByTheMaximum) {
    UIManager& m = Shell();
    // The picker takes the smaller of hearts and maximum: 7 with a maximum of 5 gives 5, and 0
    // stays 0. A ranking of -1 means there is none and prints "-", while 0 is printed as a number.
    // Distances are rounded to two places, so 1234.567 reads 1234.57.
    const struct {
        int heart, maxHeart, ranking;
        float distance;
        const char* distanceText;
        const char* rankingText;
        int picker;
    } cases[] = {
        {2, 5, -1, 0.f, "0.00 M.", "-", 2},
        {7, 5, 12, 812.5f, "812.50 M.", "12", 5},
        {0, 5, 0, 1234.567f, "1234.57 M.", "0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distanceText);
        m.UpdateText(c.heart, 999, "SSS", "Nok", c.distance, c.maxHeart, c.ranking);
        EXPECT_EQ(m.maxDistanceText->text(), c.distanceText);
        EXPECT_EQ(m.rankingAllText->text(), c.rankingText);
        EXPECT_EQ(m.maxHeartText->text(), std::to_string(c.maxHeart));
        EXPECT_EQ(m.amountInput, c.picker);
        EXPECT_EQ(m.username->text(), "Nok");
    }
    // The name looks like rich-text markup. PlainText has to return it with its tags, which shows
    // that they were not taken as formatting.
    m.UpdateText(1, 0, "E", "<color=red>Nok</color>", 0.f, 5, 1);
    EXPECT_EQ(m.username->PlainText(), "<color=red>Nok</color>") << "a player's name is shown as typed";
    // The ranking was 1 from the call above, so this shows that the separate update handles -1 in
    // the same way.
    m.UpdateRankingOverall(-1);
    EXPECT_EQ(m.rankingAllText->text(), "-");
}

TEST_F(UiShellTest, PanelButtonsFlipTheirPanelWithTheirClickBeforeOrAfter) {
    UIManager& m = Shell();
    const struct {
        const char* button;  // path of the button that opens it
        // Points at the shell's own reference, so visibility is read anew before and after the
        // click.
        engine::Ref<engine::GameObject>* panel;
        std::vector<std::string> sounds;
    } cases[] = {
        {"Canvas/MainMenu/Content/SettingsButton", &m.settingPanel, {"click2"}},
        {"Canvas/SettingPanel/SoundButton", &m.soundSetting, {"click2"}},
        {"Canvas/MainMenu/Content/ShopButton", &m.shopPanel, {"click2"}},
        {"Canvas/MainMenu/Content/HeartButton", &m.heartInsertPanel, {"click1"}},
        {"Canvas/MainMenu/Content/CharacterButton", &m.characterSelect, {"click1"}},
        {"Canvas/MainMenu/Content/HowToPlayButton", &m.HowToPlayPanel, {"click1"}},
        // No list loaded yet: the error box, with its chime.
        {"Canvas/MainMenu/Content/LeaderboardButton", &m.leaderboardPanel, {"click1", "Ding"}},
        {"Canvas/MainMenu/Content/MapButton", &m.mapPanel, {"click1"}},
        {"Canvas/MainMenu/Content/SkillButton", &m.skillUIPanel, {"click1"}},
        {"Canvas/ShopPanel/ExplainButton", &m.ShopExplain, {"click3"}},
        {"Canvas/SettingPanel/VideoButton", &m.videoSettingRoot, {"click3"}},
        {"Canvas/SettingPanel/LanguageButton", &m.languageRoot, {"click3"}},
    };
    GameManager::Instance()->SetGameState(GameState::MainMenu);
    // The picker opens by itself on a first start. Closing it here lets its own row open it.
    m.languageRoot->SetActive(false);
    // The order of the rows matters: the settings and shop panels are opened by their own rows
    // before the buttons inside them are pressed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const bool before = Shown(*c.panel);
        // Keeps the sounds of earlier rows out of this one, since the whole list of sounds is
        // compared.
        Clear();
        ASSERT_TRUE(Click(c.button));
        EXPECT_NE(Shown(*c.panel), before);
        EXPECT_EQ(Sounds(), c.sounds);
    }
    Clear();
    ASSERT_TRUE(Click("Canvas/MainMenu/Content/BagButton"));
    EXPECT_TRUE(Shown(m.bagRoot));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"slidePage"}) << "no click: the shown category's page turn only";
    // The detail was opened by its row in the loop. If it were closed already, the last check
    // would pass without showing anything.
    ASSERT_TRUE(Shown(m.ShopExplain));
    ASSERT_TRUE(Click("Canvas/ShopPanel/CloseButton"));
    EXPECT_FALSE(Shown(m.shopPanel));
    EXPECT_FALSE(Shown(m.ShopExplain)) << "the shop closes its detail first";
}

TEST_F(UiShellTest, SignOutReloadsTheSceneIntoTheLoginPanel) {
    UIManager& m = Shell();
    // A handle, not the address: the rebuilt shell may reuse the old one's memory.
    const engine::Ref<UIManager> before(&m);
    GameManager::Instance()->SetGameState(GameState::MainMenu);
    m.OnLogoutGoogleClicked();
    // The state changes within the call itself, while the new scene needs the steps below.
    EXPECT_EQ(GameManager::Instance()->CurrentState(), GameState::Login);
    Step(2);
    UIManager* rebuilt = UIManager::Instance();
    ASSERT_NE(rebuilt, nullptr);
    // The handle turns false once its object is destroyed, so this proves a rebuild and not merely
    // a shell that was reset.
    EXPECT_FALSE(before) << "the shell of the old scene is gone";
    EXPECT_TRUE(Shown(rebuilt->loginPanel));
    EXPECT_EQ(rebuilt->ActivePanelName(), "");
}

}  // namespace
}  // namespace game::testing
