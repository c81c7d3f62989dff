/*
 * Drives the three modal dialogs of the built game scene through their Show calls and button
 * clicks, and checks what they display, which callback runs and that they close. Callbacks append
 * to local vectors, so the tests can see both that the right one ran and that a replaced one did
 * not. The scene has to be built with Shell before a dialog is looked up. The name and question
 * dialogs hide an inner panel, while the confirm dialog deactivates its own object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/ui/ConfirmDialog.h"
#include "game/ui/InputDialog.h"
#include "game/ui/YesNoDialog.h"
#include "tests/game/ui/UiFixture.h"

namespace game::testing {
namespace {

class UiDialogTest : public UiTest {};

TEST_F(UiDialogTest, TheNameDialogTakesOnlyTextThatIsNotBlankAndPassesItAsTyped) {
    Shell();
    auto* dialog = engine::FindObjectOfType<InputDialog>(true);
    ASSERT_NE(dialog, nullptr);
    std::vector<std::string> names;
    dialog->Show("Your name", "name here", [&](const std::string& name) { names.push_back(name); });
    EXPECT_TRUE(Shown(dialog->inputPanel));
    EXPECT_EQ(dialog->titleText->text(), "Your name");
    EXPECT_EQ(dialog->inputField->placeholder->text(), "name here");
    // Spaces, tabs and line breaks alone count as blank, while blanks around a name do not matter:
    // " Nok " unlocks the button just as "x" does.
    const struct {
        const char* typed;
        bool usable;
    } cases[] = {{"", false}, {"   ", false}, {"\t \n", false}, {" Nok ", true}, {"x", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog->inputField->SetText(c.typed);
        EXPECT_EQ(dialog->confirmButton->interactable, c.usable);
    }
    // The loop ended on "x", so the padded name is typed again; the callback must receive it with
    // both spaces, untrimmed.
    dialog->inputField->SetText(" Nok ");
    ASSERT_TRUE(Click("Canvas/InputDialog/InputPanel/ConfirmButton"));
    EXPECT_EQ(names, std::vector<std::string>{" Nok "});
    EXPECT_FALSE(Shown(dialog->inputPanel));

    // Shown again: emptied, locked, and the new callback replaces the old one.
    std::vector<std::string> second;
    // The second callback fills its own vector. If the first one were still attached, names would
    // grow beyond its one entry.
    dialog->Show("Again", "", [&](const std::string& name) { second.push_back(name); });
    EXPECT_EQ(dialog->inputField->text(), "");
    EXPECT_FALSE(dialog->confirmButton->interactable);
    ASSERT_TRUE(engine::UIPath::Type("Canvas/InputDialog/InputPanel/InputField", "Dao", nullptr));
    ASSERT_TRUE(Click("Canvas/InputDialog/InputPanel/ConfirmButton"));
    EXPECT_EQ(second, std::vector<std::string>{"Dao"});
    EXPECT_EQ(names.size(), 1u);
}

TEST_F(UiDialogTest, TheQuestionDialogShowsItsAmountRunsTheChosenActionAndCloses) {
    Shell();
    YesNoDialog* dialog = YesNoDialog::Instance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(Shown(dialog->dialogPanel)) << "starts hidden";
    // The plus sign is put in front of the number whatever its sign, so -3 reads "+-3". An amount
    // of 0 stands for no price: empty text and no diamond.
    const struct {
        int price;
        const char* text;
        bool icon;
    } cases[] = {{25, "+25", true}, {0, "", false}, {-3, "+-3", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        dialog->Show("Buy it?", nullptr, nullptr, c.price);
        EXPECT_EQ(dialog->priceText->text(), c.text);
        EXPECT_EQ(dialog->diamondImage->activeSelf(), c.icon);
    }
    std::vector<std::string> answers;
    dialog->Show("First?", [&] { answers.push_back("yes1"); }, [&] { answers.push_back("no1"); }, 0);
    // Shown again while the first question is still open, so both of its actions have to be
    // dropped unanswered.
    dialog->Show("Second?", [&] { answers.push_back("yes2"); }, [&] { answers.push_back("no2"); }, 0);
    EXPECT_EQ(dialog->questionText->text(), "Second?");
    // Drops the records made so far, so the sound list below holds just what the click plays.
    Clear();
    ASSERT_TRUE(Click("Canvas/YesNoDialog/DialogPanel/NoButton"));
    EXPECT_EQ(answers, std::vector<std::string>{"no2"}) << "a second Show replaces both actions";
    EXPECT_EQ(Sounds(), std::vector<std::string>{"click3"});
    EXPECT_FALSE(Shown(dialog->dialogPanel));
    dialog->Show("Third?", [&] { answers.push_back("yes3"); }, nullptr, 0);
    ASSERT_TRUE(Click("Canvas/YesNoDialog/DialogPanel/YesButton"));
    EXPECT_EQ(answers.back(), "yes3");
}

TEST_F(UiDialogTest, TheConfirmDialogRunsItsCallbackAndHidesItself) {
    Shell();
    auto* dialog = engine::FindObjectOfType<ConfirmDialog>(true);
    ASSERT_NE(dialog, nullptr);
    std::vector<std::string> calls;
    // The names serve as the last part of the button's path, and their order fixes the expected
    // order of the calls.
    for (const char* button : {"ConfirmButton", "CancelButton"}) {
        SCOPED_TRACE(button);
        dialog->Show("Sure?", [&] { calls.push_back("confirm"); }, [&] { calls.push_back("cancel"); });
        EXPECT_TRUE(dialog->gameObject().activeSelf());
        EXPECT_EQ(dialog->messageText->text(), "Sure?");
        ASSERT_TRUE(Click(std::string("Canvas/ConfirmDialog/") + button));
        EXPECT_FALSE(dialog->gameObject().activeSelf());
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"confirm", "cancel"}));
    // With both callbacks null, confirming must still hide the dialog. The handler is called
    // directly here instead of through a click.
    dialog->Show("No callbacks", nullptr, nullptr);
    dialog->OnConfirmPressed();
    EXPECT_FALSE(dialog->gameObject().activeSelf());
}

}  // namespace
}  // namespace game::testing
