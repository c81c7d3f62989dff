#pragma once
// The map panel's grade buttons: each is usable once the player's rank grade
// has reached it ("E" always, "D" from grade D up).
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

namespace game {

class MapUIController : public engine::Component {
public:
    engine::Ref<engine::Button> rankE;
    engine::Ref<engine::Button> rankD;
    engine::Ref<engine::Button> rankF;  // not used

    // A grade outside the order (or none loaded yet) is an error and leaves
    // both buttons as they are.
    void enableUIRank();

private:
    const std::map<std::string, int> rankOrder{{"E", 0}, {"D", 1},  {"C", 2},  {"B", 3},
                                               {"A", 4}, {"S", 5}, {"SS", 6}, {"SSS", 7}};
};

}  // namespace game
