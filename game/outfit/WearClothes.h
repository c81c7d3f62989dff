#pragma once
// On every character model: binds a skinned piece of clothing (a shirt or
// trousers made for that character) to the model's skeleton, bone by bone by
// name, and hangs it under the model. The bag uses the first binder under the
// player; the visit view the one of the visited model.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class WearClothes : public engine::Component {
public:
    // Scene data: the model whose animator holds the skeleton (the model itself).
    engine::Ref<engine::GameObject> characterObj;

    // The clothing's own skinned mesh takes the skeleton's bones of the same
    // names (a missing name: a warning and an empty entry), its root bone when
    // found, and the clothing becomes a child of characterObj at its origin,
    // on the layer "Cloth". Errors (no skinned mesh, no animator) are logged.
    void AttachClothing(engine::GameObject* clothing);
    static engine::Transform* FindChildByName(engine::Transform* parent, std::string_view name);
    static void SetLayerRecursively(engine::GameObject* object, int layer);

    void Start() override;
};

}  // namespace game
