#pragma once
// Small helpers the interface's components share: showing an optional panel,
// writing an optional label only when its text changes, the click sounds.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/ui/Label.h"
#include "game/effects/AudioManager.h"

namespace game::ui {

inline void Show(const engine::Ref<engine::GameObject>& panel, bool shown) {
    if (panel && panel->activeSelf() != shown) panel->SetActive(shown);
}

// Label::SetText already ignores an unchanged text; a missing label is scene
// data the build check reports, so it is skipped here.
inline void SetText(const engine::Ref<engine::Label>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}

// A colour as the UI's graphics hold it.
inline engine::Vec4 ToVec4(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

// Click sound 1, 2 or 3 of the sound hub.
inline void Click(int which) {
    AudioManager* audio = AudioManager::Instance();
    if (!audio) return;
    if (which == 1) audio->PlayClick1();
    else if (which == 2) audio->PlayClick2();
    else audio->PlayClick3();
}

}  // namespace game::ui
