#pragma once
// The shop's detail panel: an item's rarity, 3D preview, name and stat lines,
// as the bag shows them, for the hero's current character; no equipping,
// selling or sending. Bound to each shop item's button with its id; buying
// is the UI shell's (UIManager.BuyItem). The first one in a scene registers;
// a second destroys its own object.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Transform.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

namespace game {

class ShopExplain : public engine::Component {
public:
    static ShopExplain* Instance() { return instance_.get(); }

    engine::Ref<engine::Transform> previewSpawnPoint;
    engine::Ref<engine::GameObject> explainPanel;
    engine::Ref<engine::Label> Title, rarityText, heartText, jumpText, shieldText, DamageText, BulletText, speedText,
        criticalText, dodgeText;
    engine::Ref<engine::GameObject> currentFullInstance;
    int shownItemId = 0;  // for the dump

    void ExplainText(int itemId);
    static void SetStatText(const engine::Ref<engine::Label>& label, int value);

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::SingleInstance<ShopExplain> instance_;
    bool registered_ = false;
};

}  // namespace game
