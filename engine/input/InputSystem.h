#pragma once
// Keyboard, mouse and gamepad state of the World, and the bridge from device
// events to input actions. The desktop front end (SDL) and the headless
// runner feed it with Press/Release/SetAxis/SetValue; the calls are queued and
// applied in order at frame step 1 (PreFrame), so action callbacks run there,
// before any Update of the frame. A call made during PreFrame (from a
// callback) is applied in the next frame.
#include <string_view>
#include <vector>

#include "engine/core/System.h"
#include "engine/core/Transform.h"
#include "engine/input/InputControlPath.h"

namespace engine {

class InputAction;
class World;

class InputSystem : public System {
public:
    // A button counts as pressed at this actuation, and as released again
    // below kPressPoint * kReleaseFactor.
    static constexpr float kPressPoint = 0.5f;
    static constexpr float kReleaseFactor = 0.75f;

    explicit InputSystem(World& world);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Each returns false and logs an error for an unknown path, a value that
    // does not suit the control (Press/SetValue on a 2D control, SetAxis on a
    // button), or a value that is not finite. Release sets any control to zero.
    bool Press(std::string_view path);
    bool Release(std::string_view path);
    bool SetAxis(std::string_view path, Vec2 value);
    bool SetValue(std::string_view path, float value);

    // Device state as applied so far (queued calls not yet included).
    // A scalar control reads as (value, 0); the dpad as its normalised vector.
    Vec2 ReadControl(int control) const;
    Vec2 ReadControl(std::string_view path) const;
    bool IsControlPressed(std::string_view path) const;
    // Absolute value of a scalar control, length of a 2D one.
    float Actuation(int control) const;

    void PreFrame() override;
    long long frame() const;

    // InputAction's side: an enabled action is registered here until it is
    // disabled or destroyed.
    void Register(InputAction* action, bool initialStateCheck);
    void Unregister(InputAction* action);
    bool IsRegistered(const InputAction* action) const;

private:
    struct PendingEvent {
        int control;
        Vec2 value;
    };
    std::optional<int> Resolve(std::string_view path, const char* call) const;
    void Apply(int control, Vec2 value);
    void Notify(int control);

    World& world_;
    std::vector<Vec2> state_;
    std::vector<PendingEvent> queue_;
    std::vector<PendingEvent> processing_;
    std::vector<InputAction*> actions_;
    std::vector<InputAction*> pendingCheck_;
    std::vector<InputAction*> snapshot_;
};

}  // namespace engine
