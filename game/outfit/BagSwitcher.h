#pragma once
// The bag: it dresses the hero's current character model with items the
// player owns, one per worn slot, and shows the bag screen.
//
// Equipping (BagSwitcherEquip.cpp): a shirt or trousers is a skinned mesh
// made for the character and re-bound to its skeleton (WearClothes); a hat,
// wings or a gun is parented to a named bone ("mixamorig:..." under the
// model root) at a per-character offset. What is worn is saved on the device
// ("Equipped_<slot>") and put on again at every profile load and one frame
// after the roster closes; every change recomputes the run statistics and
// the bag's status lines. A worn gun picks the shot colour and sound.
//
// Looks (BagSwitcher.cpp): the first eight shirts and trousers get a fixed
// tint on the clothing's own lit material; every other id a texture painted
// for the character and item, "Textures/<character>/<id>".
//
// Bag screen (BagSwitcherScreen.cpp): one category's tiles with copy counts
// and rarity frames, the detail panel with its 3D preview and stat lines,
// the sale (through UIManager.SellItem) and sending to another player.
//
// One per game scene, rebuilt by every reload; a second copy builds its
// lookup maps and destroys its own object.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Transform.h"
#include "engine/render/Color.h"
#include "game/outfit/WornClothes.h"

namespace engine {
class Button;
class GameObject;
class Label;
class Renderer;
}  // namespace engine

namespace game {

class GunFxManager;
class ItemInfo;

class BagSwitcher : public engine::Component {
public:
    struct ClothTint {
        const char* label;
        engine::Color baseColor;
        float metallic;  // 0 leaves the material's own value
    };

    struct ClothTemplate {
        int clothID = 0;
        engine::PrefabPtr clothTemplate;  // a hat, shoes, wings or gun
    };
    struct ModelPairShirt {
        std::string characterName;
        engine::PrefabPtr ShirtTemplate;  // every shirt of that character
    };
    struct ModelPairBottom {
        std::string characterName;
        engine::PrefabPtr BottomTemplate;
    };
    // A worn object's local placement under its bone.
    struct TransformData {
        engine::Vec3 position{0.f};
        engine::Vec3 rotation{0.f};  // Euler degrees
        engine::Vec3 scale{1.f};
    };
    using OffsetTable = std::map<std::string, TransformData, std::less<>>;

    static constexpr const char* kTexturePathFormat = "Textures/{0}/{1}";
    static constexpr const char* kTilePathFormat = "ItemUIPrefab/{0}";
    static constexpr const char* kEquippedPrefix = "Equipped_";
    static constexpr const char* kClothLayer = "Cloth";
    static constexpr const char* kSpine2Path = "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2";
    static constexpr const char* kHeadPath =
        "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:Neck/mixamorig:Head";
    static constexpr const char* kRightHandPath =
        "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:RightShoulder/"
        "mixamorig:RightArm/mixamorig:RightForeArm/mixamorig:RightHand";
    // Defaults of a character without its own row. The visit view's hat
    // default is larger than the hero's (kVisitHatDefault).
    static constexpr TransformData kHatDefault{{0.f, 0.4f, 0.f}, {0.f, 0.f, 0.f}, {0.2f, 0.2f, 0.2f}};
    static constexpr TransformData kVisitHatDefault{{0.f, 0.4f, 0.f}, {0.f, 0.f, 0.f}, {0.3f, 0.3f, 0.3f}};
    static constexpr TransformData kWingDefault{{0.f, 0.3f, -0.25f}, {0.f, 0.f, 0.f}, {0.8f, 0.8f, 0.8f}};
    static constexpr TransformData kGunDefault{{0.f, 0.2f, 0.f}, {0.f, 0.f, 90.f}, {0.4f, 0.4f, 0.4f}};
    static constexpr float kSellButtonDelay = 2.f;  // scaled seconds after a confirmed sale
    static constexpr float kTintStrength = 0.6f;  // of the base colour, alpha included
    static constexpr float kTintGlossiness = 0.5f;
    static constexpr float kTextureGlossiness = 0.4f;
    // 169 of 255 in each colour channel.
    static constexpr engine::Color kTextureEmission{0.6627451f, 0.6627451f, 0.6627451f, 1.f};

    // Null before one is created and once it is destroyed.
    static BagSwitcher* Instance() { return instance_.get(); }

    BagSwitcher();

    // Scene data: templates (list order; the first of a duplicate key wins).
    std::vector<ClothTemplate> clothTemplates;
    std::vector<ModelPairShirt> shirtPairsList;
    std::vector<ModelPairBottom> bottomPairsList;
    // Built from the lists at creation.
    std::map<int, engine::PrefabPtr> idToClothTemplate;
    std::map<std::string, engine::PrefabPtr, std::less<>> modelShirtDict;
    std::map<std::string, engine::PrefabPtr, std::less<>> modelBottomDict;
    // Filled by the constructor.
    OffsetTable hatOffsets;
    OffsetTable wingOffsets;
    OffsetTable gunOffsets;

    int currentItemId = 0;  // the item the equip button acts on
    WornClothes currentClothes;
    engine::Ref<GunFxManager> gunFxManager;
    // Status lines and the equip button's label.
    engine::Ref<engine::Label> heartStatus, JumpStatus, shieldStatus, DamageStatus, BulletSatus, speedStatus,
        criticalStatus, dodgeStatus, buttonText;

    // Bag screen, scene data.
    engine::Ref<engine::Transform> contentParent;
    engine::Ref<engine::GameObject> explainPanel;
    engine::Ref<engine::Label> Title, RarityText, heartText, jumpText, shieldText, DamageText, BulletText,
        speedText, criticalText, dodgeText;
    engine::Ref<engine::Transform> previewSpawnPoint;
    engine::Ref<engine::Button> sellButton;
    // Set by code.
    std::map<int, engine::PrefabPtr> idToUITemplate;
    std::map<int, std::vector<engine::Ref<engine::GameObject>>> spawnedItems;
    std::map<int, int> itemIdToCount;
    engine::Ref<engine::GameObject> currentPreviewObject;
    engine::Ref<engine::GameObject> currentFullInstance;
    std::string currentCategory;  // the category of the grid shown, for the dump

    // ---- equipping ----
    // "Hat", "Shirt", "Bottom", "Shoes", "Wing", "Gun" by hundreds, else "Unknown".
    static std::string GetClothType(int id);
    // Put on or take off currentItemId: pressing equip on the worn item takes
    // it off; isInnit (the saved-outfit load) never takes off and plays no sound.
    void EqquipCloth(bool isInnit);
    // The saved outfit, slot by slot: shirt, trousers, hat, shoes, wings, gun.
    void LoadEquippedClothes();
    // None after a warning naming the character or id.
    engine::PrefabPtr GetShirtModelTemplate(std::string_view character) const;
    engine::PrefabPtr GetBottomModelTemplate(std::string_view character) const;
    engine::PrefabPtr GetClothTemplate(int id) const;
    // A character's row of a table, or the given default.
    static TransformData OffsetFor(const OffsetTable& table, std::string_view character, TransformData fallback);
    static void ApplyTransformData(engine::Transform& t, const TransformData& d);
    void ShowStatusInBag();
    void UpdateButtonText();
    // The device's saved id of a slot (-1: none).
    static int EquippedId(std::string_view slot);
    static engine::Transform* FindChildByName(engine::Transform* parent, std::string_view name);
    static void SetLayerRecursively(engine::GameObject* object, int layer);
    // The layer "Cloth" (named on first use).
    static int ClothLayer();
    // Log of what is worn (developer information).
    void LogCurrentClothes() const;

    // ---- bag screen ----
    void SwitchCatogary(const std::string& cat);
    void AddItemToContent(int itemId, int count);
    engine::PrefabPtr GetUITemplate(int itemId);
    static engine::Color handleItemFrameColor(int itemId);
    // The detail panel's rarity label text and colour for a catalog level.
    static std::pair<const char*, engine::Color> RarityLabel(const ItemInfo* info);
    void ExplainText(int itemId);
    // "+5" green, "-" white, "-5" red.
    static void SetStatText(const engine::Ref<engine::Label>& label, int value);
    // The eight stat lines of an item, in the order heart, jump, shield,
    // damage, bullet, speed, critical, dodge.
    using StatLines = std::array<const engine::Ref<engine::Label>*, 8>;
    static void SetStatLines(const ItemInfo& info, const StatLines& lines);
    void RemoveOneItemUI(int itemId);
    int GetItemCount(int itemId) const;
    void OnClickSellItem();
    void sendItems();
    void EnableButtonAfterDelay(float delay);
    // The mesh of a template's first skinned mesh renderer (or first mesh
    // filter, with its renderer's material) shown on `spawnPoint`; used by
    // the bag's and the shop's detail panels. False when the template has none.
    bool ShowPreview(engine::PrefabPtr tmpl, engine::Transform* spawnPoint, int itemId, const std::string& character,
                     engine::Ref<engine::GameObject>& fullInstance);
    // The template the bag shows for an id: shirts and trousers of the character, else by id.
    engine::PrefabPtr PreviewTemplate(int itemId, std::string_view character) const;

    // The fixed tint of ids 201-208 and 301-308; none for every other id.
    static std::optional<ClothTint> TintFor(int itemId);
    // The shot colour of a worn gun; red for an id that is no gun (-1: nothing worn).
    static engine::Color BulletColorFor(int itemId);
    static std::string TexturePath(std::string_view character, int itemId);

    // Dresses the first skinned mesh renderer in `object` or its descendants,
    // else the first plain mesh renderer; a warning when there is neither.
    void TextureHandler(engine::GameObject* object, int itemId, const std::string& character);
    void ApplyColor(engine::Renderer* renderer, engine::Color baseColor, const std::string& label, int itemId,
                    float metallic);
    // A missing texture is a warning and leaves the material as it was.
    void ApplyCharacterTexture(engine::Renderer* renderer, int itemId, const std::string& character);
    // Writes RefHolder.bulletColor.
    void SetBulletColor(int itemId);

    void Awake() override;
    void OnDestroy() override;

private:
    void BuildLookups();
    void RegisterOperations();
    void UnregisterOperations();
    // After every put-on or take-off: base stats, worn stats, status lines, label.
    void Refresh();
    // Takes off what a slot wears (its object destroyed, the entry removed);
    // for the gun the shot colour goes back to red and, with `sound`, the plain shot sound.
    void TakeOffSlot(const std::string& slot, bool sound);
    // The saved preference deleted and the slot emptied when it wears itemId.
    void TakeOffIfWorn(int itemId);
    void Attach(engine::GameObject* instance, const std::string& slot, int id);
    static engine::Routine EnableAfter(engine::Ref<engine::Button> button, float delay);

    static engine::SingleInstance<BagSwitcher> instance_;
    bool registered_ = false;
};

}  // namespace game
