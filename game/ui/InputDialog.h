#pragma once
// The one-line text dialog (the new player's name). Confirm is usable only
// while the text holds something other than white space; it hands the text on
// exactly as typed (not trimmed: the server trims names) and hides the panel.
// The new-player flow finds the dialog in the scene, hidden or not.
#include <functional>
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

class InputDialog : public engine::Component {
public:
    engine::Ref<engine::GameObject> inputPanel;
    engine::Ref<engine::Label> titleText;
    engine::Ref<engine::InputField> inputField;
    engine::Ref<engine::Button> confirmButton;
    std::function<void(const std::string&)> onConfirm;

    void Show(const std::string& title, const std::string& placeholder, std::function<void(const std::string&)> callback);

    static bool IsBlank(const std::string& text);
};

}  // namespace game
