#pragma once
// Turns SDL events into the World's input and UI pointer events, under the
// control paths of the input map:
//   keyboard   "<Keyboard>/<key>" by physical key (scancode); while an input
//              field has focus, key presses go to it as text instead
//              (SDL text input → UISystem::TypeText, Backspace, Return → Submit);
//   mouse      "<Mouse>/leftButton|rightButton|middleButton|forwardButton|backButton",
//              "<Mouse>/position" (pixels, bottom-left origin), "<Mouse>/delta"
//              and "<Mouse>/scroll" summed over the frame; buttons and motion
//              also go to UISystem::PointerDown/Move/Up (pointer 0);
//   touch      finger n is UI pointer n + 1 (SDL's mouse emulation is off);
//   gamepads   SDL game controllers, opened when plugged in and closed when
//              removed (their pressed controls released): A/B/X/Y =
//              buttonSouth/East/West/North, sticks as Vec2 in [-1, 1] with y
//              up, triggers as 0..1, dpad, shoulders, start/back, stick presses.
// Window coordinates are scaled to drawable pixels (high-DPI screens).
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/core/Transform.h"

namespace engine {

class World;

class SdlInput {
public:
    SdlInput();
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Opens controllers already plugged in.
    void Init();
    void Shutdown();
    void BeginFrame();
    // One event; window-size events are the caller's.
    void Handle(const SDL_Event& e, World& world, SDL_Window* window);
    // Hands the frame's summed mouse delta and scroll to the input system,
    // and turns SDL text input on or off with the UI's focus.
    void EndFrame(World& world);

    // The control path of a key, or null for keys the input map does not know.
    static const char* KeyPath(SDL_Scancode code);
    static const char* ButtonPath(SDL_GameControllerButton button);

private:
    Vec2 ToPixels(SDL_Window* window, float x, float y) const;
    void OpenController(int deviceIndex);
    void CloseController(SDL_JoystickID id, World& world);

    std::vector<SDL_GameController*> controllers_;
    Vec2 delta_{0.f};
    Vec2 scroll_{0.f};
    bool moved_ = false, scrolled_ = false;
    bool textInput_ = false;
    Vec2 leftStick_{0.f}, rightStick_{0.f};
};

}  // namespace engine
