#pragma once
// The reward chest a boss leaves on the centre line 90 units ahead of the
// runner. Touching it pays its coins into the run's coin count, draws an item
// seven times in ten from a weighted table whose richer entries open as the
// boss level grows (the level of the total score when the chest is taken),
// lists the item in the run record and shows the reward popup. Neither the bag
// nor the profile changes here: coins and items reach the server with the run
// record. An untouched chest stays until the scene is rebuilt.
#include <vector>

#include "engine/core/Component.h"

namespace game {

struct ItemDrop {
    int itemId;
    int weight;
};

class GoldItem : public engine::Component {
public:
    static constexpr float kItemChance = 0.7f;  // a draw at or below this drops an item

    int reawrd = 1000;   // coins; set by the boss to its level times its factor
    int bossLevel = 50;  // the drop table's level, recomputed at each draw

    // The drop table of `level`, in its fixed order (the order decides the draw).
    static std::vector<ItemDrop> DropTable(int level);
    // The entry whose running weight first exceeds n (the first entry's id
    // when none does).
    static int Pick(const std::vector<ItemDrop>& table, int n);

    // bossLevel from the total score now.
    int calBossLevel();
    int GetRandomItemId();

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    bool collected_ = false;
};

}  // namespace game
