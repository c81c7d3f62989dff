/*
 * The first component to wake holds the slot; a later one finds its own text but leaves the slot
 * alone.
 */
#include "game/profile/CoinTextChanger.h"

#include "engine/ui/Label.h"

namespace game {

engine::Ref<CoinTextChanger> CoinTextChanger::instance_;

void CoinTextChanger::Awake() {
    if (!instance_) instance_ = this;
    coinText = GetComponent<engine::Label>();
}

void CoinTextChanger::OnDestroy() {
    if (instance_.get() == this) instance_.Reset();
}

}  // namespace game
