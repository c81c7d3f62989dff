/*
 * Prefers the translated name over the built-in one, and puts the stats into one log line in a
 * fixed order.
 */
#include "game/profile/ItemInfo.h"

#include "engine/core/Format.h"
#include "engine/l10n/Localization.h"

namespace game {

std::string ItemInfo::GetLocalizeName() const {
    // Item 101 looks for "item.101.name".
    const std::string key = "item." + std::to_string(itemId) + ".name";
    auto text = engine::Localization::TryGetString("ItemNames", key);
    if (!text || text->empty()) return itemName;
    return *text;
}

std::string ItemInfo::ToString() const {
    return engine::Format::Composite("❤️ {0} | 🦘 {1} | 🛡️ {2} | 💥 {3} | 🔫 {4} | ⚡ {5} | 🎯 {6} | 🌀 {7}", heart, jump,
                                     shield, damage, bullet, speed, critical, dodge);
}

}  // namespace game
