// The bag screen: one category's tiles, the detail panel with its preview and
// stat lines, the sale and sending copies to another player.
#include <algorithm>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/l10n/Localization.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Resources.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/effects/AudioManager.h"
#include "game/online/OnlineManager.h"
#include "game/outfit/BagSwitcher.h"
#include "game/outfit/SendItemDialog.h"
#include "game/profile/ItemData.h"
#include "game/profile/PlayerData.h"
#include "game/run/GunFxManager.h"
#include "game/run/PlayerInfo.h"
#include "game/tables/ItemTable.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiShared.h"
#include "game/ui/YesNoDialog.h"

namespace game {

namespace {

const ItemInfo* CatalogItem(int itemId) {
    ItemData* catalog = ItemData::Instance();
    return catalog ? catalog->GetItemInfo(itemId) : nullptr;
}

std::string CurrentCharacter() {
    PlayerInfo* info = PlayerInfo::Instance();
    return info ? info->currentCharacter : std::string("Tovik");
}

void SlidePage() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySlidePage();
}

}  // namespace

// Rebuilds the grid from the profile's list for the category. The old tiles and both maps go
// first, so an unknown category leaves an empty grid with currentCategory already set to the new
// name.
void BagSwitcher::SwitchCatogary(const std::string& cat) {
    SlidePage();
    if (contentParent) {
        // A copy: Destroy only marks, but the list is walked while marking.
        const std::vector<engine::Transform*> tiles = contentParent->children();
        for (engine::Transform* tile : tiles) engine::Destroy(&tile->gameObject());
    }
    // The maps must be emptied together with the grid: AddItemToContent appends to spawnedItems,
    // and a leftover entry would make RemoveOneItemUI pick a tile that is already marked for
    // destruction.
    spawnedItems.clear();
    itemIdToCount.clear();
    currentCategory = cat;
    PlayerData* profile = PlayerData::Instance();
    const std::vector<int>* list = profile ? profile->BagList(cat) : nullptr;
    if (!list) {
        engine::Log::Warning("Unknown bag category: " + cat);
        return;
    }
    std::vector<std::pair<int, int>> counts;  // order of first appearance
    // The list holds one entry per owned copy. For example {210, 215, 210} becomes (210, 2) and
    // (215, 1), which gives two tiles with 210 first.
    for (int id : *list) {
        auto it = std::find_if(counts.begin(), counts.end(), [id](const auto& c) { return c.first == id; });
        if (it == counts.end()) counts.emplace_back(id, 1);
        else ++it->second;
    }
    for (const auto& [id, count] : counts) AddItemToContent(id, count);
    engine::Log::Info("Bag category " + cat + ": " + std::to_string(list->size()) + " items");
}

// Makes one tile that stands for all copies of the item. If the template or the tile is missing,
// nothing is recorded, so GetItemCount answers 0 for that id although the profile still lists it.
void BagSwitcher::AddItemToContent(int itemId, int count) {
    engine::PrefabPtr tmpl = GetUITemplate(itemId);
    if (!tmpl) return;
    engine::GameObject* tile = engine::Instantiate(tmpl, contentParent.get(), false);
    if (!tile) return;
    // The frame colour is the tile's own (set before the tile is shown).
    if (auto* frame = tile->GetComponentInChildren<engine::Image>(true)) frame->color = ui::ToVec4(handleItemFrameColor(itemId));
    spawnedItems[itemId].emplace_back(tile);
    itemIdToCount[itemId] = count;
    if (auto* label = tile->GetComponentInChildren<engine::Label>(true)) {
        // The caption lies on the tile, so it must not catch the pointer in place of the button.
        label->raycastTarget = false;
        if (count > 1) label->SetText(engine::Format::Composite("{0}", count));
        // A single copy shows no number. The label is switched explicitly both ways because the
        // template may have it on or off.
        label->gameObject().SetActive(count > 1);
    }
    if (auto* button = tile->GetComponentInChildren<engine::Button>(true)) {
        // Listeners are cleared first so that a click runs ExplainText once and nothing else added
        // before. The id is captured by value, the switcher by a Ref that is tested on the click.
        button->onClick.RemoveAllListeners();
        engine::Ref<BagSwitcher> self(this);
        button->onClick.AddListener([self, itemId] {
            if (self) self->ExplainText(itemId);
        });
    }
}

// Loads a tile template once per id and keeps it. A failed load is not remembered, so the next
// call tries again and logs the warning again.
engine::PrefabPtr BagSwitcher::GetUITemplate(int itemId) {
    if (auto it = idToUITemplate.find(itemId); it != idToUITemplate.end()) return it->second;
    engine::PrefabPtr tmpl =
        engine::Resources::Load<const engine::Prefab>(engine::Format::Composite(kTilePathFormat, itemId));
    if (!tmpl) {
        engine::Log::Warning("No bag tile for item " + std::to_string(itemId));
        return nullptr;
    }
    idToUITemplate.emplace(itemId, tmpl);
    return tmpl;
}

// Only levels 2 and 3 have a colour of their own. Any other level, and an item without catalog
// data (taken as level 0), gets the brown frame.
engine::Color BagSwitcher::handleItemFrameColor(int itemId) {
    ItemData* catalog = ItemData::Instance();
    const ItemInfo* info = catalog ? catalog->GetItemInfo(itemId) : nullptr;
    const int level = info ? info->level : 0;
    if (level == 2) return {0.f, 0.6980392f, 1.f, 1.f};
    if (level == 3) return {0.5647059f, 0.f, 0.5254902f, 1.f};
    return {0.5882353f, 0.2941177f, 0.f, 1.f};
}

// Splits levels the same way as handleItemFrameColor, so a new level needs a case in both. The
// colours for 2 and 3 differ from the frame's; the common brown is the same.
std::pair<const char*, engine::Color> BagSwitcher::RarityLabel(const ItemInfo* info) {
    const int level = info ? info->level : 0;
    if (level == 3) return {"Epic", {0.7058824f, 0.f, 1.f, 1.f}};
    if (level == 2) return {"Rare", {0.f, 0.7843137f, 1.f, 1.f}};
    return {"Common", {0.5882353f, 0.2941177f, 0.f, 1.f}};
}

// Both ends of the ranges count: 299 is still a shirt, 300 is the first bottom, and 400 falls
// through to the general template. Shirts and bottoms have a model per character, the rest depend
// on the id alone.
engine::PrefabPtr BagSwitcher::PreviewTemplate(int itemId, std::string_view character) const {
    if (itemId >= 200 && itemId <= 299) return GetShirtModelTemplate(character);
    if (itemId >= 300 && itemId <= 399) return GetBottomModelTemplate(character);
    return GetClothTemplate(itemId);
}

// Copies the item's mesh onto the spawn point by way of a short-lived instance. fullInstance holds
// that instance only while this runs and is empty again on return, whether the result is true or
// false.
bool BagSwitcher::ShowPreview(engine::PrefabPtr tmpl, engine::Transform* spawnPoint, int itemId,
                              const std::string& character, engine::Ref<engine::GameObject>& fullInstance) {
    // Out of sight while its mesh is read; gone at the end of the frame.
    engine::GameObject* instance =
        engine::Instantiate(tmpl, engine::Vec3(0.f, -100.f, 0.f), engine::QuatFromEuler(engine::Vec3(0.f, 180.f, 0.f)));
    fullInstance = instance;
    if (!instance) return false;
    const engine::Mesh* mesh = nullptr;
    engine::MaterialPtr material;
    bool skinned = false;
    // The skinned renderer is looked for first. For it no material is read from the instance,
    // because TextureHandler chooses the look from the item id and the character.
    if (auto* skin = instance->GetComponentInChildren<engine::SkinnedMeshRenderer>(true)) {
        mesh = skin->sharedMesh();
        skinned = true;
    } else if (auto* filter = instance->GetComponentInChildren<engine::MeshFilter>(true)) {
        mesh = filter->sharedMesh();
        if (auto* renderer = filter->gameObject().GetComponent<engine::MeshRenderer>())
            material = renderer->sharedMaterial();
    }
    // The instance already exists at this point, so it has to be destroyed here too or it would
    // stay in the scene. A missing spawn point ends up here as well, under the same warning.
    if (!mesh || !spawnPoint) {
        engine::Log::Warning("Item " + std::to_string(itemId) + " has no mesh to preview");
        engine::Destroy(instance);
        fullInstance.Reset();
        return false;
    }
    engine::GameObject& point = spawnPoint->gameObject();
    // The components are added on the first preview and reused afterwards, so later items replace
    // the mesh in place.
    auto* filter = point.GetComponent<engine::MeshFilter>();
    if (!filter) filter = point.AddComponent<engine::MeshFilter>();
    auto* renderer = point.GetComponent<engine::MeshRenderer>();
    if (!renderer) renderer = point.AddComponent<engine::MeshRenderer>();
    filter->SetSharedMesh(mesh);
    if (skinned) {
        // The previous item's material is cleared before TextureHandler runs, so it can't remain
        // on the new mesh.
        renderer->SetSharedMaterial(nullptr);
        TextureHandler(&point, itemId, character);
    } else if (material) {
        renderer->SetSharedMaterial(material);
    }
    engine::Destroy(instance);
    fullInstance.Reset();
    engine::Log::Info("Previewing item " + std::to_string(itemId) + " (" + mesh->name() + ")");
    return true;
}

// Opens the detail panel for an item: rarity, preview, title and stat lines. It also makes the
// item the current one, which OnClickSellItem and sendItems read later.
void BagSwitcher::ExplainText(int itemId) {
    const ItemInfo* info = CatalogItem(itemId);
    const auto [rarity, colour] = RarityLabel(info);
    if (RarityText) {
        RarityText->SetText(rarity);
        RarityText->color = ui::ToVec4(colour);
    }
    ui::Click(2);
    if (currentPreviewObject) engine::Destroy(currentPreviewObject.get());
    // ShowPreview leaves this reference empty on each way out, so there is something to destroy
    // here only if an instance was stored by other means.
    if (currentFullInstance) {
        engine::Destroy(currentFullInstance.get());
        currentFullInstance.Reset();
    }
    const std::string character = CurrentCharacter();
    if (engine::PrefabPtr tmpl = PreviewTemplate(itemId, character))
        ShowPreview(tmpl, previewSpawnPoint.get(), itemId, character, currentFullInstance);
    ui::Show(explainPanel, true);
    // Set before the catalog check, so a sale or a sending started from the panel acts on this
    // item even when the catalog has no entry for it.
    currentItemId = itemId;
    if (!info) {
        engine::Log::Warning("Item " + std::to_string(itemId) + " is not in the catalog");
        return;
    }
    ui::SetText(Title, info->GetLocalizeName());
    // The labels must be listed in the order of the values array in SetStatLines, since they are
    // paired by position.
    SetStatLines(*info, {&heartText, &jumpText, &shieldText, &DamageText, &BulletText, &speedText, &criticalText,
                         &dodgeText});
    UpdateButtonText();
}

// The sign picks both text and colour: 3 gives +3 in green, 0 a white dash, and -2 is written as
// it is in red, with the minus coming from to_string.
void BagSwitcher::SetStatText(const engine::Ref<engine::Label>& label, int value) {
    if (!label) return;
    if (value > 0) {
        label->SetText(engine::Format::Composite("+{0}", value));
        label->color = ui::ToVec4(engine::Color::green());
    } else if (value == 0) {
        label->SetText("-");
        label->color = ui::ToVec4(engine::Color::white());
    } else {
        label->SetText(std::to_string(value));
        label->color = ui::ToVec4(engine::Color::red());
    }
}

// Pairs labels and values by index, so lines may not hold more entries than the eight values. The
// order is heart, jump, shield, damage, bullet, speed, critical, dodge.
void BagSwitcher::SetStatLines(const ItemInfo& info, const StatLines& lines) {
    const int values[] = {info.heart, info.jump,  info.shield,   info.damage,
                          info.bullet, info.speed, info.critical, info.dodge};
    for (size_t i = 0; i < lines.size(); ++i) SetStatText(*lines[i], values[i]);
}

// Counts only what AddItemToContent recorded for the category on screen. An item owned in another
// category gives 0.
int BagSwitcher::GetItemCount(int itemId) const {
    auto it = itemIdToCount.find(itemId);
    return it == itemIdToCount.end() ? 0 : it->second;
}

// Takes one copy out of the profile's list and then brings the grid into line. SellItem or a
// finished sending may refer to an item whose tile is no longer there, so the two halves work
// independently.
void BagSwitcher::RemoveOneItemUI(int itemId) {
    // The copy leaves its own category list whether or not its tile is shown:
    // a sold or sent item must not stay in the bag behind another category.
    PlayerData* profile = PlayerData::Instance();
    std::vector<int>* list = profile ? profile->BagList(ItemTable::BagCategory(itemId)) : nullptr;
    // Only the first match is erased, so further copies of the same id stay in the list.
    if (list)
        if (auto it = std::find(list->begin(), list->end(), itemId); it != list->end()) list->erase(it);
    auto tiles = spawnedItems.find(itemId);
    if (tiles == spawnedItems.end() || tiles->second.empty()) {
        // With no tile to count by, the list decides: the worn item comes off only when no copy is
        // left, or when there is no list to ask.
        if (!list || std::find(list->begin(), list->end(), itemId) == list->end()) TakeOffIfWorn(itemId);
        return;
    }
    engine::Ref<engine::GameObject> tile = tiles->second.front();
    // With three copies the label changes to 2. With two it would read 1 and is hidden instead, as
    // in a fresh grid. With one copy the count reaches 0 and the tile itself goes.
    const int n = --itemIdToCount[itemId];
    if (n >= 1) {
        if (tile)
            if (auto* label = tile->GetComponentInChildren<engine::Label>(true)) {
                label->SetText(std::to_string(n));
                label->gameObject().SetActive(n != 1);
            }
        return;
    }
    tiles->second.erase(tiles->second.begin());
    if (tile) engine::Destroy(tile.get());
    // From here the iterator tiles is no longer valid. The tile was copied into its own Ref above
    // and has already been marked for destruction.
    spawnedItems.erase(itemId);
    itemIdToCount.erase(itemId);
    ui::Show(explainPanel, false);
    TakeOffIfWorn(itemId);
}

// Clears the slot only if this very item is saved there, so removing a spare shirt leaves another
// worn shirt alone. Both the saved id and the worn object have to go, or the item would return
// when the saved outfit is next loaded.
void BagSwitcher::TakeOffIfWorn(int itemId) {
    // The run statistics keep the item's bonuses until the next recompute.
    const std::string slot = GetClothType(itemId);
    if (EquippedId(slot) != itemId) return;
    engine::Prefs::DeleteKey(std::string(kEquippedPrefix) + slot);
    if (currentClothes.Has(slot)) TakeOffSlot(slot, true);
}

// Asks before selling. Nothing changes until the first callback runs, and an item without catalog
// data is offered at price 0.
void BagSwitcher::OnClickSellItem() {
    SlidePage();
    const ItemInfo* info = CatalogItem(currentItemId);
    const int price = info ? info->sellPrice : 0;
    YesNoDialog* dialog = YesNoDialog::Instance();
    if (!dialog) {
        engine::Log::Warning("OnClickSellItem: no question dialog");
        return;
    }
    engine::Ref<BagSwitcher> self(this);
    dialog->Show(
        engine::Localization::GetString("Menu.Labels", "bag.selling"),
        [self] {
            if (!self) return;
            engine::Log::Info("Selling item " + std::to_string(self->currentItemId));
            if (UIManager* shell = UIManager::Instance()) shell->SellItem(self->currentItemId);
            // The button is blocked for kSellButtonDelay seconds so that a quick second press
            // can't start another sale right away.
            if (self->sellButton) self->sellButton->interactable = false;
            self->EnableButtonAfterDelay(kSellButtonDelay);
        },
        [] { engine::Log::Info("Sale declined"); }, price);
}

void BagSwitcher::EnableButtonAfterDelay(float delay) {
    engine::StartRoutine(*this, EnableAfter(sellButton, delay));
}

// The parameters are taken by value on purpose: the routine runs on after its caller has returned,
// when references to the caller's arguments could dangle. The button may be gone after the wait,
// hence the test.
engine::Routine BagSwitcher::EnableAfter(engine::Ref<engine::Button> button, float delay) {
    co_await engine::Seconds(delay);
    if (button) button->interactable = true;
}

// Asks for recipient and amount, then lets the server decide. The bag shrinks only after a
// successful reply, so a refused sending costs nothing.
void BagSwitcher::sendItems() {
    SlidePage();
    const int max = GetItemCount(currentItemId);
    const ItemInfo* info = CatalogItem(currentItemId);
    // An item without catalog data is shown under its number, so the dialog still has something to
    // name.
    const std::string name = info ? info->GetLocalizeName() : std::to_string(currentItemId);
    SendItemDialog* dialog = SendItemDialog::Instance();
    if (!dialog) {
        engine::Log::Warning("sendItems: no send dialog");
        return;
    }
    engine::Ref<BagSwitcher> self(this);
    dialog->Show(
        [self](const std::string& recipient, int amount) {
            if (!self) return;
            // What is sent is fixed here: a tile opened while the reply is on
            // its way must not be the one that leaves the bag.
            const int itemId = self->currentItemId;
            engine::Log::Info("Sending " + std::to_string(amount) + " of item " + std::to_string(itemId) + " to " +
                              recipient);
            OnlineManager* online = OnlineManager::Instance();
            if (!online) return;
            online->SendItemOnServer(itemId, amount, recipient,
                                     [self, itemId, amount](bool success, const std::string& message) {
                                         if (!success) {
                                             engine::Log::Warning("Sending failed: " + message);
                                             if (UIManager* shell = UIManager::Instance()) shell->ShowError(message);
                                             return;
                                         }
                                         if (AudioManager* audio = AudioManager::Instance()) audio->PlayMagnet();
                                         engine::Log::Info("Sent: " + message);
                                         // The sound and the log line come before this test
                                         // because the sending has succeeded even if the bag
                                         // screen has since been destroyed.
                                         if (!self) return;
                                         // RemoveOneItemUI takes a single copy per call: sending 3
                                         // of 5 leaves the tile at 2. If the category was changed
                                         // meanwhile, the calls still shorten the profile's list.
                                         // The status is then refreshed once, after the last copy.
                                         for (int i = 0; i < amount; ++i) self->RemoveOneItemUI(itemId);
                                         self->ShowStatusInBag();
                                     });
        },
        [] { engine::Log::Info("Sending cancelled"); }, name, max);
}

}  // namespace game
