// UIManager: the language switch and the HUD edit mode.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/l10n/Localization.h"
#include "engine/ui/Button.h"
#include "game/ui/UIDragHandler.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiShared.h"

namespace game {

// Returns without waiting for the switch, which may have to wait for the localization to
// initialise.
void UIManager::SetLocale(const std::string& languageCode) {
    engine::StartRoutine(*this, SetLocaleRoutine(languageCode));
}

// The code is taken by value: the caller's string may be gone when the wait below ends.
engine::Routine UIManager::SetLocaleRoutine(std::string languageCode) {
    if (!engine::Localization::IsInitialized()) {
        engine::Localization::Initialize();
        co_await engine::Until{[] { return engine::Localization::IsInitialized(); }};
    }
    for (const std::string& code : engine::Localization::AvailableLocales()) {
        // The match is exact, so "en" does not select "en-US". Without a match the current locale
        // stays.
        if (code != languageCode) continue;
        engine::Localization::SetSelectedLocale(code);
        co_return;
    }
    engine::Log::Warning("⚠️ Locale not found: " + languageCode);
}

// The player's choice: unlike SetLocale, it also clicks and stores the code in the preferences.
void UIManager::SetLanguage(const std::string& languageCode) {
    ui::Click(3);
    engine::Prefs::SetString(kLanguagePrefKey, languageCode);
    engine::Prefs::Save();
    SetLocale(languageCode);
}

void UIManager::OnUISetting() {
    // Flipped first, because ToggleEditMode reads the new value.
    isEditMode = !isEditMode;
    ui::Show(playingPanel, isEditMode);
    for (const auto& handler : dragHandlers) ToggleEditMode(handler.get());
    for (const auto& thing : thingsToHide) ui::Show(thing, !isEditMode);
}

// A control is either draggable or pressable: the handler is enabled exactly when its button is
// not interactable. Empty slots in the list are skipped.
void UIManager::ToggleEditMode(UIDragHandler* handler) {
    if (!handler) return;
    handler->SetEnabled(isEditMode);
    if (auto* button = handler->GetComponent<engine::Button>()) button->interactable = !isEditMode;
}

void UIManager::closeEditMode() {
    // Play leaves the edit mode as if it had been switched off: a run never
    // starts with locked HUD buttons, hidden controls or a fire button that
    // ignores presses.
    const bool wasOn = isEditMode;
    isEditMode = false;
    for (const auto& handler : dragHandlers) ToggleEditMode(handler.get());
    // When the mode was already off, the visibility of thingsToHide and the settings root is left
    // alone.
    if (!wasOn) return;
    for (const auto& thing : thingsToHide) ui::Show(thing, true);
    ui::Show(UISettingRoot, false);
}

void UIManager::ResetAllButtons() {
    for (const auto& handler : dragHandlers)
        if (handler) handler->ResetToDefault();
}

}  // namespace game
