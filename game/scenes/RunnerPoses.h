#pragma once
// The runners' procedural poses by animator state name (scene data of the
// character figures): a run cycle, the jump tuck, the slide on the back,
// the hit recoil, the stumble, flying flat with arms spread, the menu idle.
#include <vector>

#include "engine/anim/ProceduralPose.h"

namespace game {

std::vector<engine::PoseClip> RunnerPoses();

}  // namespace game
