#pragma once
// Headless addressing of UI elements by path: the names from the top-level
// object (the root canvas object) down, joined by '/': "Canvas/MainMenu/
// PlayButton". Among same-named roots an active one is preferred; among
// same-named siblings the first in sibling order is taken. Inactive objects
// are found (so that a script can tell "inactive" from "absent").
#include <string>

namespace engine {

class GameObject;

class UIPath {
public:
    static GameObject* Find(const std::string& path);
    static std::string Of(const GameObject& go);
    // Presses the Button (or flips the Toggle, or focuses the InputField) at
    // path; any other element gets a left press and release on its pointer
    // handlers. Fails with a one-line reason in *error when the element is
    // absent, inactive, not interactable or cannot be reached by a pointer
    // (a canvas group above it stops pointer hits), or has nothing to click.
    static bool Click(const std::string& path, std::string* error);
    // True when the element at path could be clicked now: present, active and,
    // for a button, toggle or input field, interactable and reachable; the
    // reason in *error otherwise.
    static bool Ready(const std::string& path, std::string* error);
    // Sets an InputField's text as typed (change event), then ends the edit.
    static bool Type(const std::string& path, const std::string& text, std::string* error);
};

}  // namespace engine
