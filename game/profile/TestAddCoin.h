#pragma once
// A developer button's action: shows its test object.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class TestAddCoin : public engine::Component {
public:
    engine::Ref<engine::GameObject> testobj;

    void VisibleImage();
};

}  // namespace game
