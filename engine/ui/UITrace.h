#pragma once
// "ui" trace records: {"path", "show": true}, {"path", "hide": true} and
// {"path", "text"}. RectTransform emits show/hide when its object's own active
// flag changes; Label emits text when its text changes. Nothing is built while
// no trace sink listens.
#include <string_view>

namespace engine {

class GameObject;

class UITrace {
public:
    static bool Enabled();
    static void Shown(GameObject& go);
    static void Hidden(GameObject& go);
    static void TextChanged(GameObject& go, std::string_view text);
};

}  // namespace engine
