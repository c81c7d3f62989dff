/*
 * Holds one selected clip and hands it to the audio manager for each shot. SelectSound replaces
 * the selection, OnEnable and Start put it back to normalFx, and playShootFx only reads it. Awake
 * publishes both actions as operations, plus a "shooting" section that gathers bullet counts,
 * bullet colour and the selected clip for inspection.
 */
#include "game/run/GunFxManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "game/effects/AudioManager.h"
#include "game/run/Bullet.h"
#include "game/run/PlayerInfo.h"
#include "game/run/RefHolder.h"

namespace game {

void GunFxManager::Awake() {
    using engine::Operations;
    registered_ = true;
    engine::Ref<GunFxManager> self(this);
    Operations::Register("GunFxManager.SelectSound", [self](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 1, err)) return false;
        // The argument is checked before the component, so a bad id is reported as such even when
        // the selector is gone.
        auto id = engine::ArgInt(args, 0, err);
        if (!id) return false;
        if (!self) {
            if (err) *err = "GunFxManager.SelectSound: no gun sound selector";
            return false;
        }
        self->SelectSound(*id);
        return true;
    });
    Operations::Register("GunFxManager.playShootFx", [self](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 0, err)) return false;
        if (!self) {
            if (err) *err = "GunFxManager.playShootFx: no gun sound selector";
            return false;
        }
        self->playShootFx();
        return true;
    });
    Operations::RegisterSection("shooting", [self]() -> Operations::Json {
        if (!self) return Operations::Json::object();
        Operations::Json out = Operations::Json::object();
        // Counted by a search for Bullet objects at each read of the section; no running total is
        // kept.
        out["bulletsInFlight"] = engine::FindObjectsOfType<Bullet>().size();
        // The ammunition and colour entries are left out when their owner does not exist, so
        // readers must expect missing keys.
        if (const PlayerInfo* info = PlayerInfo::Instance()) {
            out["bullets"] = info->bullets;
            out["maxBullets"] = info->maxBullets;
        }
        if (const RefHolder* context = RefHolder::Instance()) {
            const engine::Color& c = context->bulletColor;
            out["bulletColor"] = {c.r, c.g, c.b, c.a};
        }
        out["selectedClip"] = self->selected_ ? self->selected_->name : std::string();
        return out;
    });
}

void GunFxManager::OnEnable() { selected_ = normalFx; }

// Repeats the reset of OnEnable, so a sound selected before Start runs is lost; SelectSound has to
// come later to last.
void GunFxManager::Start() { selected_ = normalFx; }

void GunFxManager::OnDestroy() {
    if (!registered_) return;
    registered_ = false;
    engine::Operations::Unregister("GunFxManager.SelectSound");
    engine::Operations::Unregister("GunFxManager.playShootFx");
    engine::Operations::UnregisterSection("shooting");
}

void GunFxManager::SelectSound(int itemid) {
    engine::Log::Info("Gun sound for item " + std::to_string(itemid));
    // For example 602 selects fireFx, while 0 or 605 falls to the default.
    switch (itemid) {
        case kStarterGun: selected_ = starterFx; break;
        case kFireGun: selected_ = fireFx; break;
        case kLaserGun: selected_ = lasorFx; break;
        case kMagicGun: selected_ = magicFx; break;
        default: selected_ = normalFx; break;
    }
    // A clip left unset in the scene makes the selection null, which is logged as "none".
    engine::Log::Info("Gun sound: " + (selected_ ? selected_->name : std::string("none")));
}

void GunFxManager::playShootFx() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFX(selected_);
}

}  // namespace game
