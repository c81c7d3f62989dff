// Scene data of the item catalog and the player profile.
#include "engine/core/GameObject.h"
#include "game/profile/ItemData.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"

namespace game {

void buildProfile(GameSceneBuilder& b) {
    b.Require(b.managers != nullptr, "Managers (item catalog)");
    if (!b.managers) return;
    b.Create("ItemData", b.managers)->AddComponent<ItemData>();
}

}  // namespace game
