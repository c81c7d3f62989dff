#pragma once
// The bag's send dialog: a recipient's name and a number of copies, bounded
// to 1..maxAmount while typed. Confirm hands the name and the amount (0 when
// the amount is not a number) to the stored action; both buttons play a
// click and close the dialog. A second Show replaces the first's actions.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class Label;
}  // namespace engine

namespace game {

class SendItemDialog : public engine::Component {
public:
    // The latest created dialog (a later copy takes the slot).
    static SendItemDialog* Instance() { return instance_.get(); }

    engine::Ref<engine::GameObject> dialogPanel;
    engine::Ref<engine::InputField> playerNameInput;
    engine::Ref<engine::InputField> amountInput;
    engine::Ref<engine::Button> confirmButton;
    engine::Ref<engine::Button> cancelButton;
    engine::Ref<engine::Label> itemNameText;
    int maxAmount = 1;
    std::function<void(const std::string& name, int amount)> onConfirm;
    std::function<void()> onCancel;

    void Show(std::function<void(const std::string&, int)> confirmAction, std::function<void()> cancelAction,
              const std::string& itemName, int maxAmount);
    void Close();
    // Empty text stays; text that is no 32-bit integer empties the input; a
    // number is clamped to 1..maxAmount and written back.
    void ValidateAmountInput(const std::string& text);
    // A whole 32-bit number written in decimal with an optional sign; none otherwise.
    static std::optional<int> ParseInt32(const std::string& text);

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Ref<SendItemDialog> instance_;
};

}  // namespace game
