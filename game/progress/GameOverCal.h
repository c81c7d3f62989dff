#pragma once
// On the game-over panel: each time the panel is shown, the continue price
// text becomes "x" and one more than the whole hundred-thousands of the run's
// distance (x1 below 100,000, x2 from 100,000, ...). It is only shown; the
// price charged is the server's.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Label;
}

namespace game {

class GameOverCal : public engine::Component {
public:
    static constexpr int kPriceStep = 100000;  // distance per extra unit of price

    engine::Ref<engine::Label> respawnAmount;  // scene data

    // The price shown for a run distance.
    static int PriceFor(float totalScore);

    void OnEnable() override;
};

}  // namespace game
