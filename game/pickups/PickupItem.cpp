/*
 * Carries a pickup from contact or script call to its use. Both ways meet in Collect, which runs
 * the derived class's OnCollected and then hides the object. Operations added during Awake are
 * remembered by name so that OnDestroy can withdraw them.
 */
#include "game/pickups/PickupItem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Operations.h"
#include "engine/physics/Collider.h"
#include "game/effects/AudioManager.h"
#include "game/pickups/EffectUI.h"
#include "game/progress/FinishTrigger.h"

namespace game {

// The use runs while the object is still active; hiding comes last.
void PickupItem::Collect() {
    OnCollected();
    gameObject().SetActive(false);
}

void PickupItem::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("Player")) Collect();
}

void PickupItem::Awake() {
    AddOperation("Collect", [](PickupItem& item) { item.Collect(); });
}

void PickupItem::OnDestroy() {
    for (const std::string& name : operations_) engine::Operations::Unregister(name);
    operations_.clear();
}

// ClassName is virtual, so this must not be called from the base constructor; Awake is late
// enough.
void PickupItem::AddOperation(const std::string& method, std::function<void(PickupItem&)> fn) {
    const std::string name = std::string(ClassName()) + "." + method;
    engine::Ref<PickupItem> self(this);
    // The callback captures a Ref and its own copy of the name, so it can still report an error
    // once the pickup is gone.
    engine::Operations::Register(name, [self, fn = std::move(fn), name](const engine::Operations::Json& args,
                                                                      std::string* error) {
        if (!engine::ArgCount(args, 0, error)) return false;
        if (!self) {
            if (error) *error = name + ": the pickup is gone";
            return false;
        }
        fn(*self);
        return true;
    });
    operations_.push_back(name);
}

FinishTrigger* PickupItem::Record() { return FinishTrigger::Instance(); }

void PickupItem::PickupLine(const std::string& itemType) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayPickupSound(itemType);
}

void PickupItem::ShowEffect(const std::string& effectName, float duration) {
    if (EffectUI* strip = EffectUI::Instance()) strip->ActivateEffect(effectName, duration);
}

}  // namespace game
