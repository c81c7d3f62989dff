#pragma once
// A menu text showing the credit balance, rewritten each time its object is
// shown (it does not follow changes while it stays up).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Label;
}

namespace game {

class UpdateCreditText : public engine::Component {
public:
    engine::Ref<engine::Label> creditText;

    void OnEnable() override;
};

}  // namespace game
