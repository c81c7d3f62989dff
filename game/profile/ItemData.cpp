/*
 * Copies the item table into a map keyed by item id and answers lookups from it. The map is filled
 * in the constructor, so it is ready before Awake claims the single-instance slot. The component
 * that wins the slot also registers a lookup operation that writes an item to the log.
 */
#include "game/profile/ItemData.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/World.h"
#include "game/tables/ItemTable.h"

namespace game {

engine::SingleInstance<ItemData> ItemData::instance_;

ItemData::ItemData() {
    for (const ItemRow& row : ItemTable::Rows()) {
        // The index operator creates the record when an id is first seen; a repeated id would
        // overwrite the earlier row.
        ItemInfo& info = items[row.itemId];
        info.itemId = row.itemId;
        info.itemName = std::string(row.itemName);
        info.heart = row.heart;
        info.jump = row.jump;
        info.shield = row.shield;
        info.damage = row.damage;
        info.bullet = row.bullet;
        info.speed = row.speed;
        info.critical = row.critical;
        info.dodge = row.dodge;
        info.sellPrice = row.sellPrice;
        info.level = row.level;
    }
}

const ItemInfo* ItemData::GetItemInfo(int itemId) const {
    auto it = items.find(itemId);
    if (it == items.end()) {
        engine::Log::Warning(engine::Format::Composite("❌ ไม่พบข้อมูลไอเทม itemId={0}", itemId));
        return nullptr;
    }
    // Map nodes keep their address, so the pointer stays good for as long as this component lives.
    return &it->second;
}

void ItemData::Awake() {
    if (!instance_.Claim(*this)) return;
    registered_ = true;
    engine::Ref<ItemData> self(this);
    using engine::Operations;
    Operations::Register("ItemData.GetItemInfo", [self](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 1, err)) return false;
        auto id = engine::ArgInt(args, 0, err);
        if (!id) return false;
        if (!self) {
            if (err) *err = "ItemData.GetItemInfo: no item catalog";
            return false;
        }
        if (const ItemInfo* info = self->GetItemInfo(*id))
            engine::Log::Info("Item " + std::to_string(info->itemId) + " " + info->GetLocalizeName() + ": " +
                              info->ToString() + " | sell " + std::to_string(info->sellPrice) + " | level " +
                              std::to_string(info->level));
        return true;
    });
}

void ItemData::OnDestroy() {
    // A component that lost the claim has registered_ false, so its destruction leaves the
    // winner's operation and slot in place.
    if (!registered_) return;
    registered_ = false;
    engine::Operations::Unregister("ItemData.GetItemInfo");
    instance_.Release(*this);
}

}  // namespace game
