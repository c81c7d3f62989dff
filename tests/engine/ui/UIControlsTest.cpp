/*
 * Drives the controls directly through their methods, without pointer input, and checks both the
 * resulting state and the events they send. Listeners append to local lists or counters, so a
 * missing, repeated or unwanted notification shows up as a wrong sequence. The order of calls
 * matters in these tests, because later steps build on the value that earlier ones left behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tests/engine/ui/UITestScene.h"

using namespace engine;

namespace {

TEST(CanvasGroupTest, EffectiveValuesCombineUpToIgnoreParentGroups) {
    World world;
    GameObject *outer = nullptr, *inner = nullptr, *leaf = nullptr;
    world.BuildScene("t", [&](World&) {
        outer = uitest::AddCanvas();
        inner = uitest::AddElement(outer, "Inner", {0, 0}, {10, 10}, false);
        leaf = uitest::AddElement(inner, "Leaf", {0, 0}, {10, 10}, false);
    });
    auto* g1 = outer->AddComponent<CanvasGroup>();
    auto* g2 = inner->AddComponent<CanvasGroup>();
    g1->alpha = 0.5f;
    g2->alpha = 0.5f;
    g1->interactable = false;
    // Alphas multiply up the parents, 0.5 * 0.5 = 0.25, while a single group that is not
    // interactable is enough to switch off the leaf.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*leaf), 0.25f);
    EXPECT_FALSE(CanvasGroup::EffectiveInteractable(*leaf));
    EXPECT_TRUE(CanvasGroup::EffectiveBlocksRaycasts(*leaf));

    // The walk stops after the inner group, whose own values still count: alpha is 0.5, not 1.
    g2->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*leaf), 0.5f);
    EXPECT_TRUE(CanvasGroup::EffectiveInteractable(*leaf));

    g2->ignoreParentGroups = false;
    // A disabled group is left out even though its interactable flag is still false.
    g1->SetEnabled(false);
    EXPECT_TRUE(CanvasGroup::EffectiveInteractable(*leaf));
    g2->blocksRaycasts = false;
    EXPECT_FALSE(CanvasGroup::EffectiveBlocksRaycasts(*leaf));
}

TEST(ButtonTest, PressRunsListenersOnlyWhenInteractableAndActive) {
    struct Case {
        const char* name;
        bool interactable, enabled, active, groupInteractable;
        bool runs;
    };
    const Case cases[] = {
        {"all on", true, true, true, true, true},
        {"not interactable", false, true, true, true, false},
        {"component disabled", true, false, true, true, false},
        {"object inactive", true, true, false, true, false},
        {"group not interactable", true, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world per case keeps the flags of one case out of the next.
        World world;
        Button* button = nullptr;
        GameObject* panel = nullptr;
        world.BuildScene("t", [&](World&) {
            GameObject* canvas = uitest::AddCanvas();
            panel = uitest::AddElement(canvas, "Panel", {0, 0}, {100, 100}, false);
            panel->AddComponent<CanvasGroup>()->interactable = c.groupInteractable;
            button = uitest::AddElement(panel, "Button", {0, 0}, {50, 50})->AddComponent<Button>();
        });
        int clicks = 0;
        button->onClick.AddListener([&] { ++clicks; });
        button->interactable = c.interactable;
        button->SetEnabled(c.enabled);
        // Switches the parent, so the button becomes inactive only through its panel.
        panel->SetActive(c.active);
        EXPECT_EQ(button->Press(), c.runs);
        EXPECT_EQ(clicks, c.runs ? 1 : 0);
    }
}

TEST(UIEventTest, ListenersAddRemoveAndRemoveAll) {
    UIEvent<int> ev;
    std::vector<int> calls;
    // The id is what RemoveListener takes; using it a second time returns false.
    int a = ev.AddListener([&](int v) { calls.push_back(v); });
    ev.AddListener([&](int v) { calls.push_back(v * 10); });
    ev.Invoke(1);
    EXPECT_TRUE(ev.RemoveListener(a));
    EXPECT_FALSE(ev.RemoveListener(a));
    ev.Invoke(2);
    ev.RemoveAllListeners();
    ev.Invoke(3);
    // 1 reaches both listeners, 2 only the second one as 20, and 3 none.
    EXPECT_EQ(calls, (std::vector<int>{1, 10, 20}));
    EXPECT_EQ(ev.listenerCount(), 0);
}

class ControlTest : public ::testing::Test {
protected:
    // Builds a canvas with one 200 x 20 element carrying T. The pointer refers to a component in
    // `world`, so it must not outlive the fixture.
    template <class T>
    T* Make() {
        T* out = nullptr;
        world.BuildScene("t", [&](World&) {
            GameObject* canvas = uitest::AddCanvas();
            out = uitest::AddElement(canvas, "Control", {0, 0}, {200, 20})->AddComponent<T>();
        });
        return out;
    }
    World world;
};

TEST_F(ControlTest, ToggleNotifiesOnlyOnChangeAndNotWithoutNotify) {
    auto* t = Make<Toggle>();
    std::vector<bool> seen;
    t->onValueChanged.AddListener([&](bool v) { seen.push_back(v); });
    // Sets the value silently, so the next call finds no change and is silent too. The first
    // record is the false after that; Press then flips it back to true.
    t->SetIsOnWithoutNotify(true);
    t->SetIsOn(true);
    t->SetIsOn(false);
    EXPECT_TRUE(t->Press());
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(ControlTest, ToggleGroupKeepsOneOn) {
    ToggleGroup* group = nullptr;
    std::vector<Toggle*> toggles;
    world.BuildScene("t", [&](World&) {
        GameObject* canvas = uitest::AddCanvas();
        group = canvas->AddComponent<ToggleGroup>();
        for (int i = 0; i < 3; ++i) {
            const std::string name = std::string("T").append(std::to_string(i));
            auto* t = uitest::AddElement(canvas, name, {0, 0}, {10, 10})->AddComponent<Toggle>();
            t->SetGroup(group);
            toggles.push_back(t);
        }
    });
    int offEvents = 0;
    // Counts only changes to off, so switching toggle 0 on adds nothing. The one event comes when
    // the group turns it off for toggle 1.
    toggles[0]->onValueChanged.AddListener([&](bool on) { offEvents += on ? 0 : 1; });
    toggles[0]->Press();
    toggles[1]->Press();
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_EQ(offEvents, 1);
    toggles[1]->Press();  // the toggle that is on stays on
    EXPECT_TRUE(toggles[1]->isOn());
    // Lifts the rule that one stays on, so pressing the active toggle now clears the group.
    group->allowSwitchOff = true;
    toggles[1]->Press();
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ControlTest, SliderClampsRoundsAndNotifies) {
    auto* s = Make<Slider>();
    s->SetMaxValue(10.f);
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    struct Case {
        bool whole;
        float in, expected;
    };
    // The bounds are 0 and 10. Whole numbers round to the nearest, 3.6 to 4, and NaN, for which
    // every ordering comparison is false, must become 0.
    const Case cases[] = {{false, 3.25f, 3.25f}, {false, -4.f, 0.f}, {false, 12.f, 10.f},
                          {true, 3.6f, 4.f},     {true, 99.f, 10.f}, {false, std::nanf(""), 0.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        s->SetWholeNumbers(c.whole);
        s->SetValueWithoutNotify(c.in);
        EXPECT_FLOAT_EQ(s->value(), c.expected);
    }
    EXPECT_TRUE(seen.empty());
    // The last case left 0, so the first 7 notifies and the repeat does not. Then 7 is cut to 5,
    // and 5 of 5 is a normalized 1.
    s->SetValue(7.f);
    s->SetValue(7.f);
    s->SetMaxValue(5.f);  // re-clamps the value, notifying
    EXPECT_EQ(seen, (std::vector<float>{7.f, 5.f}));
    EXPECT_FLOAT_EQ(s->normalizedValue(), 1.f);
}

TEST_F(ControlTest, InputFieldEventsLimitAndPlaceholder) {
    auto* f = Make<InputField>();
    Label* placeholder = uitest::AddElement(&f->gameObject(), "Placeholder", {0, 0}, {10, 10}, false)
                             ->AddComponent<Label>();
    Label* shown = uitest::AddElement(&f->gameObject(), "Text", {0, 0}, {10, 10}, false)->AddComponent<Label>();
    f->placeholder = placeholder;
    f->textComponent = shown;
    // Counts characters, not bytes: a Thai letter takes three bytes in UTF-8, so the full four
    // characters are eight bytes long.
    f->characterLimit = 4;
    std::vector<std::string> changes, ends;
    f->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
    f->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });

    f->AppendText("ignored while not focused");
    EXPECT_EQ(f->text(), "");
    f->ActivateInputField();
    f->AppendText("ab");
    f->AppendText("กขค");  // three Thai characters, two fit
    EXPECT_EQ(f->text(), "abกข");
    f->AppendText("d");
    EXPECT_EQ(f->text(), "abกข");
    // Each call removes a whole character, not a byte, and reports its own change.
    f->Backspace();
    f->Backspace();
    EXPECT_EQ(f->text(), "ab");
    EXPECT_FALSE(placeholder->gameObject().activeSelf());
    f->DeactivateInputField();
    // The second call finds the field unfocused and must not report the end of the edit again.
    f->DeactivateInputField();
    // Reports no change, yet still has to bring the placeholder back for the empty text.
    f->SetTextWithoutNotify("");
    EXPECT_TRUE(placeholder->gameObject().activeSelf());
    EXPECT_EQ(changes, (std::vector<std::string>{"ab", "abกข", "abก", "ab"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"ab"}));

    // SetText works without focus, unlike AppendText. The label shows one asterisk per character.
    f->contentType = ContentType::Password;
    f->SetText("xyz");
    EXPECT_EQ(shown->text(), "***");
    f->contentType = ContentType::IntegerNumber;
    // The letter and the second minus are dropped before the limit of four applies; cutting first
    // to "-1a2" would leave "-12".
    f->SetText("-1a2-3");
    EXPECT_EQ(f->text(), "-123");
}

TEST(LabelTest, RichTextStripping) {
    // Known tags go even when unclosed, while an unknown tag and a color without a value stay as
    // text. Inside noparse, tags are kept.
    const std::pair<const char*, const char*> cases[] = {
        {"<b>37</b>", "37"},
        {"<color=green>+5</color> hp", "+5 hp"},
        {"<color=#FF0000>a</color><size=40>b</size>", "ab"},
        {"1 < 2 and <unknown>", "1 < 2 and <unknown>"},
        {"<b>unclosed", "unclosed"},
        {"<color=>x", "<color=>x"},
        {"a <noparse><b></noparse> z", "a <b> z"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Label::StripRichText(in), out) << in;
    // The text has its own closing noparse tag, which would end a plain noparse wrapper early;
    // escaping must cope with that for the round trip to hold.
    EXPECT_EQ(Label::StripRichText(Label::EscapeRichText("<b>Evil</noparse><color=red>")),
              "<b>Evil</noparse><color=red>");
}

TEST(LabelTest, PlainTextFollowsRichFlagAndTextChanges) {
    World world;
    Label* label = nullptr;
    world.BuildScene("t", [&](World&) {
        label = uitest::AddElement(uitest::AddCanvas(), "L", {0, 0}, {10, 10}, false)->AddComponent<Label>();
    });
    label->SetText("<b>1</b>");
    // Reading between the changes matters: a result kept from this call must not come back after
    // the text or the flag changes.
    EXPECT_EQ(label->PlainText(), "1");
    label->SetText("<b>2</b>");
    EXPECT_EQ(label->PlainText(), "2");
    label->richText = false;
    EXPECT_EQ(label->PlainText(), "<b>2</b>");
}

TEST(ImageTest, FillAmountIsClampedAndNanIsZero) {
    Image img;
    const std::pair<float, float> cases[] = {{0.3f, 0.3f}, {-1.f, 0.f}, {2.f, 1.f}, {std::nanf(""), 0.f}};
    for (auto [in, out] : cases) {
        img.SetFillAmount(in);
        EXPECT_FLOAT_EQ(img.fillAmount(), out) << in;
    }
}

}  // namespace
