/*
 * Turns SDL events into engine input: key, mouse and gamepad events become presses, releases and
 * axis values on the World's InputSystem, named by control paths, while pointer, touch and text
 * events also drive its UISystem. A frame runs BeginFrame, then Handle for each SDL event, then
 * EndFrame, because mouse movement and scrolling are summed over the frame's events and written
 * out once at its end. Pointer positions reach both systems in drawable pixels with y growing
 * upwards. Open controllers are kept in a list from connection to removal or Shutdown; their paths
 * carry no device number, so every open pad feeds the same controls.
 */
#include "engine/platform/sdl/SdlInput.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

// Scancodes name a key's physical place, not the letter printed on it, so on a French layout the
// key marked A reports the path ending in "q".
struct KeyName {
    SDL_Scancode code;
    const char* path;
};

// The only keys passed on to the InputSystem; a key without a row here gets a null path from
// KeyPath and is ignored.
constexpr KeyName kKeys[] = {
    {SDL_SCANCODE_A, "<Keyboard>/a"}, {SDL_SCANCODE_B, "<Keyboard>/b"}, {SDL_SCANCODE_C, "<Keyboard>/c"},
    {SDL_SCANCODE_D, "<Keyboard>/d"}, {SDL_SCANCODE_E, "<Keyboard>/e"}, {SDL_SCANCODE_F, "<Keyboard>/f"},
    {SDL_SCANCODE_G, "<Keyboard>/g"}, {SDL_SCANCODE_H, "<Keyboard>/h"}, {SDL_SCANCODE_I, "<Keyboard>/i"},
    {SDL_SCANCODE_J, "<Keyboard>/j"}, {SDL_SCANCODE_K, "<Keyboard>/k"}, {SDL_SCANCODE_L, "<Keyboard>/l"},
    {SDL_SCANCODE_M, "<Keyboard>/m"}, {SDL_SCANCODE_N, "<Keyboard>/n"}, {SDL_SCANCODE_O, "<Keyboard>/o"},
    {SDL_SCANCODE_P, "<Keyboard>/p"}, {SDL_SCANCODE_Q, "<Keyboard>/q"}, {SDL_SCANCODE_R, "<Keyboard>/r"},
    {SDL_SCANCODE_S, "<Keyboard>/s"}, {SDL_SCANCODE_T, "<Keyboard>/t"}, {SDL_SCANCODE_U, "<Keyboard>/u"},
    {SDL_SCANCODE_V, "<Keyboard>/v"}, {SDL_SCANCODE_W, "<Keyboard>/w"}, {SDL_SCANCODE_X, "<Keyboard>/x"},
    {SDL_SCANCODE_Y, "<Keyboard>/y"}, {SDL_SCANCODE_Z, "<Keyboard>/z"}, {SDL_SCANCODE_0, "<Keyboard>/0"},
    {SDL_SCANCODE_1, "<Keyboard>/1"}, {SDL_SCANCODE_2, "<Keyboard>/2"}, {SDL_SCANCODE_3, "<Keyboard>/3"},
    {SDL_SCANCODE_4, "<Keyboard>/4"}, {SDL_SCANCODE_5, "<Keyboard>/5"}, {SDL_SCANCODE_6, "<Keyboard>/6"},
    {SDL_SCANCODE_7, "<Keyboard>/7"}, {SDL_SCANCODE_8, "<Keyboard>/8"}, {SDL_SCANCODE_9, "<Keyboard>/9"},
    {SDL_SCANCODE_F1, "<Keyboard>/f1"}, {SDL_SCANCODE_F2, "<Keyboard>/f2"}, {SDL_SCANCODE_F3, "<Keyboard>/f3"},
    {SDL_SCANCODE_F4, "<Keyboard>/f4"}, {SDL_SCANCODE_F5, "<Keyboard>/f5"}, {SDL_SCANCODE_F6, "<Keyboard>/f6"},
    {SDL_SCANCODE_F7, "<Keyboard>/f7"}, {SDL_SCANCODE_F8, "<Keyboard>/f8"}, {SDL_SCANCODE_F9, "<Keyboard>/f9"},
    {SDL_SCANCODE_F10, "<Keyboard>/f10"}, {SDL_SCANCODE_F11, "<Keyboard>/f11"}, {SDL_SCANCODE_F12, "<Keyboard>/f12"},
    {SDL_SCANCODE_KP_0, "<Keyboard>/numpad0"}, {SDL_SCANCODE_KP_1, "<Keyboard>/numpad1"},
    {SDL_SCANCODE_KP_2, "<Keyboard>/numpad2"}, {SDL_SCANCODE_KP_3, "<Keyboard>/numpad3"},
    {SDL_SCANCODE_KP_4, "<Keyboard>/numpad4"}, {SDL_SCANCODE_KP_5, "<Keyboard>/numpad5"},
    {SDL_SCANCODE_KP_6, "<Keyboard>/numpad6"}, {SDL_SCANCODE_KP_7, "<Keyboard>/numpad7"},
    {SDL_SCANCODE_KP_8, "<Keyboard>/numpad8"}, {SDL_SCANCODE_KP_9, "<Keyboard>/numpad9"},
    {SDL_SCANCODE_SPACE, "<Keyboard>/space"}, {SDL_SCANCODE_RETURN, "<Keyboard>/enter"},
    {SDL_SCANCODE_TAB, "<Keyboard>/tab"}, {SDL_SCANCODE_GRAVE, "<Keyboard>/backquote"},
    {SDL_SCANCODE_APOSTROPHE, "<Keyboard>/quote"}, {SDL_SCANCODE_SEMICOLON, "<Keyboard>/semicolon"},
    {SDL_SCANCODE_COMMA, "<Keyboard>/comma"}, {SDL_SCANCODE_PERIOD, "<Keyboard>/period"},
    {SDL_SCANCODE_SLASH, "<Keyboard>/slash"}, {SDL_SCANCODE_BACKSLASH, "<Keyboard>/backslash"},
    {SDL_SCANCODE_LEFTBRACKET, "<Keyboard>/leftBracket"}, {SDL_SCANCODE_RIGHTBRACKET, "<Keyboard>/rightBracket"},
    {SDL_SCANCODE_MINUS, "<Keyboard>/minus"}, {SDL_SCANCODE_EQUALS, "<Keyboard>/equals"},
    {SDL_SCANCODE_LSHIFT, "<Keyboard>/leftShift"}, {SDL_SCANCODE_RSHIFT, "<Keyboard>/rightShift"},
    {SDL_SCANCODE_LALT, "<Keyboard>/leftAlt"}, {SDL_SCANCODE_RALT, "<Keyboard>/rightAlt"},
    {SDL_SCANCODE_LCTRL, "<Keyboard>/leftCtrl"}, {SDL_SCANCODE_RCTRL, "<Keyboard>/rightCtrl"},
    {SDL_SCANCODE_LGUI, "<Keyboard>/leftMeta"}, {SDL_SCANCODE_RGUI, "<Keyboard>/rightMeta"},
    {SDL_SCANCODE_APPLICATION, "<Keyboard>/contextMenu"}, {SDL_SCANCODE_ESCAPE, "<Keyboard>/escape"},
    {SDL_SCANCODE_LEFT, "<Keyboard>/leftArrow"}, {SDL_SCANCODE_RIGHT, "<Keyboard>/rightArrow"},
    {SDL_SCANCODE_UP, "<Keyboard>/upArrow"}, {SDL_SCANCODE_DOWN, "<Keyboard>/downArrow"},
    {SDL_SCANCODE_BACKSPACE, "<Keyboard>/backspace"}, {SDL_SCANCODE_PAGEDOWN, "<Keyboard>/pageDown"},
    {SDL_SCANCODE_PAGEUP, "<Keyboard>/pageUp"}, {SDL_SCANCODE_HOME, "<Keyboard>/home"},
    {SDL_SCANCODE_END, "<Keyboard>/end"}, {SDL_SCANCODE_INSERT, "<Keyboard>/insert"},
    {SDL_SCANCODE_DELETE, "<Keyboard>/delete"}, {SDL_SCANCODE_CAPSLOCK, "<Keyboard>/capsLock"},
    {SDL_SCANCODE_NUMLOCKCLEAR, "<Keyboard>/numLock"}, {SDL_SCANCODE_PRINTSCREEN, "<Keyboard>/printScreen"},
    {SDL_SCANCODE_SCROLLLOCK, "<Keyboard>/scrollLock"}, {SDL_SCANCODE_PAUSE, "<Keyboard>/pause"},
    {SDL_SCANCODE_KP_ENTER, "<Keyboard>/numpadEnter"}, {SDL_SCANCODE_KP_DIVIDE, "<Keyboard>/numpadDivide"},
    {SDL_SCANCODE_KP_MULTIPLY, "<Keyboard>/numpadMultiply"}, {SDL_SCANCODE_KP_PLUS, "<Keyboard>/numpadPlus"},
    {SDL_SCANCODE_KP_MINUS, "<Keyboard>/numpadMinus"}, {SDL_SCANCODE_KP_PERIOD, "<Keyboard>/numpadPeriod"},
    {SDL_SCANCODE_KP_EQUALS, "<Keyboard>/numpadEquals"},
};

// Pairs an SDL button with its control path. SDL names buttons after the Xbox layout, so its A is
// the lower face button, south.
struct ButtonName {
    SDL_GameControllerButton button;
    const char* path;
};

// Read for presses and releases, and again by CloseController to let go of whatever is held, so a
// row added here is covered in both places. Triggers are not listed, since SDL reports them as
// axes.
constexpr ButtonName kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, "<Gamepad>/buttonSouth"},
    {SDL_CONTROLLER_BUTTON_B, "<Gamepad>/buttonEast"},
    {SDL_CONTROLLER_BUTTON_X, "<Gamepad>/buttonWest"},
    {SDL_CONTROLLER_BUTTON_Y, "<Gamepad>/buttonNorth"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "<Gamepad>/leftShoulder"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "<Gamepad>/rightShoulder"},
    {SDL_CONTROLLER_BUTTON_START, "<Gamepad>/start"},
    {SDL_CONTROLLER_BUTTON_BACK, "<Gamepad>/select"},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, "<Gamepad>/leftStickPress"},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, "<Gamepad>/rightStickPress"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "<Gamepad>/dpad/up"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "<Gamepad>/dpad/down"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "<Gamepad>/dpad/left"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "<Gamepad>/dpad/right"},
};

// Scales a signed 16-bit axis to -1..1. The negative side has one step more: -32768 / 32767 is
// slightly below -1, and the clamp brings it back.
float AxisValue(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.f, -1.f, 1.f); }

// For the UI, every button other than right and middle counts as left, the two side buttons
// included.
PointerButton ToPointerButton(Uint8 b) {
    return b == SDL_BUTTON_RIGHT ? PointerButton::Right : b == SDL_BUTTON_MIDDLE ? PointerButton::Middle : PointerButton::Left;
}

// Null for a button beyond these five, which the caller must check before pressing or releasing.
const char* MouseButtonPath(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return "<Mouse>/leftButton";
        case SDL_BUTTON_RIGHT: return "<Mouse>/rightButton";
        case SDL_BUTTON_MIDDLE: return "<Mouse>/middleButton";
        case SDL_BUTTON_X1: return "<Mouse>/backButton";
        case SDL_BUTTON_X2: return "<Mouse>/forwardButton";
        default: return nullptr;
    }
}

}  // namespace

// Room for four pads without regrowing; it is not a limit.
SdlInput::SdlInput() { controllers_.reserve(4); }
SdlInput::~SdlInput() { Shutdown(); }

// A linear search, run once or less per key event. The result is a string literal, so callers may
// keep the pointer.
const char* SdlInput::KeyPath(SDL_Scancode code) {
    for (const auto& k : kKeys)
        if (k.code == code) return k.path;
    return nullptr;
}

const char* SdlInput::ButtonPath(SDL_GameControllerButton button) {
    for (const auto& b : kButtons)
        if (b.button == button) return b.path;
    return nullptr;
}

// Needs SDL's video side to be in use by the caller; opens the pads already plugged in, while
// later ones arrive through Handle.
void SdlInput::Init() {
    // Stops SDL from also reporting touches as mouse events, which would give the UI each touch
    // twice. Handle drops events marked as touch-made as well.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Without controller support the keyboard, mouse and touch paths still work, so failure is
    // only logged.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(std::string("input: no game controller support (") + SDL_GetError() + ")");
        return;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
    // SDL can start with text input switched on; EndFrame turns it on again while a UI element has
    // focus.
    SDL_StopTextInput();
}

// Emptying the list makes a second call harmless, which matters because the destructor calls this
// too. It must run before SDL itself is shut down.
void SdlInput::Shutdown() {
    for (auto* c : controllers_) SDL_GameControllerClose(c);
    controllers_.clear();
}

// Takes a device index, which is only a position in SDL's current list and can shift as devices
// come and go.
void SdlInput::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL may also announce a pad that Init has already opened. The instance id stays the same for
    // as long as the pad is connected, so it is what shows the duplicate.
    for (auto* c : controllers_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) {
        controllers_.push_back(c);
        Log::Info(std::string("input: gamepad connected: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
    }
}

// Takes an instance id, unlike OpenController. An id that was never opened, such as a plain
// joystick's, changes nothing.
void SdlInput::CloseController(SDL_JoystickID id, World& world) {
    auto it = std::find_if(controllers_.begin(), controllers_.end(), [&](SDL_GameController* c) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id;
    });
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(*it);
    controllers_.erase(it);
    auto& input = world.GetSystem<InputSystem>();
    // Lets go of held buttons, so that none stays pressed after its pad has gone.
    for (const auto& b : kButtons)
        if (input.IsControlPressed(b.path)) input.Release(b.path);
    for (const char* p : {"<Gamepad>/leftStick", "<Gamepad>/rightStick", "<Gamepad>/leftTrigger", "<Gamepad>/rightTrigger"})
        input.Release(p);
    // The stored halves must go back to rest as well: the next single-axis event sends the whole
    // stick and would bring back the old value of the other axis.
    leftStick_ = rightStick_ = Vec2(0.f);
    Log::Info("input: gamepad removed");
}

// Converts window coordinates, y down, to drawable pixels, y up; the two sizes differ on
// high-density screens. In an 800x600 window with a 1600x1200 drawable, (100, 50) becomes (200,
// 1200 - 100) = (200, 1100). A window side of zero falls back to scale 1 instead of dividing by
// it.
Vec2 SdlInput::ToPixels(SDL_Window* window, float x, float y) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.f, sy = wh > 0 ? static_cast<float>(dh) / wh : 1.f;
    return Vec2(x * sx, static_cast<float>(dh) - y * sy);
}

// Must come before the frame's first Handle, or the last frame's movement would be counted again.
void SdlInput::BeginFrame() {
    delta_ = scroll_ = Vec2(0.f);
    moved_ = scrolled_ = false;
}

void SdlInput::Handle(const SDL_Event& e, World& world, SDL_Window* window) {
    auto& input = world.GetSystem<InputSystem>();
    auto& ui = world.GetSystem<UISystem>();
    switch (e.type) {
        case SDL_KEYDOWN: {
            // While a UI element has focus, key presses go to it alone and never reach the
            // InputSystem, so typing does not trigger game controls.
            if (ui.focused()) {
                if (e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) ui.Backspace();
                else if (e.key.keysym.scancode == SDL_SCANCODE_RETURN || e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER)
                    ui.Submit();
                break;
            }
            // Tested after the focus branch on purpose: a held backspace keeps deleting, while a
            // held game key counts as one press.
            if (e.key.repeat) break;
            if (const char* p = KeyPath(e.key.keysym.scancode)) input.Press(p);
            break;
        }
        case SDL_KEYUP:
            // Not tied to focus, so a key pressed before an element took focus is still released.
            // The pressed check skips keys whose press went to the UI.
            if (const char* p = KeyPath(e.key.keysym.scancode); p && input.IsControlPressed(p)) input.Release(p);
            break;
        case SDL_TEXTINPUT:
            if (ui.focused()) ui.TypeText(e.text.text);
            break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Vec2 p = ToPixels(window, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            input.SetAxis("<Mouse>/position", p);
            // Several motion events can arrive in one frame, so they are added up. SDL's y grows
            // downwards: a yrel of -5 adds 5, upwards.
            delta_ += Vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel));
            moved_ = true;
            ui.PointerMove(p, 0);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            Vec2 p = ToPixels(window, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // A button without a path skips the InputSystem but still reaches the UI below.
            if (const char* path = MouseButtonPath(e.button.button)) down ? input.Press(path) : input.Release(path);
            if (down) ui.PointerDown(p, 0, ToPointerButton(e.button.button));
            else ui.PointerUp(p, 0);
            break;
        }
        case SDL_MOUSEWHEEL:
            // The precise fields keep the fractions of a step that smooth wheels and touchpads
            // report.
            scroll_ += Vec2(e.wheel.preciseX, e.wheel.preciseY);
            scrolled_ = true;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int dw = 1, dh = 1;
            SDL_GL_GetDrawableSize(window, &dw, &dh);
            // Touch positions come as fractions of the window from its top left, so they scale
            // straight to the drawable: y 0.25 at height 1200 gives 0.75 * 1200 = 900 from the
            // bottom.
            Vec2 p(e.tfinger.x * static_cast<float>(dw), (1.f - e.tfinger.y) * static_cast<float>(dh));
            // Pointer 0 is the mouse, so fingers are moved up by one: finger 0 becomes pointer 1,
            // finger 7 pointer 8.
            int id = 1 + static_cast<int>(e.tfinger.fingerId % 1000);
            if (e.type == SDL_FINGERDOWN) ui.PointerDown(p, id);
            else if (e.type == SDL_FINGERUP) ui.PointerUp(p, id);
            else ui.PointerMove(p, id);
            break;
        }
        // For an added device, SDL puts a device index in this field; for a removed one, an
        // instance id. Each handler expects its own kind.
        case SDL_CONTROLLERDEVICEADDED: OpenController(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: CloseController(e.cdevice.which, world); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const char* p = ButtonPath(static_cast<SDL_GameControllerButton>(e.cbutton.button)))
                e.type == SDL_CONTROLLERBUTTONDOWN ? input.Press(p) : input.Release(p);
            break;
        // An event carries one axis, but a stick is set as a pair, so the members remember the
        // other half. SDL's stick y grows downwards and is negated: a raw -32767, fully up,
        // becomes +1. Triggers are kept at zero or above.
        case SDL_CONTROLLERAXISMOTION: {
            float v = AxisValue(e.caxis.value);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: leftStick_.x = v; input.SetAxis("<Gamepad>/leftStick", leftStick_); break;
                case SDL_CONTROLLER_AXIS_LEFTY: leftStick_.y = -v; input.SetAxis("<Gamepad>/leftStick", leftStick_); break;
                case SDL_CONTROLLER_AXIS_RIGHTX: rightStick_.x = v; input.SetAxis("<Gamepad>/rightStick", rightStick_); break;
                case SDL_CONTROLLER_AXIS_RIGHTY: rightStick_.y = -v; input.SetAxis("<Gamepad>/rightStick", rightStick_); break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: input.SetValue("<Gamepad>/leftTrigger", std::max(0.f, v)); break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: input.SetValue("<Gamepad>/rightTrigger", std::max(0.f, v)); break;
                default: break;
            }
            break;
        }
        default: break;
    }
}

// Call after the frame's last Handle, so that the sums are complete and a focus change made by
// this frame's clicks is seen.
void SdlInput::EndFrame(World& world) {
    auto& input = world.GetSystem<InputSystem>();
    // Written only in frames that had such an event; the flag, not the sum, decides, since
    // opposite movements can add up to zero.
    if (moved_) input.SetAxis("<Mouse>/delta", delta_);
    if (scrolled_) input.SetAxis("<Mouse>/scroll", scroll_);
    const bool wantText = world.GetSystem<UISystem>().focused() != nullptr;
    // SDL is told only when the wish changes, not every frame; starting text input can bring up an
    // on-screen keyboard on platforms that have one.
    if (wantText != textInput_) {
        wantText ? SDL_StartTextInput() : SDL_StopTextInput();
        textInput_ = wantText;
    }
}

}  // namespace engine
