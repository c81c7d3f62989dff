#pragma once
// A fixed menu text from the string table "Menu.Labels" by key, in the
// selected language. Rewritten when its object is shown, when the language
// changes and once the tables have finished loading (RefreshAll).
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Label;
}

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

// Scene data: gives the label's object a LocalizedLabel with this key, and the
// label room for a translated text (a Thai letter takes three bytes), so that
// its first showing in play allocates nothing.
LocalizedLabel* LocalizeLabel(engine::Label& label, const std::string& key);

}  // namespace game
