#pragma once
// The question dialog of purchases and sales: a question, an optional credit
// amount with the diamond icon, and yes / no buttons that each play a click,
// run their stored action and close the dialog. A second Show before an
// answer replaces the question and both actions.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

namespace game {

class YesNoDialog : public engine::Component {
public:
    // The latest created dialog (a later copy takes the slot).
    static YesNoDialog* Instance() { return instance_.get(); }

    engine::Ref<engine::GameObject> dialogPanel;
    engine::Ref<engine::Label> questionText;
    engine::Ref<engine::Label> priceText;
    engine::Ref<engine::Button> yesButton;
    engine::Ref<engine::Button> noButton;
    engine::Ref<engine::GameObject> diamondImage;
    std::function<void()> onYes;
    std::function<void()> onNo;

    void Show(const std::string& question, std::function<void()> yesAction, std::function<void()> noAction,
              int price);
    void Close();

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Ref<YesNoDialog> instance_;
};

}  // namespace game
