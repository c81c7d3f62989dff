/*
 * Shows an icon and a seconds label per named effect and hides them when its countdown routine
 * ends. Awake hides the entries and makes a handle slot for each name; ActivateEffect finds the
 * entry, stops the routine held in that slot and starts a new one. The first live instance also
 * registers a script operation and a state section, and that same instance removes them.
 */
#include "game/pickups/EffectUI.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/ui/Label.h"

namespace game {

engine::Ref<EffectUI> EffectUI::instance_;

void EffectUI::Awake() {
    if (!instance_) {
        instance_ = this;
        registered_ = true;
        engine::Ref<EffectUI> self(this);
        engine::Operations::Register("EffectUI.ActivateEffect", [self](const engine::Operations::Json& args,
                                                                      std::string* error) {
            if (!engine::ArgCount(args, 2, error)) return false;
            const auto name = engine::ArgString(args, 0, error);
            // Seconds are read only once the name is valid, so a single check covers both
            // arguments.
            const auto seconds = name ? engine::ArgFloat(args, 1, error) : std::nullopt;
            if (!seconds) return false;
            if (!self) {
                if (error) *error = "EffectUI is gone";
                return false;
            }
            self->ActivateEffect(*name, *seconds);
            return true;
        });
        engine::Operations::RegisterSection("effectUI", [self]() -> engine::Operations::Json {
            engine::Operations::Json shown = engine::Operations::Json::object();
            if (!self) return shown;
            // Of several visible entries with the same name, the first one is reported.
            for (const NamedEffectUI& e : self->effects)
                if (e.timerText && e.timerText->gameObject().activeSelf() && !shown.contains(e.name))
                    shown[e.name] = e.timerText->text();
            return shown;
        });
    }
    for (const NamedEffectUI& e : effects) {
        ShowEntry(e, false);
        activeEffects.try_emplace(e.name);  // made now, so that a pickup in play adds none
    }
}

void EffectUI::OnDestroy() {
    if (instance_.get() == this) instance_.Reset();
    // Only the instance that registered the operation and the section may remove them; a second
    // copy going away must leave them in place.
    if (!registered_) return;
    registered_ = false;
    engine::Operations::Unregister("EffectUI.ActivateEffect");
    engine::Operations::UnregisterSection("effectUI");
}

void EffectUI::ShowEntry(const NamedEffectUI& entry, bool show) {
    if (entry.iconImage) entry.iconImage->SetActive(show);
    if (entry.timerText) entry.timerText->gameObject().SetActive(show);
}

void EffectUI::ActivateEffect(const std::string& effectName, float duration) {
    size_t index = effects.size();
    for (size_t i = 0; i < effects.size(); ++i)
        if (effects[i].name == effectName) {
            index = i;
            break;
        }
    if (index == effects.size()) {
        engine::Log::Warning("[EffectUI] No effect found with name '" + effectName + "'");
        return;
    }
    ShowEntry(effects[index], true);
    // An entry stays once made: an effect shown again reuses it.
    auto running = activeEffects.find(effectName);
    // The old countdown is stopped first, since it would otherwise go on writing to the same label
    // and hide the entry before the new time is up.
    if (running != activeEffects.end())
        engine::StopRoutine(running->second);
    else
        running = activeEffects.emplace(effectName, engine::RoutineHandle{}).first;
    running->second = engine::StartRoutine(*this, Countdown(engine::Ref<EffectUI>(this), index, duration));
}

engine::Routine EffectUI::Countdown(engine::Ref<EffectUI> self, size_t entry, float duration) {
    float t = duration;
    // The label is rounded up and the wait is a whole second: 2.5 shows 3s, 2s and 1s, and hides
    // after three seconds. A duration of zero or less skips the loop and hides the entry without a
    // wait.
    while (t > 0.f) {
        if (engine::Label* text = self->effects[entry].timerText.get())
            text->SetText(std::to_string(static_cast<long long>(std::ceil(t))) + "s");
        co_await engine::Seconds{1.f};
        // The component may be destroyed during the wait, so self is checked before it is used
        // again.
        if (!self) co_return;
        t -= 1.f;
    }
    ShowEntry(self->effects[entry], false);
    if (engine::Label* text = self->effects[entry].timerText.get()) text->SetText("");
}

}  // namespace game
