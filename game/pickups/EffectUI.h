#pragma once
// The HUD strip of timed power-ups: each effect has an icon and a seconds
// counter that appear when the effect starts, count down once a second and
// disappear when it ends. The uses of the pickups and the biome warp name the
// effect and give its duration; starting a name that is counting restarts it.
// The component sits on an object that stays active in every game state, so
// a pause or the game-over panel hiding the HUD does not end a countdown; the
// countdowns run on scaled time, so a pause freezes them.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

namespace game {

// One effect of the strip (scene data). `name` is compared case-sensitively.
struct NamedEffectUI {
    std::string name;
    engine::Ref<engine::GameObject> iconImage;  // may be unset: then not shown or hidden
    engine::Ref<engine::Label> timerText;        // must be set
};

class EffectUI : public engine::Component {
public:
    // Taken only while no live instance holds it; a second live copy runs without it.
    static EffectUI* Instance() { return instance_.get(); }

    std::vector<NamedEffectUI> effects;                   // scene order; the first of a name wins
    std::map<std::string, engine::RoutineHandle> activeEffects;  // name -> countdown started last

    // Shows the named effect and (re)starts its countdown of ceil(duration)
    // seconds. An unknown name changes nothing and logs a warning.
    void ActivateEffect(const std::string& effectName, float duration);

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Routine Countdown(engine::Ref<EffectUI> self, size_t entry, float duration);
    static void ShowEntry(const NamedEffectUI& entry, bool show);

    static engine::Ref<EffectUI> instance_;
    bool registered_ = false;
};

}  // namespace game
