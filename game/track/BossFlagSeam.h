#pragma once
// Stand-in for BossManager.canSpawnBoss (false while a boss is announced or
// alive) until the boss scheduler exists. The biome-change loop and the
// day-night lighting read the flag through here; tests set `standIn`.
// Delete this file once BossManager lands and read its flag instead.
#include "game/run/NotBuiltYet.h"

namespace game {

struct BossFlagSeam {
    static inline bool standIn = true;
    static bool CanSpawnBoss() { return NotBuiltYet::Read("BossManager.canSpawnBoss", standIn); }
};

}  // namespace game
