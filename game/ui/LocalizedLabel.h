#pragma once
// A fixed menu text from the string table "Menu.Labels" by key, in the
// selected language. Rewritten when its object is shown, when the language
// changes and once the tables have finished loading (RefreshAll).
#include <string>

#include "engine/core/Component.h"

namespace game {

class LocalizedLabel : public engine::Component {
public:
    std::string table = "Menu.Labels";
    std::string key;

    void Refresh();
    // Every localized label on an active object; a no-op until the tables are loaded.
    static void RefreshAll();

    void OnEnable() override;
    void OnDisable() override;

private:
    int localeToken_ = 0;  // the handler on the language change while enabled
};

}  // namespace game
