/*
 * Runs the character roster: it shows stats and a picture position, sells locked characters and
 * switches the player's model. The id ties everything together, since button object names, the
 * price table, the stat sheet and the profile's unlocked list are matched by it. A button press
 * leads to chooseCharacter or BuyCharacter, and a successful purchase ends in chooseCharacter too.
 * currentCharacter is the confirmed choice, while showCharacter only changes what is displayed.
 * Opening the panel reads the saved choice, and hiding it puts the confirmed model back and then
 * has the clothes loaded again.
 */
#include "game/outfit/CharacterSelectHandle.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/l10n/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/effects/AudioManager.h"
#include "game/online/OnlineManager.h"
#include "game/outfit/BagSwitcher.h"
#include "game/outfit/OutfitOperations.h"
#include "game/profile/PlayerData.h"
#include "game/run/PlayerInfo.h"
#include "game/run/RefHolder.h"
#include "game/tables/CharacterPriceTable.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiShared.h"

namespace game {

namespace {

// RegisterOperations refers to these by index, so the order matters. OnDestroy removes whatever is
// listed here.
constexpr const char* kOperations[] = {
    "CharacterSelectHandle.chooseCharacter",
    "CharacterSelectHandle.showCharacter",
    "CharacterSelectHandle.BuyCharacter",
    "CharacterSelectHandle.UpdateCharactersButton",
};

// Without a profile nothing counts as unlocked, not even the default character.
bool Unlocked(std::string_view id) {
    const PlayerData* profile = PlayerData::Instance();
    if (!profile) return false;
    return std::find(profile->CharacterAvailable.begin(), profile->CharacterAvailable.end(), id) !=
           profile->CharacterAvailable.end();
}

// Button object names serve as character ids, and a stray space around one would break the
// comparison. The cast is needed because isspace is undefined for negative char values. A string
// of blanks gives an empty one.
std::string Trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// The first active text label in the button or below it.
engine::Label* CaptionOf(engine::Button& button) {
    for (engine::Label* label : button.gameObject().GetComponentsInChildren<engine::Label>(false))
        if (label->gameObject().activeInHierarchy()) return label;
    return nullptr;
}

void Voice(const std::string& name) {
    if (AudioManager* audio = AudioManager::Instance()) audio->RandomPlayKillBossOf(name);
}

}  // namespace

// Set in Awake and cleared in OnDestroy, there only by the object it points to.
engine::Ref<CharacterSelectHandle> CharacterSelectHandle::instace_;

// The columns are heart, jump, shield, damage, bullet, speed, critical, dodge, which is not the
// parameter order of SetStatText. Okkado, for example, has heart 10, jump 5 and bullet 80. The
// table is built once, so the returned reference stays valid.
const std::array<CharacterSelectHandle::SheetRow, 6>& CharacterSelectHandle::StatSheet() {
    static const std::array<SheetRow, 6> rows{{
        {"Tovik", {"6", "6", "6", "6", "110", "18", "15", "15"}},
        {"Dovrin", {"7", "6", "6", "7", "120", "25", "25", "15"}},
        {"Gulvane", {"6", "6", "6", "6", "110", "23", "10", "20"}},
        {"Feblo", {"6", "7", "6", "6", "110", "25", "20", "15"}},
        {"Okkado", {"10", "5", "7", "6", "80", "20", "10", "10"}},
        {"Zinnet", {"5", "8", "5", "5", "120", "20", "0", "30"}},
    }};
    return rows;
}

// The picture offset differs per character. An id that isn't in the table gets (0, 0).
engine::Vec2 CharacterSelectHandle::ImagePosition(std::string_view id) {
    struct Row {
        std::string_view id;
        engine::Vec2 at;
    };
    static constexpr Row kRows[] = {
        {"Tovik", {340.3f, 63.2f}},   {"Dovrin", {364.98f, 89.7f}}, {"Gulvane", {352.13f, 46.3f}},
        {"Feblo", {348.1f, 100.f}},   {"Okkado", {357.4f, 41.7f}},  {"Zinnet", {360.f, 75.f}},
    };
    for (const Row& row : kRows)
        if (row.id == id) return row.at;
    return engine::Vec2(0.f);
}

// Only the first character decides: a plus turns the text green, a minus red. The values in
// StatSheet carry no sign, so they pass through unchanged, as does an empty string.
std::string CharacterSelectHandle::Colorize(const std::string& value) {
    if (!value.empty() && value[0] == '+') return "<color=green>" + value + "</color>";
    if (!value.empty() && value[0] == '-') return "<color=red>" + value + "</color>";
    return value;
}

// Prices are copied at construction, so they are there before Awake or OnEnable can ask for them.
CharacterSelectHandle::CharacterSelectHandle() {
    for (const CharacterPrice& row : CharacterPriceTable::Rows()) characterPrices.emplace(row.id, row.price);
}

// An id without a price row gets kUnknownPrice, and UpdateCharactersButton then shows and compares
// that value like any other price.
int CharacterSelectHandle::PriceOf(std::string_view id) const {
    auto it = characterPrices.find(id);
    return it == characterPrices.end() ? kUnknownPrice : it->second;
}

// Merges the single button fields into characterButtons, the list the rest of the class works on.
// Empty fields are skipped.
void CharacterSelectHandle::Awake() {
    instace_ = this;
    for (const engine::Ref<engine::Button>* field :
         {&TovikButton, &DovrinButton, &GulvaneButton, &FebloButton, &Okkado, &ZinnetButton}) {
        if (!*field) continue;
        // Compared by object, so a button that is already in the list isn't added again and won't
        // be set up twice on a refresh.
        const bool listed = std::any_of(characterButtons.begin(), characterButtons.end(),
                                        [&](const auto& b) { return b.get() == field->get(); });
        if (!listed) characterButtons.push_back(*field);
    }
    RegisterOperations();
}

// A saved character that isn't unlocked in the current profile is replaced by Tovik. The
// replacement is held in memory only; the saved value changes when chooseCharacter runs.
void CharacterSelectHandle::ReadCurrentCharacter() {
    currentCharacter = engine::Prefs::GetString(kCurrentCharacterKey, "Tovik");
    if (!Unlocked(currentCharacter)) currentCharacter = "Tovik";
    ExplainText(currentCharacter);
    changeImagePosition(currentCharacter);
}

// The order matters: the buttons are marked by comparing their id with currentCharacter, so that
// has to be read first.
void CharacterSelectHandle::OnEnable() {
    ReadCurrentCharacter();
    UpdateCharactersButton();
}

void CharacterSelectHandle::OnDisable() {
    // Only the panel's own hide closes the roster; a scene teardown does not.
    if (gameObject().activeSelf()) return;
    RefHolder* context = RefHolder::Instance();
    // The player may have been looking at another character through showCharacter, which swaps the
    // model without choosing. This brings back the confirmed one.
    if (context) context->ChangeModel(currentCharacter);
    UpdateCharactersButton();
    // On the run context: the roster's panel is hidden and could not host it.
    if (context) context->StartHostedRoutine(ChangeAndLoadClothes());
}

void CharacterSelectHandle::OnDestroy() {
    // The flag keeps an object that never registered from removing operations that belong to
    // another one.
    if (registered_) {
        for (const char* name : kOperations) engine::Operations::Unregister(name);
        engine::Operations::UnregisterSection("roster");
        registered_ = false;
    }
    // If a newer roster has already taken over the instance, its reference must survive the end of
    // this one.
    if (instace_.get() == this) instace_.Reset();
}

// Uses none of this object's members, so it can finish on the run context after the roster is
// gone. The bag is looked up only after the wait.
engine::Routine CharacterSelectHandle::ChangeAndLoadClothes() {
    // One frame: the replaced model is gone and the new one's binder is the first under the player.
    co_await engine::NextFrame();
    if (BagSwitcher* bag = BagSwitcher::Instance()) bag->LoadEquippedClothes();
}

// Returns null when no button carries the id. BuyCharacter allows for that, since it can also be
// called as an operation with any name.
engine::Button* CharacterSelectHandle::ButtonOf(std::string_view id) const {
    for (const auto& button : characterButtons)
        if (button && Trimmed(button->gameObject().name()) == id) return button.get();
    return nullptr;
}

// Puts each button into one of three states: choose or active for an unlocked character, buy when
// the coins suffice, blocked when they don't. It must run again whenever the choice changes, as
// chooseCharacter does.
void CharacterSelectHandle::UpdateCharactersButton() {
    const PlayerData* profile = PlayerData::Instance();
    engine::Ref<CharacterSelectHandle> self(this);
    for (const auto& ref : characterButtons) {
        engine::Button* button = ref.get();
        if (!button) continue;
        const std::string id = Trimmed(button->gameObject().name());
        engine::Label* label = CaptionOf(*button);
        auto* image = button->gameObject().GetComponent<engine::Image>();
        const int price = PriceOf(id);
        if (Unlocked(id)) {
            button->interactable = true;
            const bool current = id == currentCharacter;
            if (label)
                label->SetText(engine::Localization::GetString("Menu.Labels",
                                                               current ? "character.Active" : "character.choose"));
            if (image) image->color = ui::ToVec4(current ? useColor : normalColor);
            // This runs on every refresh, so without clearing first the listeners would pile up
            // and one press would act several times. It also drops the purchase listener once a
            // character has been bought.
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener([self, id] {
                if (self) self->chooseCharacter(id);
            });
            continue;
        }
        if (label) label->SetText(engine::Format::FormatN0(static_cast<double>(price)));
        if (image) image->color = ui::ToVec4(normalColor);
        // Having exactly the price is enough: with a price of 500, 500 coins allow the purchase
        // and 499 block it. Without a profile there are no coins to compare, so the button is
        // blocked.
        if (!profile || profile->coin < price) {
            button->interactable = false;
            continue;
        }
        button->interactable = true;
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([self, id] {
            if (self) self->BuyCharacter(id);
        });
    }
}

// Sends the order to the server and changes the profile only on a successful reply. The button is
// off meanwhile so a second press can't order the same character twice.
void CharacterSelectHandle::BuyCharacter(const std::string& id) {
    engine::Log::Warning("Buying the character " + id);
    engine::Ref<engine::Button> button(ButtonOf(id));
    if (button) button->interactable = false;
    OnlineManager* online = OnlineManager::Instance();
    if (!online) {
        // No order went out, so the button has to be released here; no reply will come to do it.
        if (button) button->interactable = true;
        return;
    }
    engine::Ref<CharacterSelectHandle> self(this);
    // The reply can arrive after the roster has closed or been destroyed. The callback therefore
    // owns a copy of the id and tests its Refs before using them.
    online->BuyCharacterOnServer(id, [self, button, id](bool success, const std::string& message, int remainingCoin) {
        if (!success) {
            engine::Log::Warning("Character purchase failed: " + message);
            if (button) button->interactable = true;
            return;
        }
        if (AudioManager* audio = AudioManager::Instance()) {
            audio->PlayMagnet();
            audio->PlaySFXByName("coins");
        }
        // The character must be in the unlocked list before chooseCharacter is called below,
        // because that refuses locked ones. The coins are set to the server's remainder rather
        // than reduced by the local price.
        if (PlayerData* profile = PlayerData::Instance()) {
            profile->coin = remainingCoin;
            profile->CharacterAvailable.push_back(id);
        }
        if (self) self->chooseCharacter(id);
        if (UIManager* shell = UIManager::Instance()) shell->updateAllCoin();
    });
}

// Makes an unlocked character the confirmed choice: texts, voice, model, buttons, saved setting
// and run state. The clothes are not touched here; they are loaded when the panel is hidden.
void CharacterSelectHandle::chooseCharacter(const std::string& name) {
    if (!Unlocked(name)) {
        engine::Log::Info("The character " + name + " is not unlocked yet");
        return;
    }
    ExplainText(name);
    // Has to be set before UpdateCharactersButton below, or the previous character would still be
    // marked as active.
    currentCharacter = name;
    Voice(name);
    if (RefHolder* context = RefHolder::Instance()) context->ChangeModel(name);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayMagnet();
    UpdateCharactersButton();
    // Written under the key that ReadCurrentCharacter reads, so the choice is found again when the
    // roster is next opened.
    engine::Prefs::SetString(kCurrentCharacterKey, name);
    engine::Prefs::Save();
    if (PlayerInfo* info = PlayerInfo::Instance()) info->currentCharacter = name;
}

// A look without commitment: it works for locked characters too and leaves currentCharacter and
// the saved setting alone, so OnDisable can undo the model change.
void CharacterSelectHandle::showCharacter(const std::string& name) {
    changeImagePosition(name);
    ExplainText(name);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySlidePage();
    Voice(name);
    if (RefHolder* context = RefHolder::Instance()) context->ChangeModel(name);
}

// A name that isn't on the sheet leaves the labels as they were.
void CharacterSelectHandle::ExplainText(const std::string& name) {
    for (const SheetRow& row : StatSheet())
        if (row.id == name) {
            const auto& v = row.values;
            // The indexes jump because SetStatText wants bullet second and jump fourth, while the
            // sheet keeps them in columns 4 and 1. All parameters are strings, so the compiler
            // would not notice a swap.
            SetStatText(v[0], v[4], v[2], v[1], v[3], v[5], v[6], v[7]);
            return;
        }
}

void CharacterSelectHandle::SetStatText(const std::string& heartText, const std::string& bulletText,
                                        const std::string& shieldText, const std::string& jumpText,
                                        const std::string& damageText, const std::string& speedText,
                                        const std::string& criticalText, const std::string& dodgeText) {
    ui::SetText(heart, Colorize(heartText));
    ui::SetText(bullet, Colorize(bulletText));
    ui::SetText(shield, Colorize(shieldText));
    ui::SetText(jump, Colorize(jumpText));
    ui::SetText(damage, Colorize(damageText));
    ui::SetText(speed, Colorize(speedText));
    ui::SetText(critical, Colorize(criticalText));
    ui::SetText(dodge, Colorize(dodgeText));
}

void CharacterSelectHandle::changeImagePosition(const std::string& name) {
    if (imageFromCamera) imageFromCamera->anchoredPosition = ImagePosition(name);
}

void CharacterSelectHandle::RegisterOperations() {
    using outfit::Json;
    using outfit::RegisterOperation;
    registered_ = true;
    engine::Ref<CharacterSelectHandle> self(this);
    // Wraps a method that takes a name as an operation handler. The method pointer is captured by
    // value because the handler outlives this function. Without a readable name the method isn't
    // called and the handler returns false.
    auto byName = [](void (CharacterSelectHandle::*op)(const std::string&)) {
        return [op](CharacterSelectHandle& r, const Json& a, std::string* e) {
            auto name = engine::ArgString(a, 0, e);
            if (name) (r.*op)(*name);
            return name.has_value();
        };
    };
    RegisterOperation<CharacterSelectHandle>(kOperations[0], self, 1, byName(&CharacterSelectHandle::chooseCharacter));
    RegisterOperation<CharacterSelectHandle>(kOperations[1], self, 1, byName(&CharacterSelectHandle::showCharacter));
    RegisterOperation<CharacterSelectHandle>(kOperations[2], self, 1, byName(&CharacterSelectHandle::BuyCharacter));
    RegisterOperation<CharacterSelectHandle>(kOperations[3], self, 0, [](CharacterSelectHandle& r, const Json&, std::string*) {
        r.UpdateCharactersButton();
        return true;
    });
    engine::Operations::RegisterSection("roster", [self]() -> Json {
        if (!self) return Json::object();
        const PlayerData* profile = PlayerData::Instance();
        Json prices = Json::object();
        for (const auto& [id, price] : self->characterPrices) prices[id] = price;
        Json buttons = Json::object();
        // Keyed by the object name as it stands, without trimming, so a name with stray spaces
        // appears that way here although the class treats it as the trimmed id. A button without
        // an active label reports an empty text.
        for (const auto& button : self->characterButtons) {
            if (!button) continue;
            engine::Label* label = CaptionOf(*button);
            buttons[button->gameObject().name()] = {{"text", label ? label->text() : ""},
                                                    {"interactable", button->interactable}};
        }
        // Without a profile the owned list is an empty array, so the field has the same type in
        // both cases.
        return {{"owned", profile ? Json(profile->CharacterAvailable) : Json::array()},
                {"currentCharacter", self->currentCharacter},
                {"prices", prices},
                {"buttons", buttons}};
    });
}

}  // namespace game
