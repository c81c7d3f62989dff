/*
 * Fills the shop's detail panel for one item id, borrowing rarity, preview and stat formatting
 * from BagSwitcher so that both panels agree. ExplainText does the work, reached from a button or
 * through the script operation that Awake registers. The "shopExplain" section reads the resulting
 * labels and preview mesh back for the dump.
 */
#include "game/outfit/ShopExplain.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/Label.h"
#include "game/outfit/BagSwitcher.h"
#include "game/outfit/OutfitOperations.h"
#include "game/profile/ItemData.h"
#include "game/profile/ItemInfo.h"
#include "game/run/PlayerInfo.h"
#include "game/ui/UiShared.h"

namespace game {

engine::SingleInstance<ShopExplain> ShopExplain::instance_;

void ShopExplain::Awake() {
    // A copy that fails the claim registers nothing and keeps registered_ false, so its OnDestroy
    // leaves the first one's operations in place.
    if (!instance_.Claim(*this)) return;
    registered_ = true;
    using outfit::Json;
    engine::Ref<ShopExplain> self(this);
    outfit::RegisterOperation<ShopExplain>(
        "ShopExplain.ExplainText", self, 1,
        outfit::WithId<ShopExplain>([](ShopExplain& s, int id) { s.ExplainText(id); }));
    engine::Operations::RegisterSection("shopExplain", [self]() -> Json {
        if (!self) return Json::object();
        std::string mesh;
        // The mesh name is read from a MeshFilter on the spawn point's own object and stays empty
        // when there is none.
        if (self->previewSpawnPoint)
            if (auto* filter = self->previewSpawnPoint->gameObject().GetComponent<engine::MeshFilter>())
                mesh = filter->sharedMesh() ? filter->sharedMesh()->name() : "";
        return {{"itemId", self->shownItemId},
                {"shown", self->explainPanel && self->explainPanel->activeSelf()},
                {"title", self->Title ? self->Title->text() : ""},
                {"rarity", self->rarityText ? self->rarityText->text() : ""},
                {"previewMesh", mesh}};
    });
}

void ShopExplain::OnDestroy() {
    if (registered_) {
        engine::Operations::Unregister("ShopExplain.ExplainText");
        engine::Operations::UnregisterSection("shopExplain");
        registered_ = false;
    }
    instance_.Release(*this);
}

void ShopExplain::SetStatText(const engine::Ref<engine::Label>& label, int value) {
    BagSwitcher::SetStatText(label, value);
}

void ShopExplain::ExplainText(int itemId) {
    ui::Click(2);
    ItemData* catalog = ItemData::Instance();
    const ItemInfo* info = catalog ? catalog->GetItemInfo(itemId) : nullptr;
    // Also called with a null info, when the catalog is absent or lacks the id.
    const auto [rarity, colour] = BagSwitcher::RarityLabel(info);
    if (rarityText) {
        rarityText->SetText(rarity);
        rarityText->color = ui::ToVec4(colour);
    }
    PlayerInfo* player = PlayerInfo::Instance();
    // Without a hero in the scene the preview is built for Tovik.
    const std::string character = player ? player->currentCharacter : std::string("Tovik");
    if (BagSwitcher* bag = BagSwitcher::Instance())
        if (engine::PrefabPtr tmpl = bag->PreviewTemplate(itemId, character))
            bag->ShowPreview(tmpl, previewSpawnPoint.get(), itemId, character, currentFullInstance);
    // The panel opens and the id is recorded before the catalog test, so an unknown id also shows
    // in the dump, with a warning in the log.
    ui::Show(explainPanel, true);
    shownItemId = itemId;
    if (!info) {
        engine::Log::Warning("Shop item " + std::to_string(itemId) + " is not in the catalog");
        return;
    }
    ui::SetText(Title, info->GetLocalizeName());
    // The labels go by position: heart, jump, shield, damage, bullet, speed, critical, dodge.
    BagSwitcher::SetStatLines(*info, {&heartText, &jumpText, &shieldText, &DamageText, &BulletText, &speedText,
                                      &criticalText, &dodgeText});
}

}  // namespace game
