/*
 * Adds the object to the current World's PhysicsWorld on Awake and removes it on OnDestroy;
 * listed_ skips the removal when no World took it.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void Rigidbody::Awake() {
    if (World* w = World::currentOrNull()) {
        w->GetSystem<PhysicsWorld>().AddBody(gameObject());
        listed_ = true;
    }
}

void Rigidbody::OnDestroy() {
    if (!listed_) return;
    listed_ = false;
    if (World* w = World::currentOrNull())
        if (auto* p = w->FindSystem<PhysicsWorld>()) p->RemoveBody(gameObject());
}

}  // namespace engine
