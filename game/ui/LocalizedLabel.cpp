#include "game/ui/LocalizedLabel.h"

#include "engine/core/World.h"
#include "engine/l10n/Localization.h"
#include "engine/ui/Label.h"

namespace game {

void LocalizedLabel::Refresh() {
    if (!engine::Localization::IsInitialized() || key.empty()) return;
    auto* label = GetComponent<engine::Label>();
    if (!label) return;
    // Copied into the label's own text where it is found; a missing key goes
    // the usual way (the key as the text, reported once).
    if (const std::string* text = engine::Localization::FindString(table, key))
        label->AssignText(*text);
    else
        label->SetText(engine::Localization::GetString(table, key));
}

void LocalizedLabel::RefreshAll() {
    for (LocalizedLabel* label : engine::FindObjectsOfType<LocalizedLabel>(false)) label->Refresh();
}

void LocalizedLabel::OnEnable() {
    // Shown labels follow a language change; hidden ones catch up when shown.
    localeToken_ = engine::Localization::OnSelectedLocaleChanged().Add([this](const std::string&) { Refresh(); });
    Refresh();
}

LocalizedLabel* LocalizeLabel(engine::Label& label, const std::string& key) {
    constexpr size_t kTextRoom = 96;
    label.ReserveText(kTextRoom);
    auto* localized = label.gameObject().AddComponent<LocalizedLabel>();
    localized->key = key;
    return localized;
}

void LocalizedLabel::OnDisable() {
    engine::Localization::OnSelectedLocaleChanged().Remove(localeToken_);
    localeToken_ = 0;
}

}  // namespace game
