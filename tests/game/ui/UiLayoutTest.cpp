/*
 * Checks the settings and the HUD's edit mode, and above all what is kept in the preferences:
 * volumes, toggles, language and the places of dragged elements. Most tests build the scene with
 * Shell, act through clicks or manager calls, and then compare both the live objects and the
 * stored keys. Drag handlers work in edit mode alone, so tests that move or restore elements
 * switch it on first. A stored value meant to be read at start has to be written before the scene
 * is built. The last test covers the names of screenshots.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Prefs.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/effects/AudioManager.h"
#include "game/run/GameManager.h"
#include "game/ui/AmbientOcclusionToggle.h"
#include "game/ui/ScreenshotTool.h"
#include "game/ui/UIDragHandler.h"
#include "tests/game/ui/UiFixture.h"

namespace game::testing {
namespace {

using engine::Prefs;

class UiLayoutTest : public UiTest {
protected:
    static engine::Button* ButtonOf(UIDragHandler* h) { return h->GetComponent<engine::Button>(); }
    // Sends a whole drag with one event object. All three handlers get the same delta, but the
    // element is expected to move by it once.
    static void Drag(UIDragHandler& h, engine::Vec2 delta) {
        engine::PointerEventData e;
        e.delta = delta;
        h.OnBeginDrag(e);
        h.OnDrag(e);
        h.OnEndDrag(e);
    }
    static engine::Vec2 Place(UIDragHandler& h) { return h.GetComponent<engine::RectTransform>()->anchoredPosition; }
};

TEST_F(UiLayoutTest, TheFirstStartWritesItsDefaultsAndLeavesTheHudWhereTheSceneIsPutIt) {
    UIManager& m = Shell();
    EXPECT_TRUE(Prefs::HasKey("AO_ENABLED"));
    // The fallback of -1 tells a stored 0 from a key that is missing or of another type.
    EXPECT_EQ(Prefs::GetInt("AO_ENABLED", -1), 0);
    EXPECT_FALSE(Prefs::HasKey("ShadowOn")) << "the shadow default is read, not written";
    EXPECT_EQ(engine::RenderSettings::sun()->shadows, engine::LightShadows::Hard);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicVolume", -1.f), 0.2f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SFXVolume", -1.f), 0.5f);
    EXPECT_FALSE(Prefs::HasKey("SelectedLanguage"));
    ASSERT_FALSE(m.dragHandlers.empty());
    m.playingPanel->SetActive(true);  // the HUD's elements wake when it first shows
    Step();
    for (const auto& h : m.dragHandlers) {
        EXPECT_FALSE(Prefs::HasKey(h->KeyX()));
        EXPECT_EQ(Place(*h), h->defaultPosition);
        EXPECT_FALSE(h->enabled()) << "dragging is off outside the edit mode";
    }
}

TEST_F(UiLayoutTest, SettingsApplyAndSaveTheirChoices) {
    UIManager& m = Shell();
    // Both setting panels are opened and given a frame, so their controls have started before they
    // are moved or clicked.
    m.soundSetting->SetActive(true);
    m.videoSettingRoot->SetActive(true);
    Step();
    Clear();
    At("Canvas/SoundSetting/MusicSlider")->GetComponent<engine::Slider>()->SetValue(0.7f);
    At("Canvas/SoundSetting/SfxSlider")->GetComponent<engine::Slider>()->SetValue(0.1f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicVolume"), 0.7f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SFXVolume"), 0.1f);
    EXPECT_FALSE(Prefs::dirty()) << "every slider movement is saved";

    auto* ao = engine::FindObjectOfType<AmbientOcclusionToggle>(true);
    ASSERT_NE(ao, nullptr);
    // The first start stored 0 for this setting, so this click switches it on and the next one
    // off.
    ASSERT_TRUE(Click("Canvas/VideoSettingRoot/AOToggle"));
    EXPECT_TRUE(ao->postProcessVolume->ambientOcclusion()->enabled);
    EXPECT_TRUE(engine::RenderSettings::ambientOcclusion()) << "the renderer draws what the toggle switched";
    EXPECT_EQ(Prefs::GetInt("AO_ENABLED"), 1);
    EXPECT_EQ(m.errorMessageText->text(), "Turning on soft shadows may reduce performance.");
    EXPECT_EQ(Count("sfx", "clip", "Ding"), 1);
    // Closes the message of the first click; otherwise the check after the second click would find
    // it still open.
    m.HideError();
    ASSERT_TRUE(Click("Canvas/VideoSettingRoot/AOToggle"));
    EXPECT_FALSE(ao->postProcessVolume->ambientOcclusion()->enabled);
    EXPECT_FALSE(engine::RenderSettings::ambientOcclusion());
    EXPECT_FALSE(Shown(m.errorMessagePanel)) << "switching it off shows no message";

    ASSERT_TRUE(Click("Canvas/VideoSettingRoot/ShadowToggle"));  // on from the default: now off
    EXPECT_EQ(engine::RenderSettings::sun()->shadows, engine::LightShadows::None);
    EXPECT_EQ(Prefs::GetInt("ShadowOn", -1), 0);

    m.SetLanguage("en");
    EXPECT_EQ(Prefs::GetString("SelectedLanguage"), "en");
    EXPECT_FALSE(Prefs::dirty());
    // The choice is stored at once, but the locale itself is checked after two more frames.
    Step(2);
    EXPECT_EQ(engine::Localization::SelectedLocale(), "en");
}

TEST_F(UiLayoutTest, TheEditModeShowsTheHudUnlocksDraggingAndLocksTheButtonsUntilSwitchedOff) {
    UIManager& m = Shell();
    // In the main menu the HUD is normally hidden, so seeing it below is the work of the edit
    // mode.
    GameManager::Instance()->SetGameState(GameState::MainMenu);
    m.OnUISetting();
    EXPECT_TRUE(m.isEditMode);
    EXPECT_TRUE(Shown(m.playingPanel)) << "the HUD shows in the main menu";
    for (const auto& thing : m.thingsToHide) EXPECT_FALSE(thing->activeSelf());
    for (const auto& h : m.dragHandlers) {
        EXPECT_TRUE(h->enabled());
        EXPECT_FALSE(ButtonOf(h.get())->interactable);
    }
    // The same call leaves the mode again. The HUD hides, the menu's parts return, and the buttons
    // are pressable once dragging is off.
    m.OnUISetting();
    EXPECT_FALSE(m.isEditMode);
    EXPECT_FALSE(Shown(m.playingPanel));
    EXPECT_TRUE(m.thingsToHide.front()->activeSelf());
    for (const auto& h : m.dragHandlers) {
        EXPECT_FALSE(h->enabled());
        EXPECT_TRUE(ButtonOf(h.get())->interactable);
    }
}

TEST_F(UiLayoutTest, PlayLeavesTheEditModeCompletely) {
    UIManager& m = Shell();
    GameManager::Instance()->SetGameState(GameState::MainMenu);
    // Opens the settings root and enters the edit mode in one call. Play must undo both, or the
    // fire button would stay draggable and ignore presses during the run.
    m.toggleUISettings();
    ASSERT_TRUE(m.isEditMode);
    ASSERT_TRUE(m.UISettingRoot->activeSelf());
    m.CallPlayFunction();
    EXPECT_FALSE(m.isEditMode) << "the fire button takes presses in this run";
    EXPECT_FALSE(m.UISettingRoot->activeSelf());
    for (const auto& thing : m.thingsToHide)
        EXPECT_TRUE(thing->activeSelf()) << thing->name();
    auto* fire = At("Canvas/PlayingPanel/FireButton");
    EXPECT_FALSE(fire->GetComponent<UIDragHandler>()->enabled());
    EXPECT_TRUE(fire->GetComponent<engine::Button>()->interactable);
    EXPECT_TRUE(Shown(m.playingPanel));
    EXPECT_EQ(GameManager::Instance()->CurrentState(), GameState::Playing);
}

TEST_F(UiLayoutTest, ADraggedElementKeepsItsPlaceAcrossARestartUntilReset) {
    // Handlers are disabled outside the edit mode, so it is entered before the drag.
    Shell().OnUISetting();
    auto* fire = At("Canvas/PlayingPanel/FireButton")->GetComponent<UIDragHandler>();
    const engine::Vec2 start = fire->defaultPosition;
    const float scale = engine::RectTransform::ScaleFactorOf(fire->gameObject());
    Drag(*fire, engine::Vec2(30.f, -15.f));
    // The pointer moves in screen units and the element in canvas units, so the delta is divided
    // by the canvas scale: at a scale of 2, (30, -15) would move it by (15, -7.5).
    const engine::Vec2 moved = start + engine::Vec2(30.f, -15.f) / scale;
    EXPECT_NEAR(Place(*fire).x, moved.x, 1e-3f);
    EXPECT_NEAR(Place(*fire).y, moved.y, 1e-3f);
    EXPECT_NEAR(Prefs::GetFloat("FireButton_x"), moved.x, 1e-3f);
    EXPECT_NEAR(Prefs::GetFloat("FireButton_y"), moved.y, 1e-3f);

    GameManager::Instance()->BackToMainMenu();
    Step(2);
    // The return to the menu builds the scene anew, so manager and handler are fetched again; the
    // pointers taken before it must not be used.
    UIManager& again = *UIManager::Instance();
    again.OnUISetting();
    Step();
    auto* rebuilt = again.dragHandlers.front().get();
    ASSERT_EQ(rebuilt->name(), "FireButton");
    EXPECT_NEAR(Place(*rebuilt).x, moved.x, 1e-3f) << "taken again at the next scene start";
    EXPECT_EQ(rebuilt->defaultPosition, start) << "the scene's place stays the default";

    // Reset puts the element back at the scene's place and removes both keys, so the next start
    // finds nothing to restore.
    again.ResetAllButtons();
    EXPECT_EQ(Place(*rebuilt), start);
    EXPECT_FALSE(Prefs::HasKey("FireButton_x"));
    EXPECT_FALSE(Prefs::HasKey("FireButton_y"));
}

TEST_F(UiLayoutTest, ElementsOfOneNameShareTheirSavedPlaceAndOnlyAnXKeyGivesYZero) {
    // Stored before the scene is built, and without a matching y key.
    Prefs::SetFloat("Skill1_x", 123.f);
    UIManager& m = Shell();
    // A second element of the same name elsewhere in the HUD.
    engine::GameObject* twin = world.CreateGameObject("Skill1", &m.playingPanel->transform());
    // A place of its own that the saved one must replace: if the y were left alone, the twin would
    // end at (123, 5) instead of (123, 0).
    twin->AddComponent<engine::RectTransform>()->anchoredPosition = engine::Vec2(5.f, 5.f);
    // The edit mode goes through this list, so the twin has to be in it to be switched on.
    m.dragHandlers.emplace_back(twin->AddComponent<UIDragHandler>());
    m.OnUISetting();
    Step();
    int found = 0;
    for (const auto& h : m.dragHandlers)
        if (h->name() == "Skill1") {
            ++found;
            EXPECT_EQ(Place(*h), engine::Vec2(123.f, 0.f));
        }
    EXPECT_EQ(found, 2);
}

TEST_F(UiLayoutTest, ScreenshotNamesCarryTheLocalTimeAndHeadlessSaysThereIsNoScreen) {
    // Builds the moment from local calendar fields, which mktime reads in the machine's time zone,
    // so the expected name is the same everywhere. Months count from 0 and years from 1900;
    // tm_isdst of -1 leaves daylight saving to the library.
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 31;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 59;
    local.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
    EXPECT_EQ(ScreenshotTool::FileName("Screenshot", when), "Screenshot_20240131_235959.png");
    EXPECT_EQ(ScreenshotTool::FileName("Menu", when), "Menu_20240131_235959.png");

    Shell();
    auto* tool = engine::FindObjectOfType<ScreenshotTool>(true);
    ASSERT_NE(tool, nullptr);
    const std::string file = tool->Capture();
    // Searching backwards from position 0 can match at the start alone, so this tests the prefix.
    // A name is returned even though no picture could be taken.
    EXPECT_EQ(file.rfind("Screenshot_", 0), 0u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no screen to capture"));
}

}  // namespace
}  // namespace game::testing
