#pragma once
// BossManager.isObstaclesOn (false while the slime boss holds the track) until
// the boss scheduler exists: the ground pool's per-frame recycle and the
// running pool's loop read it through here; tests set `standIn`.
// Delete this file once BossManager lands and read its flag instead.
#include "game/run/NotBuiltYet.h"

namespace game {

struct ObstaclesOnSeam {
    static inline bool standIn = true;
    static bool IsObstaclesOn() { return NotBuiltYet::Read("BossManager.isObstaclesOn", standIn); }
};

}  // namespace game
