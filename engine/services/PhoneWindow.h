#pragma once
// The phone's application window: its system-UI visibility flags (full
// screen, hidden navigation, sticky immersive mode). The change is handed to
// the window's own UI thread; Set reports only whether it could be handed over.
#include <optional>
#include <string>

namespace engine {

class PhoneWindow {
public:
    virtual ~PhoneWindow() = default;

    static constexpr int kFlagHideNavigation = 2;
    static constexpr int kFlagFullscreen = 4;
    static constexpr int kFlagImmersiveSticky = 4096;

    // None when the change was handed over; else why not (no activity, ...).
    virtual std::optional<std::string> SetSystemUiVisibility(int flags) = 0;
};

}  // namespace engine
