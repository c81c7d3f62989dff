// BagSwitcher: the script operations ("BagSwitcher.<operation>") and the dump
// sections "outfit" (what is worn and where) and "bag" (the grid shown).
#include "engine/core/GameObject.h"
#include "engine/core/Operations.h"
#include "engine/core/Prefs.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/outfit/BagSwitcher.h"
#include "game/outfit/OutfitOperations.h"
#include "game/profile/PlayerData.h"
#include "game/run/RefHolder.h"

namespace game {

namespace {

using outfit::Json;

// The handlers below pick their names by index, so a new operation goes at the end or the indexes
// in RegisterOperations must move with it. UnregisterOperations walks the same table.
constexpr const char* kOperations[] = {
    "BagSwitcher.SetBulletColor", "BagSwitcher.EqquipCloth",      "BagSwitcher.LoadEquippedClothes",
    "BagSwitcher.SwitchCatogary", "BagSwitcher.ExplainText",      "BagSwitcher.OnClickSellItem",
    "BagSwitcher.sendItems",      "BagSwitcher.RemoveOneItemUI",  "BagSwitcher.ShowStatusInBag",
};
// Each name is joined to kEquippedPrefix to form the key under which that slot's item id is saved,
// so the spelling here has to match the saved keys.
constexpr const char* kSlots[] = {"Shirt", "Bottom", "Hat", "Shoes", "Wing", "Gun"};

Json Position(const engine::Vec3& v) { return Json::array({v.x, v.y, v.z}); }

// One worn slot: its saved id, object, and the bones it hangs on or is bound to.
Json WornEntry(const std::string& slot, engine::GameObject* object) {
    // With no object the entry stops at the saved id and an empty name. The later fields would
    // need a transform to read from.
    Json entry{{"id", BagSwitcher::EquippedId(slot)}, {"object", object ? object->name() : ""}};
    if (!object) return entry;
    if (auto* skin = object->GetComponent<engine::SkinnedMeshRenderer>()) {
        Json bones = Json::array();
        // A null bone is written as an empty string rather than skipped, so positions in the list
        // still match the renderer's own bone indexes.
        for (const auto& bone : skin->bones) bones.push_back(bone ? bone->gameObject().name() : "");
        entry["bones"] = bones;
    }
    engine::Transform& t = object->transform();
    entry["bone"] = t.parent() ? t.parent()->gameObject().name() : "";
    entry["localPosition"] = Position(t.localPosition());
    entry["localEulerAngles"] = Position(t.localEulerAngles());
    // Only the x factor is reported, so a non-uniform scale does not show in the dump.
    entry["localScale"] = t.localScale().x;
    entry["layer"] = object->layer();
    return entry;
}

}  // namespace

// The handlers hold a Ref to this object and no raw pointer, and both sections test it and give an
// empty object once the switcher is gone.
void BagSwitcher::RegisterOperations() {
    using outfit::RegisterOperation;
    using outfit::WithId;
    registered_ = true;
    engine::Ref<BagSwitcher> self(this);
    RegisterOperation<BagSwitcher>(kOperations[0], self, 1,
                                   WithId<BagSwitcher>([](BagSwitcher& b, int id) { b.SetBulletColor(id); }));
    // EqquipCloth takes a flag but no id, so the item has to be placed in currentItemId before the
    // call.
    RegisterOperation<BagSwitcher>(kOperations[1], self, 1, WithId<BagSwitcher>([](BagSwitcher& b, int id) {
                                       b.currentItemId = id;
                                       b.EqquipCloth(false);
                                   }));
    RegisterOperation<BagSwitcher>(kOperations[2], self, 0,
                                   [](BagSwitcher& b, const Json&, std::string*) {
                                       b.LoadEquippedClothes();
                                       return true;
                                   });
    // If the argument can't be read, cat stays empty, the grid is left as it was, and false is
    // returned. ArgString is handed the error string to fill.
    RegisterOperation<BagSwitcher>(kOperations[3], self, 1, [](BagSwitcher& b, const Json& a, std::string* e) {
        auto cat = engine::ArgString(a, 0, e);
        if (cat) b.SwitchCatogary(*cat);
        return cat.has_value();
    });
    RegisterOperation<BagSwitcher>(kOperations[4], self, 1,
                                   WithId<BagSwitcher>([](BagSwitcher& b, int id) { b.ExplainText(id); }));
    // The sale and the sending act on the open tile: the id opens it first.
    RegisterOperation<BagSwitcher>(kOperations[5], self, 1, WithId<BagSwitcher>([](BagSwitcher& b, int id) {
                                       // OnClickSellItem only opens the question dialog, so the
                                       // operation returns before anything has been sold.
                                       b.currentItemId = id;
                                       b.OnClickSellItem();
                                   }));
    // The largest amount offered comes from the counts of the category on screen. An id with no
    // tile there opens the dialog with a maximum of 0.
    RegisterOperation<BagSwitcher>(kOperations[6], self, 1, WithId<BagSwitcher>([](BagSwitcher& b, int id) {
                                       b.currentItemId = id;
                                       b.sendItems();
                                   }));
    // Despite its name this also takes one copy out of the profile's list, so it changes the bag
    // and not just the screen.
    RegisterOperation<BagSwitcher>(kOperations[7], self, 1,
                                   WithId<BagSwitcher>([](BagSwitcher& b, int id) { b.RemoveOneItemUI(id); }));
    RegisterOperation<BagSwitcher>(kOperations[8], self, 0, [](BagSwitcher& b, const Json&, std::string*) {
        b.ShowStatusInBag();
        return true;
    });

    engine::Operations::RegisterSection("outfit", [self]() -> Json {
        if (!self) return Json::object();
        Json worn = Json::object();
        self->currentClothes.ForEach(
            [&](const std::string& slot, engine::GameObject* object) { worn[slot] = WornEntry(slot, object); });
        Json saved = Json::object();
        // Slots without a saved key are left out, so a slot that was never filled can be told
        // apart from one with a stored id.
        for (const char* slot : kSlots)
            if (engine::Prefs::HasKey(std::string(kEquippedPrefix) + slot)) saved[slot] = EquippedId(slot);
        const RefHolder* context = RefHolder::Instance();
        // Without a run context the colour is reported as red, so the field is present in either
        // case.
        const engine::Color c = context ? context->bulletColor : engine::Color::red();
        return {{"currentItemId", self->currentItemId},
                {"currentClothes", worn},
                {"equipped", saved},
                {"bulletColor", Json::array({c.r, c.g, c.b, c.a})}};
    });
    engine::Operations::RegisterSection("bag", [self]() -> Json {
        if (!self) return Json::object();
        // A child is listed only if its pointer is found in spawnedItems. Old tiles that
        // SwitchCatogary has marked for destruction may still be children for a while, but they
        // have left that map and are skipped.
        Json tiles = Json::array();
        // In grid order: the children of the grid's parent.
        if (self->contentParent)
            for (engine::Transform* child : self->contentParent->children())
                for (const auto& [id, list] : self->spawnedItems)
                    for (const auto& tile : list)
                        if (tile.get() == &child->gameObject())
                            tiles.push_back({{"id", id}, {"count", self->GetItemCount(id)}});
        // BagList's result is dereferenced directly here, so a name added to this row must be one
        // for which it returns a list.
        Json lists = Json::object();
        if (PlayerData* profile = PlayerData::Instance())
            for (const char* cat : {"hat", "top", "bottom", "shoes", "wing", "gun"}) lists[cat] = *profile->BagList(cat);
        // The object stays empty when there is no spawn point or no mesh filter on it. A filter
        // without a mesh gives an empty mesh name instead.
        Json preview = Json::object();
        if (self->previewSpawnPoint)
            if (auto* filter = self->previewSpawnPoint->gameObject().GetComponent<engine::MeshFilter>())
                preview["mesh"] = filter->sharedMesh() ? filter->sharedMesh()->name() : "";
        return {{"category", self->currentCategory},
                {"tiles", tiles},
                {"lists", lists},
                {"currentItemId", self->currentItemId},
                {"explainPanel", self->explainPanel && self->explainPanel->activeSelf()},
                {"preview", preview}};
    });
}

// Both section names are repeated here by hand, so a section added in RegisterOperations needs its
// own line. The handlers go by name, which means the Ref they hold is not needed to remove them.
void BagSwitcher::UnregisterOperations() {
    registered_ = false;
    for (const char* name : kOperations) engine::Operations::Unregister(name);
    engine::Operations::UnregisterSection("outfit");
    engine::Operations::UnregisterSection("bag");
}

}  // namespace game
