/*
 * Each builder creates its object through the shared GameSceneBuilder, gives it a rectangle with
 * Place or Stretch, adds the graphic and control, and returns the result for the scene step to
 * wire further. Larger pieces are composed from smaller ones: Window from Panel, Text and Close,
 * Input from Text and Value. Press handlers hold no raw pointer to a manager; they check a Ref or
 * look up the current instance when pressed, and do nothing if it is gone.
 */
#pragma once
// The builders the game canvas is made with: placing an element by anchor,
// offset and size, and the panels, texts, buttons, windows, sliders, toggles
// and inputs of the interface, in its flat colours. Shared by the scene steps
// that build parts of the one canvas (the shell, the bag, the roster).
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/run/GameManager.h"
#include "game/run/RefHolder.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/ui/LocalizedLabel.h"
#include "game/ui/UIManager.h"

namespace game::uikit {

using engine::GameObject;
using engine::Vec2;
using engine::Vec4;
using Anchor = engine::TextAnchor;

// On a canvas of this size the default 1500 by 860 window leaves 210 units free at each side and
// 110 above and below.
constexpr Vec2 kReference{1920.f, 1080.f};

// Flat colours of the interface.
namespace colour {
// Components are red, green, blue and alpha. Alpha sets how much of the scene shows through:
// kCover hides it, kShade leaves 45 percent, kClear draws nothing visible.
constexpr Vec4 kCover{0.f, 0.f, 0.f, 1.f};
constexpr Vec4 kShade{0.f, 0.f, 0.f, 0.55f};
constexpr Vec4 kClear{0.f, 0.f, 0.f, 0.f};
constexpr Vec4 kLogin{0.10f, 0.16f, 0.32f, 1.f};
constexpr Vec4 kMenuBar{0.08f, 0.10f, 0.18f, 1.f};
constexpr Vec4 kWindow{0.13f, 0.15f, 0.24f, 1.f};
constexpr Vec4 kGameOver{0.28f, 0.07f, 0.09f, 0.94f};
constexpr Vec4 kWinning{0.10f, 0.30f, 0.16f, 0.94f};
constexpr Vec4 kPause{0.10f, 0.12f, 0.22f, 0.92f};
constexpr Vec4 kPrimary{0.98f, 0.62f, 0.10f, 1.f};
constexpr Vec4 kButton{0.24f, 0.42f, 0.78f, 1.f};
// Also the background of Input fields, which is why their typed text uses kDarkText instead of
// kText.
constexpr Vec4 kGoogle{0.92f, 0.93f, 0.95f, 1.f};
constexpr Vec4 kDanger{0.78f, 0.22f, 0.22f, 1.f};
constexpr Vec4 kGreen{0.20f, 0.62f, 0.32f, 1.f};
constexpr Vec4 kCredit{0.35f, 0.80f, 0.95f, 1.f};
constexpr Vec4 kGold{1.f, 0.82f, 0.20f, 1.f};
constexpr Vec4 kText{1.f, 1.f, 1.f, 1.f};
constexpr Vec4 kDarkText{0.10f, 0.10f, 0.14f, 1.f};
constexpr Vec4 kTextOutline{0.12f, 0.08f, 0.02f, 0.85f};
constexpr Vec4 kTrack{0.20f, 0.22f, 0.30f, 1.f};
constexpr Vec4 kRed{0.85f, 0.05f, 0.05f, 0.35f};
constexpr Vec4 kBossBar{0.85f, 0.15f, 0.20f, 1.f};
constexpr Vec4 kHealth{0.25f, 0.85f, 0.35f, 1.f};
constexpr Vec4 kSkill{0.30f, 0.30f, 0.40f, 0.85f};
}  // namespace colour

// Where an element sits: an anchor point of its parent (0..1 on each axis),
// which is also its pivot, an offset from it and a size, in canvas units.
struct Spot {
    Vec2 anchor;
    // Positive y is up, so an element anchored at the top needs a negative y to move into its
    // parent: anchor (1, 1) with (-16, -16) sits 16 units inside the top-right corner.
    Vec2 pos;
    Vec2 size;
};

// Reuses a rectangle the object already has, so it can also reposition an existing element.
inline engine::RectTransform* Place(GameObject* go, const Spot& s) {
    auto* rt = go->GetComponent<engine::RectTransform>();
    if (!rt) rt = go->AddComponent<engine::RectTransform>();
    // With both anchors on one point the rectangle does not stretch with its parent, so sizeDelta
    // is the element's actual size.
    rt->anchorMin = s.anchor;
    rt->anchorMax = s.anchor;
    rt->pivot = s.anchor;
    rt->anchoredPosition = s.pos;
    rt->sizeDelta = s.size;
    return rt;
}

inline engine::RectTransform* Stretch(GameObject* go) {
    auto* rt = go->GetComponent<engine::RectTransform>();
    if (!rt) rt = go->AddComponent<engine::RectTransform>();
    rt->Stretch();
    return rt;
}

// The builders of one canvas; every element is created under a parent.
class Kit {
public:
    // The builder is kept by reference and must outlive the Kit. Handlers made by Call copy the
    // shell Ref, so they may outlive both.
    Kit(GameSceneBuilder& b, engine::Ref<UIManager> shell) : b_(b), shell_(std::move(shell)) {}

    GameObject* Fill(GameObject* parent, const std::string& name, Vec4 color, bool active = true) {
        GameObject* go = b_.Create(name, parent);
        Stretch(go);
        auto* image = go->AddComponent<engine::Image>();
        image->color = color;
        go->SetActive(active);
        return go;
    }

    GameObject* Panel(GameObject* parent, const std::string& name, const Spot& s, Vec4 color, bool active = true) {
        GameObject* go = b_.Create(name, parent);
        Place(go, s);
        go->AddComponent<engine::Image>()->color = color;
        go->SetActive(active);
        return go;
    }

    // A plain object: no rectangle, no graphic.
    GameObject* Object(GameObject* parent, const std::string& name) { return b_.Create(name, parent); }

    // An empty group that fills its parent (no graphic: it takes no presses).
    GameObject* Group(GameObject* parent, const std::string& name, bool active = true) {
        GameObject* go = b_.Create(name, parent);
        Stretch(go);
        go->SetActive(active);
        return go;
    }

    // A text; with a key it is the string table's text in the selected language.
    engine::Label* Text(GameObject* parent, const std::string& name, const Spot& s, const std::string& key,
                        float fontSize = 40.f, Anchor align = Anchor::MiddleCenter, Vec4 color = colour::kText) {
        GameObject* go = b_.Create(name, parent);
        Place(go, s);
        auto* label = go->AddComponent<engine::Label>();
        label->fontSize = fontSize;
        label->alignment = align;
        label->color = color;
        // Text must not catch presses, or it would block the button or toggle it lies on.
        label->raycastTarget = false;
        // An empty key leaves the label unbound from the string table; its text is then the
        // caller's to set.
        if (!key.empty()) LocalizeLabel(*label, key);
        return label;
    }

    // For text set by code, such as numbers: the empty key passed on keeps it out of localisation.
    engine::Label* Value(GameObject* parent, const std::string& name, const Spot& s, const std::string& initial,
                         float fontSize = 40.f, Anchor align = Anchor::MiddleLeft, Vec4 color = colour::kText) {
        engine::Label* label = Text(parent, name, s, "", fontSize, align, color);
        label->SetText(initial);
        return label;
    }

    engine::Button* Button(GameObject* parent, const std::string& name, const Spot& s, const std::string& key,
                           Vec4 color, std::function<void()> onClick, float fontSize = 40.f,
                           Vec4 textColor = colour::kText) {
        GameObject* go = b_.Create(name, parent);
        Place(go, s);
        auto* image = go->AddComponent<engine::Image>();
        image->color = color;
        auto* button = go->AddComponent<engine::Button>();
        button->targetGraphic = image;
        // An empty handler is skipped because calling an empty std::function throws.
        if (onClick) button->onClick.AddListener(std::move(onClick));
        GameObject* textObject = b_.Create("Text", go);
        Stretch(textObject);
        auto* label = textObject->AddComponent<engine::Label>();
        label->fontSize = fontSize;
        label->alignment = Anchor::MiddleCenter;
        label->color = textColor;
        label->raycastTarget = false;
        if (!key.empty()) LocalizeLabel(*label, key);
        return button;
    }

    // A close button in the top-right corner of a window.
    engine::Button* Close(GameObject* window, std::function<void()> onClick) {
        engine::Button* button =
            Button(window, "CloseButton", {{1.f, 1.f}, {-16.f, -16.f}, {80.f, 80.f}}, "", colour::kDanger, onClick);
        // The label is set directly because Close passes no key. Window is still inactive when it
        // adds this button, hence the true given to the search.
        button->GetComponentInChildren<engine::Label>(true)->SetText("X");
        return button;
    }

    // A titled window over the menu, closed by its own button.
    GameObject* Window(GameObject* parent, const std::string& name, const std::string& titleKey,
                       std::function<void()> close, Vec2 size = {1500.f, 860.f}) {
        // Windows start hidden; whoever opens one must activate it.
        GameObject* window = Panel(parent, name, {{0.5f, 0.5f}, {0.f, 0.f}, size}, colour::kWindow, false);
        // The 240 units taken off the width keep the centred title clear of the close button: 120
        // remain on each side, and the button reaches 96 in from the right.
        Text(window, "Title", {{0.5f, 1.f}, {0.f, -24.f}, {size.x - 240.f, 90.f}}, titleKey, 56.f);
        if (close) Close(window, std::move(close));
        return window;
    }

    // Only the track image is set up here; range, value and listeners are left to the caller.
    engine::Slider* Slider(GameObject* parent, const std::string& name, const Spot& s) {
        GameObject* go = b_.Create(name, parent);
        Place(go, s);
        auto* image = go->AddComponent<engine::Image>();
        image->color = colour::kTrack;
        auto* slider = go->AddComponent<engine::Slider>();
        slider->targetGraphic = image;
        return slider;
    }

    engine::Toggle* Toggle(GameObject* parent, const std::string& name, const Spot& s, const std::string& key) {
        GameObject* go = b_.Create(name, parent);
        Place(go, s);
        auto* image = go->AddComponent<engine::Image>();
        image->color = colour::kTrack;
        auto* toggle = go->AddComponent<engine::Toggle>();
        toggle->targetGraphic = image;
        GameObject* check = b_.Create("Checkmark", go);
        // The mark is a square with a 14 unit margin, so the height must exceed 28. For a 400 by
        // 60 toggle it is 32 wide and ends at x 46, while the 320 wide label starts at 64.
        Place(check, {{0.f, 0.5f}, {14.f, 0.f}, {s.size.y - 28.f, s.size.y - 28.f}});
        auto* mark = check->AddComponent<engine::Image>();
        mark->color = colour::kGreen;
        mark->raycastTarget = false;
        toggle->graphic = mark;
        // Starts unchecked without raising a change event.
        toggle->SetIsOnWithoutNotify(false);
        Text(go, "Label", {{1.f, 0.5f}, {-16.f, 0.f}, {s.size.x - s.size.y - 20.f, s.size.y}}, key, 40.f,
             Anchor::MiddleLeft);
        return toggle;
    }

    engine::InputField* Input(GameObject* parent, const std::string& name, const Spot& s,
                              const std::string& placeholderKey,
                              engine::ContentType type = engine::ContentType::Standard) {
        GameObject* go = b_.Create(name, parent);
        Place(go, s);
        auto* image = go->AddComponent<engine::Image>();
        image->color = colour::kGoogle;
        auto* field = go->AddComponent<engine::InputField>();
        field->targetGraphic = image;
        field->contentType = type;
        field->characterLimit = 64;
        // Placeholder and typed text share this spot, 20 units in from each side, so typing begins
        // where the hint stood.
        const Spot inner{{0.5f, 0.5f}, {0.f, 0.f}, {s.size.x - 40.f, s.size.y}};
        field->placeholder = Text(go, "Placeholder", inner, placeholderKey, 38.f, Anchor::MiddleLeft,
                                  {0.45f, 0.45f, 0.5f, 1.f});
        field->textComponent = Value(go, "Text", inner, "", 38.f, Anchor::MiddleLeft, colour::kDarkText);
        return field;
    }

    // A button's handler calling a shell operation, while the shell lives.
    std::function<void()> Call(void (UIManager::*op)()) const {
        // Captures a copy of the Ref and not the Kit itself, so the handler stays valid once the
        // Kit is destroyed.
        return [shell = shell_, op] {
            if (shell) ((*shell).*op)();
        };
    }

private:
    GameSceneBuilder& b_;
    engine::Ref<UIManager> shell_;
};

// The instance is looked up at each press, so a button can be wired before the manager exists.
inline std::function<void()> OnGameManager(void (GameManager::*op)()) {
    return [op] {
        if (GameManager* manager = GameManager::Instance()) (manager->*op)();
    };
}

// Same late lookup as OnGameManager, for operations of the RefHolder.
inline std::function<void()> OnRunContext(void (RefHolder::*op)()) {
    return [op] {
        if (RefHolder* context = RefHolder::Instance()) (context->*op)();
    };
}

// Top-left-anchored spot helper for rows inside a window: x, y from the top-left.
inline Spot TopLeft(float x, float y, float w, float h) { return {{0.f, 1.f}, {x, -y}, {w, h}}; }

}  // namespace game::uikit
