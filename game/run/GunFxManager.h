#pragma once
// Picks the sound of a shot by the gun the hero wears and plays it at every
// shot. The bag calls SelectSound when it puts a gun on (its item id) or takes
// it off (0); RefHolder.passiveShoot calls playShootFx. Back to the plain shot
// sound whenever the component is enabled, so at every scene start too.
// One scene component, held by RefHolder.gunFxManager and by the bag.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace game {

class GunFxManager : public engine::Component {
public:
    static constexpr int kStarterGun = 601;
    static constexpr int kFireGun = 602;
    static constexpr int kLaserGun = 603;
    static constexpr int kMagicGun = 604;

    // Scene data.
    engine::AudioClipPtr fireFx;
    engine::AudioClipPtr magicFx;
    engine::AudioClipPtr starterFx;
    engine::AudioClipPtr lasorFx;
    engine::AudioClipPtr normalFx;

    // Any id that is no gun selects normalFx.
    void SelectSound(int itemid);
    void playShootFx();

    const engine::AudioClipPtr& selectedClip() const { return selected_; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::AudioClipPtr selected_;
    bool registered_ = false;
};

}  // namespace game
