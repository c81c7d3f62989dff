#pragma once
// A message with confirm and cancel; the dialog is its own object, shown and
// hidden as a whole. Each button runs its stored action, then closes it.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace game {

class ConfirmDialog : public engine::Component {
public:
    engine::Ref<engine::Label> messageText;
    engine::Ref<engine::Button> confirmButton;
    engine::Ref<engine::Button> cancelButton;
    std::function<void()> onConfirm;
    std::function<void()> onCancel;

    void Show(const std::string& message, std::function<void()> confirmCallback, std::function<void()> cancelCallback);
    void OnConfirmPressed();
    void OnCancelPressed();
    void Close();
};

}  // namespace game
