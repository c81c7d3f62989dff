#pragma once
// The skill buttons' references and the wings and bullet items reached through
// them (SkillManager.shootButton, shieldButton, wingItem, bulletItem) until the
// skill buttons exist. The tutorials need a button to close on, so the scene
// lends the HUD's fire and shield buttons here; the warp plane's boss fades
// and the tutorial's ammunition are skipped. Replace each call with the
// SkillManager field once it lands, then delete this file.
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "game/run/NotBuiltYet.h"

namespace game {

struct SkillButtonsSeam {
    static inline engine::Ref<engine::Button> shootButtonStandIn;
    static inline engine::Ref<engine::Button> shieldButtonStandIn;

    static engine::Button* shootButton() {
        NotBuiltYet::Skip("SkillManager.shootButton");
        return shootButtonStandIn.get();
    }
    static engine::Button* shieldButton() {
        NotBuiltYet::Skip("SkillManager.shieldButton");
        return shieldButtonStandIn.get();
    }
    // The red boss fade of the warp plane, in and out.
    static void ShowBossEffect() { NotBuiltYet::Skip("SkillManager.wingItem.ShowBossEffect"); }
    static void HideEffect() { NotBuiltYet::Skip("SkillManager.wingItem.HideEffect"); }
    // 100 bullets, capped at the maximum.
    static void useAmmo() { NotBuiltYet::Skip("SkillManager.bulletItem.useAmmo"); }
};

}  // namespace game
