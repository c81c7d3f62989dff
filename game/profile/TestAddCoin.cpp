/*
 * Activates the assigned test object, or does nothing when none is assigned.
 */
#include "game/profile/TestAddCoin.h"

#include "engine/core/GameObject.h"

namespace game {

void TestAddCoin::VisibleImage() {
    if (testobj) testobj->SetActive(true);
}

}  // namespace game
