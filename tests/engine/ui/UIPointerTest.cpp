/*
 * Sends presses, moves and typed text through UISystem to one shared scene and checks which object
 * is hit and which handler answers. A hit object without a handler hands the event up to its
 * parents, so the tests compare one common log that the recorders and the button's listener write
 * in order. The same scene is also driven by object path through UIPath, which reports refusals as
 * text, and watched through a Trace sink.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIPath.h"
#include "tests/engine/ui/UITestScene.h"

using namespace engine;

namespace {

// Records the pointer events it receives.
class Recorder : public Component {
public:
    // Belongs to the fixture. It must be set before the first event, because the handlers write
    // through it unchecked.
    std::vector<std::string>* log = nullptr;
    std::string tag;
    Vec2 lastDelta{0.f};
    void OnPointerDown(PointerEventData&) override { log->push_back(tag + ":down"); }
    void OnPointerUp(PointerEventData&) override { log->push_back(tag + ":up"); }
    void OnPointerClick(PointerEventData&) override { log->push_back(tag + ":click"); }
    void OnBeginDrag(PointerEventData&) override { log->push_back(tag + ":begin"); }
    void OnDrag(PointerEventData& e) override {
        log->push_back(tag + ":drag");
        // Keeps the latest step only, not the sum of the drag.
        lastDelta = e.delta;
    }
    void OnEndDrag(PointerEventData&) override { log->push_back(tag + ":end"); }
};

// Overrides nothing: never takes events, so they pass to its parent.
class Passive : public Component {};

class PointerTest : public ::testing::Test {
protected:
    // Positions count from the middle of the screen, (500, 250): the button covers 450..550 by
    // 225..275 and the handle 560..600 by 230..270. The points used in the tests rely on these
    // ranges.
    void SetUp() override {
        ui = &world.GetSystem<UISystem>();
        ui->SetScreenSize({1000.f, 500.f});
        world.BuildScene("t", [&](World&) {
            canvas = uitest::AddCanvas();
            // Panel at screen (400..600, 150..350) holding a button over its
            // centre with a label child, and a draggable handle on the right.
            panel = uitest::AddElement(canvas, "Panel", {0, 0}, {200, 200});
            panelRec = Add(panel, "panel");
            button = uitest::AddElement(panel, "PlayButton", {0, 0}, {100, 50})->AddComponent<Button>();
            label = uitest::AddElement(&button->gameObject(), "Label", {0, 0}, {100, 50}, false);
            label->AddComponent<Label>();
            label->AddComponent<Passive>();
            handle = uitest::AddElement(panel, "Handle", {80, 0}, {40, 40});
            handleRec = Add(handle, "handle");
        });
        // Shares the log with the recorders, so the order between a click and their events shows.
        button->onClick.AddListener([&] { log.push_back("onClick"); });
    }
    Recorder* Add(GameObject* go, const std::string& tag) {
        auto* r = go->AddComponent<Recorder>();
        r->log = &log;
        r->tag = tag;
        return r;
    }
    void Tap(Vec2 p) {
        ui->PointerDown(p);
        ui->PointerUp(p);
    }

    World world;
    UISystem* ui = nullptr;
    GameObject *canvas = nullptr, *panel = nullptr, *label = nullptr, *handle = nullptr;
    Button* button = nullptr;
    Recorder *panelRec = nullptr, *handleRec = nullptr;
    std::vector<std::string> log;
};

TEST_F(PointerTest, TopMostHitRespectsSiblingOrderGroupsAndRaycastTarget) {
    EXPECT_EQ(ui->Raycast({500, 250}), label);  // the label covers the button
    // Inside the panel, but left of and below the button.
    EXPECT_EQ(ui->Raycast({420, 160}), panel);
    EXPECT_EQ(ui->Raycast({10, 10}), nullptr);
    label->GetComponent<Label>()->raycastTarget = false;
    EXPECT_EQ(ui->Raycast({500, 250}), &button->gameObject());
    // Takes the button out of the hit test, so the panel behind it is found.
    button->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(ui->Raycast({500, 250}), panel);

    // A higher sorting order wins even when enabled earlier.
    GameObject* overlay = nullptr;
    world.BuildScene("o", [&](World&) {
        // At -1 the full-screen cover lies below the first canvas at 0. Raising the order to 5
        // must take effect at the next raycast.
        overlay = uitest::AddCanvas("Overlay", -1);
        uitest::AddElement(overlay, "Cover", {0, 0}, {1000, 500});
    });
    EXPECT_EQ(ui->Raycast({500, 250}), panel);
    overlay->GetComponent<Canvas>()->sortingOrder = 5;
    EXPECT_EQ(ui->Raycast({500, 250})->name(), "Cover");
}

TEST_F(PointerTest, ClickBubblesFromLabelToButtonAndNeedsSameObject) {
    Tap({500, 250});
    // The panel's recorder logs nothing, because the button takes the events and they go no
    // further up.
    EXPECT_EQ(log, (std::vector<std::string>{"onClick"}));
    log.clear();
    ui->PointerDown({500, 250});
    ui->PointerUp({420, 160});  // released over the panel: no click anywhere
    EXPECT_EQ(log, (std::vector<std::string>{}));
    EXPECT_FALSE(button->isPointerDown());

    // A button that is not interactable still swallows the tap, so the panel gets nothing. The
    // flag is then restored so that the second tap tests the panel's group alone.
    button->interactable = false;
    Tap({500, 250});
    button->interactable = true;
    panel->AddComponent<CanvasGroup>()->interactable = false;
    Tap({500, 250});
    EXPECT_EQ(log, (std::vector<std::string>{}));
}

TEST_F(PointerTest, DownDragUpGoToEnabledHandlerOnly) {
    ui->PointerDown({580, 250});
    ui->PointerMove({585, 250});  // under the drag threshold
    // This is (20, 10) from the press point and past the threshold, so begin and the first drag
    // both come from this one move.
    ui->PointerMove({600, 260});
    ui->PointerMove({610, 262});
    // Released to the right of the handle, which ends at 600: up and end still go to the object
    // that took the press, and no click follows.
    ui->PointerUp({610, 262});
    EXPECT_EQ(log, (std::vector<std::string>{"handle:down", "handle:begin", "handle:drag", "handle:drag",
                                             "handle:up", "handle:end"}));
    // Measured from the previous move, (610, 262) - (600, 260), not from the press.
    EXPECT_EQ(handleRec->lastDelta, Vec2(10, 2));

    log.clear();
    handleRec->SetEnabled(false);  // events pass to the next handler up the chain
    Tap({580, 250});
    EXPECT_EQ(log, (std::vector<std::string>{"panel:down", "panel:up", "panel:click"}));
    log.clear();
    // No enabled handler is left on the way up, so the tap is dropped.
    panelRec->SetEnabled(false);
    Tap({580, 250});
    EXPECT_TRUE(log.empty());
}

TEST_F(PointerTest, DragOnAnotherHandlerCancelsTheButtonClick) {
    ui->PointerDown({500, 250});  // press on the button, drag handler is the panel
    // Still over the button, whose right edge is at 550, so it is the drag and not the position
    // that prevents the click.
    ui->PointerMove({540, 250});
    ui->PointerUp({540, 250});
    EXPECT_EQ(log, (std::vector<std::string>{"panel:begin", "panel:drag", "panel:end"}));
}

TEST_F(PointerTest, UIPathFindOfClickAndErrors) {
    // A path lists object names from the root down, and Of builds the same form from an object.
    EXPECT_EQ(UIPath::Find("Canvas/Panel/PlayButton"), &button->gameObject());
    EXPECT_EQ(UIPath::Of(*label), "Canvas/Panel/PlayButton/Label");
    EXPECT_EQ(UIPath::Find("Canvas"), canvas);
    EXPECT_EQ(UIPath::Find("Canvas/Nope"), nullptr);
    EXPECT_EQ(UIPath::Find(""), nullptr);

    std::string error;
    EXPECT_TRUE(UIPath::Click("Canvas/Panel/PlayButton", &error));
    EXPECT_TRUE(UIPath::Click("Canvas/Panel/Handle", &error));
    EXPECT_EQ(log, (std::vector<std::string>{"onClick", "handle:down", "handle:up", "handle:click"}));
    log.clear();

    struct Case {
        const char* path;
        const char* error;
    };
    // Two obstacles at once show the order of the checks: interactable is reported before pointer
    // hits.
    button->interactable = false;
    panel->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_FALSE(UIPath::Click("Canvas/Panel/PlayButton", &error));
    EXPECT_EQ(error, "UI element \"Canvas/Panel/PlayButton\" is not interactable");
    button->interactable = true;
    EXPECT_FALSE(UIPath::Click("Canvas/Panel/PlayButton", &error));
    EXPECT_EQ(error, "UI element \"Canvas/Panel/PlayButton\" does not take pointer hits");
    panel->GetComponent<CanvasGroup>()->blocksRaycasts = true;
    // The button's own active flag is untouched; its parent makes it inactive. It is still found,
    // unlike a missing path.
    panel->SetActive(false);
    const Case cases[] = {
        {"Canvas/Panel/PlayButton", "UI element \"Canvas/Panel/PlayButton\" is inactive"},
        {"Canvas/Missing", "no UI element at \"Canvas/Missing\""},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(UIPath::Click(c.path, &error));
        EXPECT_EQ(error, c.error);
    }
    panel->SetActive(true);
    // None of the refused clicks may have reached a handler.
    EXPECT_TRUE(log.empty());
    // A child without handlers passes the click to its button.
    EXPECT_TRUE(UIPath::Click("Canvas/Panel/PlayButton/Label", &error));
    EXPECT_EQ(log, (std::vector<std::string>{"onClick"}));
    // The icon has an image to hit, but neither it nor its canvas has a handler.
    world.BuildScene("hud", [&](World&) { uitest::AddElement(uitest::AddCanvas("Hud"), "Icon", {0, 0}, {9, 9}); });
    EXPECT_FALSE(UIPath::Click("Hud/Icon", &error));
    EXPECT_EQ(error, "UI element \"Hud/Icon\" has nothing to click");
}

TEST_F(PointerTest, UIPathTypeAndToggle) {
    InputField* field = nullptr;
    Toggle* toggle = nullptr;
    field = uitest::AddElement(panel, "Name", {0, 80}, {100, 20})->AddComponent<InputField>();
    field->characterLimit = 5;
    toggle = uitest::AddElement(panel, "Sound", {0, -80}, {20, 20})->AddComponent<Toggle>();
    std::vector<std::string> events;
    field->onValueChanged.AddListener([&](const std::string& s) { events.push_back("change " + s); });
    field->onEndEdit.AddListener([&](const std::string& s) { events.push_back("end " + s); });

    std::string error;
    // Leaves the field unfocused with its edit ended, in one call. The limit of 5 cuts the seven
    // letters, and the change arrives once, not per letter.
    EXPECT_TRUE(UIPath::Type("Canvas/Panel/Name", "Somchai", &error));
    EXPECT_EQ(events, (std::vector<std::string>{"change Somch", "end Somch"}));
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(UIPath::Type("Canvas/Panel/PlayButton", "x", &error));
    EXPECT_EQ(error, "UI element \"Canvas/Panel/PlayButton\" is not an input field");
    // A refused call leaves the earlier text in place.
    field->interactable = false;
    EXPECT_FALSE(UIPath::Type("Canvas/Panel/Name", "x", &error));
    EXPECT_EQ(field->text(), "Somch");

    EXPECT_TRUE(UIPath::Click("Canvas/Panel/Sound", &error));
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(PointerTest, PressOutsideEndsTheEditOfTheFocusedField) {
    auto* field = uitest::AddElement(panel, "Name", {0, 80}, {100, 20})->AddComponent<InputField>();
    int ends = 0;
    field->onEndEdit.AddListener([&](const std::string&) { ++ends; });
    // The field's centre is at y = 250 + 80 = 330, so this tap focuses it and gives TypeText its
    // target.
    Tap({500, 330});
    EXPECT_TRUE(field->isFocused());
    ui->TypeText("hi");
    EXPECT_EQ(field->text(), "hi");
    Tap({500, 250});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, 1);
}

TEST_F(PointerTest, TraceReportsShowHideOfTheSwitchedObjectAndTextChanges) {
    std::vector<std::string> records;
    int sink = Trace::AddSink([&](std::string_view kind, const Json& f) {
        if (kind == "ui") records.push_back(f.dump());
    });
    // A step without changes adds no record, although the scene was only just built.
    world.Step(1.0 / 60);
    // Only the switched object is reported, not the children that vanish with it.
    panel->SetActive(false);
    world.Step(1.0 / 60);
    panel->SetActive(true);
    label->GetComponent<Label>()->SetText("Play");
    // Setting the same text again adds no second record.
    label->GetComponent<Label>()->SetText("Play");
    // Must happen before `records` goes out of scope, as the sink holds it by reference. No step
    // follows the show and text calls, so their records have to come from the calls themselves.
    Trace::RemoveSink(sink);
    EXPECT_EQ(records, (std::vector<std::string>{
                           R"({"path":"Canvas/Panel","hide":true})",
                           R"({"path":"Canvas/Panel","show":true})",
                           R"({"path":"Canvas/Panel/PlayButton/Label","text":"Play"})",
                       }));
}

}  // namespace
