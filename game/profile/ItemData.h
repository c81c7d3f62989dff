#pragma once
// The item catalog of the game scene: the 43 wearable items by id, built from
// the shared item table when the component is created and never changed. The
// bag, the shop, the reward popup and the worn-item stat sum look items up
// here. One per game scene; a second one destroys its own object, and the
// rebuilt scene's catalog takes over after a reload.
#include <map>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SingleInstance.h"
#include "game/profile/ItemInfo.h"

namespace game {

class ItemData : public engine::Component {
public:
    static ItemData* Instance() { return instance_.get(); }

    ItemData();

    // The catalog's own record, or null (with a warning naming the id) for an
    // id that is not in the catalog.
    const ItemInfo* GetItemInfo(int itemId) const;

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::SingleInstance<ItemData> instance_;
    std::map<int, ItemInfo> items;
    bool registered_ = false;
};

}  // namespace game
