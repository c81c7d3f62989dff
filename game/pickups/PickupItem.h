#pragma once
// Base of the seven power-up pickups. A pickup is one scene object with a
// trigger volume; when the runner's collider (tag "Player") enters it, the
// pickup runs its use and hides its own object until the pickup placement
// shows it again ahead of the runner. Contacts with anything else do nothing.
// Each kind registers "<Class>.Collect" for scripts: the contact's effect
// (use, then hide) without a collider.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace game {

class FinishTrigger;

class PickupItem : public engine::Component {
public:
    // The contact: the use, then the object hides.
    void Collect();

    void OnTriggerEnter(engine::Collider& other) override;
    void Awake() override;
    void OnDestroy() override;

protected:
    virtual const char* ClassName() const = 0;
    // What touching the pickup does before it hides.
    virtual void OnCollected() = 0;
    // A script operation "<Class>.<method>" taking no argument, while this lives.
    void AddOperation(const std::string& method, std::function<void(PickupItem&)> fn);

    // Shared steps of the uses.
    static FinishTrigger* Record();
    static void PickupLine(const std::string& itemType);
    static void ShowEffect(const std::string& effectName, float duration);

private:
    std::vector<std::string> operations_;
};

}  // namespace game
