#pragma once
// Completes Localization's initialisation at frame step 1 of the frame after
// the one it started in.
#include "engine/core/System.h"

namespace engine {

class World;

class LocalizationSystem : public System {
public:
    explicit LocalizationSystem(World& world) : world_(world) {}
    void PreFrame() override;

private:
    World& world_;
};

}  // namespace engine
