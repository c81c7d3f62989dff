#pragma once
// Developer component: when its scene starts, calls the server function
// "sayHello" (default region) with the name "Tovik" and logs the reply's
// "message".
#include "engine/core/Component.h"

namespace game {

class TestFunction : public engine::Component {
public:
    static void CallSayHello();

    void Start() override;
};

}  // namespace game
