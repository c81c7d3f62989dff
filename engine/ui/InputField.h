#pragma once
// A one-line text input. A click focuses it; the desktop keyboard (or a
// script) feeds AppendText/Backspace while focused; losing focus ends the
// edit (onEndEdit). characterLimit counts characters (UTF-8 code points),
// 0 = no limit. textComponent shows the text (stars for passwords) and the
// placeholder is active while the text is empty.
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

enum class ContentType { Standard, Password, IntegerNumber };

class InputField : public Selectable {
public:
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;
    Ref<Label> textComponent;
    Ref<Label> placeholder;
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;

    const std::string& text() const { return text_; }
    // Cut to characterLimit and filtered by contentType, then notifies on change.
    void SetText(std::string_view t);
    void SetTextWithoutNotify(std::string_view t);
    void AppendText(std::string_view t);
    void Backspace();

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    // Ends the edit: onEndEdit with the text, when it was focused.
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& e) override;
    void OnDisable() override;

private:
    std::string Sanitize(std::string_view t) const;
    void Set(std::string_view t, bool notify);
    void Refresh();
    std::string text_;
    bool focused_ = false;
};

}  // namespace engine
