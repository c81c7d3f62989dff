// Equipping: putting items on and taking them off the hero's current model,
// the saved outfit, the status lines and the equip label.
#include <algorithm>
#include <array>
#include <stdexcept>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/l10n/Localization.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Label.h"
#include "game/effects/AudioManager.h"
#include "game/outfit/BagSwitcher.h"
#include "game/outfit/WearClothes.h"
#include "game/profile/PlayerData.h"
#include "game/run/GunFxManager.h"
#include "game/run/PlayerInfo.h"
#include "game/run/PlayerMovement.h"
#include "game/run/RefHolder.h"
#include "game/ui/UiShared.h"

namespace game {

namespace {

// The "Cloth" layer's number when the scene has not named it.
constexpr int kClothLayerNumber = 9;

// Without a PlayerInfo the name "Tovik" stands in, so template and offset lookups still have a
// key.
std::string CurrentCharacter() {
    PlayerInfo* info = PlayerInfo::Instance();
    return info ? info->currentCharacter : std::string("Tovik");
}

// The bag lists in the order ownership is tested.
bool Owned(int id) {
    PlayerData* profile = PlayerData::Instance();
    // With no profile nothing counts as owned, and EqquipCloth then takes its removal branch,
    // which deletes the saved id. The profile must therefore exist before the outfit is loaded.
    if (!profile) return false;
    for (const std::vector<int>* list :
         {&profile->hat, &profile->top, &profile->bottom, &profile->shoes, &profile->wing, &profile->gun})
        if (std::find(list->begin(), list->end(), id) != list->end()) return true;
    return false;
}

// The slot "Hat" is stored under "Equipped_Hat". Reading, saving and deleting all build the key
// here, so they stay in step.
std::string PrefKey(std::string_view slot) { return std::string(BagSwitcher::kEquippedPrefix) + std::string(slot); }

}  // namespace

std::string BagSwitcher::GetClothType(int id) {
    // Integer division drops the index: 215 / 100 is 2, a shirt. Ids below 100, -1 included,
    // divide to 0 and give "Unknown".
    switch (id / 100) {
        case 1: return "Hat";
        case 2: return "Shirt";
        case 3: return "Bottom";
        case 4: return "Shoes";
        case 5: return "Wing";
        case 6: return "Gun";
        default: return "Unknown";
    }
}

int BagSwitcher::EquippedId(std::string_view slot) { return engine::Prefs::GetInt(PrefKey(slot), -1); }

int BagSwitcher::ClothLayer() {
    int layer = engine::LayerMask::NameToLayer(kClothLayer);
    // A negative number means the name is not known yet. Naming the layer here lets later calls
    // find it by name.
    if (layer < 0) {
        engine::LayerMask::SetLayerName(kClothLayerNumber, kClothLayer);
        layer = kClothLayerNumber;
    }
    return layer;
}

engine::Transform* BagSwitcher::FindChildByName(engine::Transform* parent, std::string_view name) {
    if (!parent) return nullptr;
    // The search is depth first and tests the parent itself before its children, so with duplicate
    // names the first one met in child order is returned.
    if (parent->gameObject().name() == name) return parent;
    for (engine::Transform* child : parent->children())
        if (engine::Transform* found = FindChildByName(child, name)) return found;
    return nullptr;
}

void BagSwitcher::SetLayerRecursively(engine::GameObject* object, int layer) {
    if (object) object->SetLayerRecursively(layer);
}

void BagSwitcher::TakeOffSlot(const std::string& slot, bool sound) {
    if (!currentClothes.Has(slot)) return;
    // The object may already be gone while its entry remains, so the entry is removed either way.
    // The saved preference is not touched; callers delete it themselves.
    if (engine::GameObject* worn = currentClothes.Get(slot)) engine::Destroy(worn);
    currentClothes.Remove(slot);
    if (slot != "Gun") return;
    // -1 selects the default red in BulletColorFor. The other slots have no such effect to undo
    // and have returned above.
    SetBulletColor(-1);
    if (sound && gunFxManager) gunFxManager->SelectSound(0);
}

void BagSwitcher::Refresh() {
    // The order matters: the character's base values come first, then what the clothes add, and
    // the status lines are filled last because they read the results from the player.
    if (RefHolder* context = RefHolder::Instance()) {
        context->handleCharactersSkills();
        context->handleClothStat();
    }
    ShowStatusInBag();
    UpdateButtonText();
}

void BagSwitcher::EqquipCloth(bool isInnit) {
    // A failure inside the try is logged and goes no further, so one bad item does not stop
    // LoadEquippedClothes from trying the remaining slots.
    const int id = currentItemId;
    try {
        // 1. An item the bag no longer holds is taken off silently; the shot sound stays.
        if (!Owned(id)) {
            const std::string slot = GetClothType(id);
            engine::Prefs::DeleteKey(PrefKey(slot));
            // Passing false leaves the shot sound as it is, but a gun's shot colour still goes
            // back to red.
            if (currentClothes.Has(slot)) TakeOffSlot(slot, false);
            Refresh();
            return;
        }
        // 2.
        if (!isInnit)
            if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFXByName("Cloth");
        // 3.
        const std::string character = CurrentCharacter();
        // Both stay empty for an id outside 100 to 699. Steps 4 and 5 are then skipped, and step 6
        // throws for the missing template.
        engine::PrefabPtr tmpl;
        std::string slot;
        if (id >= 200 && id <= 299) {
            // Shirts and trousers are looked up by character, not by id: one template serves all
            // ids of the range, and TextureHandler gives the id its look later. The other
            // categories have a template per id.
            tmpl = GetShirtModelTemplate(character);
            slot = "Shirt";
        } else if (id >= 300 && id <= 399) {
            tmpl = GetBottomModelTemplate(character);
            slot = "Bottom";
        } else if (id >= 100 && id <= 199) {
            tmpl = GetClothTemplate(id);
            slot = "Hat";
        } else if (id >= 400 && id <= 499) {
            tmpl = GetClothTemplate(id);
            slot = "Shoes";
        } else if (id >= 500 && id <= 599) {
            tmpl = GetClothTemplate(id);
            slot = "Wing";
        } else if (id >= 600 && id <= 699) {
            tmpl = GetClothTemplate(id);
            slot = "Gun";
        }
        // 4. Equip on the worn item takes it off.
        if (!slot.empty() && EquippedId(slot) == id && !isInnit) {
            // The saved id decides, not the worn object. With 203 saved, pressing 203 ends here,
            // while pressing 204 goes on to replace it. On loading, the saved id equals the
            // requested one by definition, which is why isInnit must skip this branch.
            engine::Log::Info("Taking off " + slot + " " + std::to_string(id));
            if (currentClothes.Has(slot)) TakeOffSlot(slot, true);
            // Deleted before Refresh, because UpdateButtonText reads the saved id to choose its
            // word.
            engine::Prefs::DeleteKey(PrefKey(slot));
            Refresh();
            return;
        }
        // 5. Replace: the old object goes, no colour or sound reset.
        if (!slot.empty() && currentClothes.Has(slot)) {
            // No reset is needed here because Attach sets the colour and sound of the new gun.
            if (engine::GameObject* worn = currentClothes.Get(slot)) engine::Destroy(worn);
            currentClothes.Remove(slot);
        }
        // 6.
        if (!tmpl) throw std::runtime_error("no template to put on for item " + std::to_string(id));
        engine::GameObject* instance = engine::Instantiate(tmpl);
        if (!instance) throw std::runtime_error("the template of item " + std::to_string(id) + " built nothing");
        // 7.
        Attach(instance, GetClothType(id), id);
        // 8.
        SetLayerRecursively(instance, ClothLayer());
        // 9, 10.
        LogCurrentClothes();
        // Reached also when Attach gave up with a warning, so the statistics and label match what
        // is really worn.
        Refresh();
    } catch (const std::exception& e) {
        engine::Log::Error("EqquipCloth " + std::to_string(id) + ": " + e.what());
    }
}

void BagSwitcher::Attach(engine::GameObject* instance, const std::string& slot, int id) {
    RefHolder* context = RefHolder::Instance();
    const std::string character = CurrentCharacter();
    if (slot == "Shirt" || slot == "Bottom") {
        // Dressing comes first, while the renderer can still be found under the template copy; the
        // mesh taken out below keeps that look.
        TextureHandler(instance, id, character);
        auto* skinned = instance->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
        if (!skinned) {
            engine::Destroy(instance);
            throw std::runtime_error("the template of item " + std::to_string(id) + " has no skinned mesh");
        }
        engine::GameObject* mesh = &skinned->gameObject();
        // Destroying an object takes its children along, so the mesh is moved out to the top level
        // before its template copy goes. Its world placement is kept.
        if (mesh != instance) mesh->transform().SetParent(nullptr, true);
        engine::Destroy(instance);
        WearClothes* binder = context && context->thePlayer
                                  ? context->thePlayer->GetComponentInChildren<WearClothes>(false)
                                  : nullptr;
        // Without a binder the mesh has no skeleton to follow, so it is destroyed and neither
        // recorded nor saved.
        if (!binder) {
            engine::Log::Warning("No WearClothes under the player: item " + std::to_string(id) + " is not worn");
            engine::Destroy(mesh);
            return;
        }
        binder->AttachClothing(mesh);
        // Recording and saving come after the binding, so the failing paths above leave no saved
        // id behind for this item.
        currentClothes.Set(slot, mesh);
        engine::Prefs::SetInt(PrefKey(slot), id);
        engine::Log::Info("Wearing " + slot + " " + std::to_string(id));
        return;
    }
    if (slot == "Wing" || slot == "Hat" || slot == "Gun") {
        // Wings go on the upper spine, a hat on the head and a gun in the right hand. Find needs
        // the full path from the model root, so a model with other bone names gets the warning
        // below.
        const char* path = slot == "Wing" ? kSpine2Path : slot == "Hat" ? kHeadPath : kRightHandPath;
        engine::Transform* bone =
            context && context->playerModel ? context->playerModel->transform().Find(path) : nullptr;
        if (!bone) {
            engine::Log::Warning(std::string("No bone ") + path + " on the model: item " + std::to_string(id) +
                                 " is not worn");
            engine::Destroy(instance);
            return;
        }
        // The world placement is not kept, and the offset is applied after parenting because it is
        // relative to the bone. A hat on Tovik lands 0.35 above the head bone at scale 0.33; a
        // character without a row gets 0.4 and 0.2 from kHatDefault.
        instance->transform().SetParent(bone, false);
        const OffsetTable& table = slot == "Wing" ? wingOffsets : slot == "Hat" ? hatOffsets : gunOffsets;
        const TransformData fallback = slot == "Wing" ? kWingDefault : slot == "Hat" ? kHatDefault : kGunDefault;
        ApplyTransformData(instance->transform(), OffsetFor(table, character, fallback));
        if (slot == "Gun") {
            // TakeOffSlot undoes these two settings with the ids -1 and 0, so a new effect of a
            // worn gun needs its counterpart there.
            SetBulletColor(id);
            if (gunFxManager) gunFxManager->SelectSound(id);
        }
        currentClothes.Set(slot, instance);
        engine::Prefs::SetInt(PrefKey(slot), id);
        engine::Log::Info("Wearing " + slot + " " + std::to_string(id) + " on " + bone->gameObject().name());
        return;
    }
    // Shoes have no place on the figure (the catalog sells none): nothing is
    // worn, recorded or saved.
    engine::Log::Warning("Item " + std::to_string(id) + " (" + slot + ") has no place on the figure");
    engine::Destroy(instance);
}

void BagSwitcher::LoadEquippedClothes() {
    for (const char* slot : {"Shirt", "Bottom", "Hat", "Shoes", "Wing", "Gun"}) {
        // Slots without a saved id are skipped. With shirt 203 and gun 601 saved, EqquipCloth runs
        // twice and currentItemId is left at 601, the last one loaded.
        if (!engine::Prefs::HasKey(PrefKey(slot))) continue;
        currentItemId = EquippedId(slot);
        EqquipCloth(true);
    }
}

void BagSwitcher::LogCurrentClothes() const {
    if (currentClothes.size() == 0) {
        engine::Log::Info("Nothing is worn");
        return;
    }
    std::string text = "Worn:";
    currentClothes.ForEach([&](const std::string& slot, engine::GameObject* object) {
        // An entry can outlive its object; it is then listed as "(gone)" instead of being read
        // through a null pointer.
        text += " " + slot + "=" + (object ? object->name() : std::string("(gone)"));
    });
    engine::Log::Info(text);
}

void BagSwitcher::ShowStatusInBag() {
    RefHolder* context = RefHolder::Instance();
    engine::GameObject* player = context ? context->thePlayer.get() : nullptr;
    PlayerInfo* info = player ? player->GetComponent<PlayerInfo>() : nullptr;
    PlayerMovement* movement = player ? player->GetComponent<PlayerMovement>() : nullptr;
    // Without a PlayerInfo the labels keep their old text. A missing PlayerMovement leaves out
    // just the jump and speed lines.
    if (!info) return;
    using engine::Format;
    ui::SetText(heartStatus, std::to_string(info->maxLife));
    if (movement) ui::SetText(JumpStatus, Format::Shortest(movement->jumpHeight));
    ui::SetText(shieldStatus, std::to_string(info->shieldDuration));
    ui::SetText(DamageStatus, std::to_string(info->damage));
    ui::SetText(BulletSatus, std::to_string(info->maxBullets));
    if (movement) ui::SetText(speedStatus, Format::Shortest(movement->RealForwardSpeed));
    ui::SetText(criticalStatus, Format::Shortest(info->critical) + "%");
    ui::SetText(dodgeStatus, Format::Shortest(info->dodge) + "%");
}

void BagSwitcher::UpdateButtonText() {
    // An empty slot reads as -1, so an ordinary item id does not match and the button offers to
    // equip.
    const bool worn = EquippedId(GetClothType(currentItemId)) == currentItemId;
    ui::SetText(buttonText, engine::Localization::GetString("Menu.Labels", worn ? "word.uneqquip" : "word.eqquip"));
}

}  // namespace game
