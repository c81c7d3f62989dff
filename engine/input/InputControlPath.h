#pragma once
// The device controls the input system knows, addressed by control paths
// such as "<Keyboard>/w", "<Gamepad>/leftStick" or "<Gamepad>/dpad/up".
// Device and control names compare case-insensitively; Parse gives the
// control's index into InputSystem's state, Name its canonical path.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class InputDeviceKind { Keyboard, Mouse, Gamepad };

// Button: 0 or 1 (a value in between is an analog press, e.g. a trigger).
// Axis: one float. Vector: a two-dimensional value (sticks, dpad, pointer).
enum class InputControlKind { Button, Axis, Vector };

class InputControlPath {
public:
    InputControlPath() = delete;

    static std::optional<int> Parse(std::string_view path);
    static int Count();
    static const std::string& Name(int control);
    static InputDeviceKind Device(int control);
    static InputControlKind Kind(int control);
    // The dpad's four parts (up, down, left, right: the four indices right
    // after the dpad's) name the dpad as parent; -1 for other controls.
    static int Parent(int control);
    // Whether a change of `changed` changes what `reader` reads (the dpad and
    // its parts affect one another).
    static bool Affects(int changed, int reader) {
        return changed == reader || Parent(changed) == reader || Parent(reader) == changed;
    }
    // Controls that return to zero at the start of every frame (pointer delta, scroll).
    static bool ResetsEachFrame(int control);
};

}  // namespace engine
