/*
 * Refills the ammunition through one method, useAmmo, which both a touch and the registered
 * operation reach.
 */
#include "game/pickups/BulletItem.h"

#include "game/effects/AudioManager.h"
#include "game/run/PlayerInfo.h"
#include "game/ui/UIManager.h"

namespace game {

void BulletItem::Awake() {
    PickupItem::Awake();
    AddOperation("useAmmo", [](PickupItem& item) { static_cast<BulletItem&>(item).useAmmo(); });
}

void BulletItem::OnCollected() {
    // Taken off before the refill so that the cap applies to the final sum: with a maximum of 200,
    // 180 bullets go to 130, then 230, then 200.
    if (PlayerInfo* info = PlayerInfo::Instance()) info->bullets -= kPickupShortfall;
    useAmmo();
}

void BulletItem::useAmmo() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayReload();
    PickupLine("Bullet");
    PlayerInfo* info = PlayerInfo::Instance();
    if (!info) return;
    info->bullets += kRefill;
    if (info->bullets >= info->maxBullets) info->bullets = info->maxBullets;
    if (UIManager* ui = UIManager::Instance()) ui->updateBullets(info->bullets, info->maxBullets);
}

}  // namespace game
