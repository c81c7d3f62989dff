// Scene data of the item catalog, the player profile and the online services.
// The profile and the online manager are created with the first game scene
// (with the advert manager) and kept across reloads; the copies a rebuilt scene makes remove themselves.
#include "engine/core/GameObject.h"
#include "game/online/AdsManager.h"
#include "game/online/OnlineManager.h"
#include "game/profile/ItemData.h"
#include "game/profile/PlayerData.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"

namespace game {

void buildProfile(GameSceneBuilder& b) {
    b.Require(b.managers != nullptr, "Managers (item catalog)");
    if (!b.managers) return;
    b.Create("ItemData", b.managers)->AddComponent<ItemData>();
    b.Create("PlayerData")->AddComponent<PlayerData>();
    b.Create("OnlineManager")->AddComponent<OnlineManager>();
    auto* ads = b.Create("AdsManager")->AddComponent<AdsManager>();
    ads->androidGameId = "runner-local";
}

}  // namespace game
