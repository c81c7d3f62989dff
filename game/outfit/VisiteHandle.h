#pragma once
// The visit view: another player's character, from a leaderboard row, shown
// on its own spot of the scene, turned 220 degrees and dressed with that
// player's worn item ids by the bag's clothing rules. Nothing is recorded or
// saved and the hero's shot colour and sound stay as they are. The
// leaderboard's visit panel calls ChangeModel then EquipCloth with the row's
// character and worn ids, and destroys playerModel when it closes.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Transform.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace game {

class VisiteHandle : public engine::Component {
public:
    static VisiteHandle* Instance() { return instance_.get(); }

    static constexpr float kTurnDegrees = 220.f;

    engine::Ref<engine::GameObject> playerModel;  // the visited character's model, or none
    engine::Ref<engine::Transform> spawnPosition;

    // Shows the model of a character id (an unknown id: a warning and no model).
    void ChangeModel(const std::string& name);
    // Dresses the shown model with each id in order; two ids of one slot are both worn.
    void EquipCloth(const std::vector<int>& itemIds, const std::string& characterName);

    engine::PrefabPtr GetCharacter(std::string_view name) const;
    static engine::Vec3 GetOffsetPositionForCharacher(std::string_view name);
    static float GetScaleForCharacter(std::string_view name);
    static void SetLayerRecursively(engine::GameObject* object, int layer);

    void Awake() override;
    void OnDestroy() override;

private:
    // One item on the shown model; false when it was skipped.
    bool Dress(int id, const std::string& characterName);

    static engine::SingleInstance<VisiteHandle> instance_;
    bool registered_ = false;
};

}  // namespace game
