#pragma once
// An engine service that takes part in the frame loop (physics, input,
// audio, the service-continuation queue, rendering). One instance per World,
// created on first use by World::GetSystem<T>(), called in creation order.
namespace engine {

class World;

class System {
public:
    virtual ~System() = default;
    virtual void PreFrame() {}     // (1) device events -> input callbacks
    virtual void PhysicsStep() {}  // (2) after each FixedUpdate pass
    virtual void Services() {}     // (4) queued service continuations
    virtual void EndFrame() {}     // (7) after destroys and scene loads
    virtual void Draw() {}         // (8) desktop drawing
    // Before every object of a scene change is destroyed.
    virtual void OnSceneCleared() {}
};

}  // namespace engine
