/*
 * Queues device input, applies it once per frame and tells registered actions which control
 * changed. The setters validate and append to queue_ without touching state_; PreFrame clears the
 * per-frame controls, runs pending initial checks and then applies the queue. The dpad has no
 * stored value of its own: Apply splits it into its four parts and ReadControl rebuilds the vector
 * from them. Actions are held as plain pointers, so they must unregister before they are
 * destroyed.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputAction.h"

namespace engine {

namespace {
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
// The control table holds this path, so the optional is dereferenced unchecked; the static saves a
// lookup on each read.
int Dpad() {
    static const int dpad = *InputControlPath::Parse("<Gamepad>/dpad");
    return dpad;
}
}  // namespace

InputSystem::InputSystem(World& world) : world_(world), state_(InputControlPath::Count(), Vec2(0.f)) {
    queue_.reserve(64);
    processing_.reserve(64);
    actions_.reserve(32);
    snapshot_.reserve(32);
}

InputSystem::~InputSystem() {
    // The World may go before the maps that registered here.
    for (InputAction* a : actions_) a->Detach();
}

std::optional<int> InputSystem::Resolve(std::string_view path, const char* call) const {
    auto control = InputControlPath::Parse(path);
    if (!control) Log::Error(std::string("InputSystem.") + call + ": unknown control path \"" + std::string(path) + "\"");
    return control;
}

bool InputSystem::Press(std::string_view path) {
    auto c = Resolve(path, "Press");
    if (!c) return false;
    if (InputControlPath::Kind(*c) == InputControlKind::Vector) {
        Log::Error("InputSystem.Press: \"" + std::string(path) + "\" is a 2D control; use SetAxis");
        return false;
    }
    // A scalar lives in x with y at zero. Press also drives an Axis, such as a trigger, to 1.
    queue_.push_back({*c, Vec2(1.f, 0.f)});
    return true;
}

bool InputSystem::Release(std::string_view path) {
    auto c = Resolve(path, "Release");
    if (!c) return false;
    queue_.push_back({*c, Vec2(0.f)});
    return true;
}

bool InputSystem::SetAxis(std::string_view path, Vec2 value) {
    auto c = Resolve(path, "SetAxis");
    if (!c) return false;
    if (InputControlPath::Kind(*c) != InputControlKind::Vector) {
        Log::Error("InputSystem.SetAxis: \"" + std::string(path) + "\" is not a 2D control; use Press or SetValue");
        return false;
    }
    if (!Finite(value)) {
        Log::Error("InputSystem.SetAxis: value for \"" + std::string(path) + "\" is not finite");
        return false;
    }
    queue_.push_back({*c, value});
    return true;
}

bool InputSystem::SetValue(std::string_view path, float value) {
    auto c = Resolve(path, "SetValue");
    if (!c) return false;
    if (InputControlPath::Kind(*c) == InputControlKind::Vector) {
        Log::Error("InputSystem.SetValue: \"" + std::string(path) + "\" is a 2D control; use SetAxis");
        return false;
    }
    if (!std::isfinite(value)) {
        Log::Error("InputSystem.SetValue: value for \"" + std::string(path) + "\" is not finite");
        return false;
    }
    queue_.push_back({*c, Vec2(value, 0.f)});
    return true;
}

Vec2 InputSystem::ReadControl(int control) const {
    if (control < 0 || control >= static_cast<int>(state_.size())) return Vec2(0.f);
    if (control == Dpad()) {
        // The parts follow the dpad at control+1..+4 (up, down, left, right).
        auto pressed = [&](int i) { return state_[control + i].x >= kPressPoint ? 1.f : 0.f; };
        // Opposite parts cancel, and up with right gives (1, 1), normalised to about (0.71, 0.71).
        // The length test avoids dividing by zero when nothing is pressed.
        Vec2 v(pressed(4) - pressed(3), pressed(1) - pressed(2));
        float len = glm::length(v);
        return len > 0.f ? v / len : v;
    }
    return state_[control];
}

Vec2 InputSystem::ReadControl(std::string_view path) const {
    auto c = InputControlPath::Parse(path);
    return c ? ReadControl(*c) : Vec2(0.f);
}

float InputSystem::Actuation(int control) const {
    if (control < 0 || control >= static_cast<int>(state_.size())) return 0.f;
    // Goes through ReadControl so that the dpad's length comes from its parts. A stick at (0.3,
    // 0.6) gives about 0.67 and counts as pressed.
    if (InputControlPath::Kind(control) == InputControlKind::Vector) return glm::length(ReadControl(control));
    return std::fabs(state_[control].x);
}

bool InputSystem::IsControlPressed(std::string_view path) const {
    auto c = InputControlPath::Parse(path);
    return c && Actuation(*c) >= kPressPoint;
}

long long InputSystem::frame() const { return world_.time().frameCount; }

void InputSystem::Register(InputAction* action, bool initialStateCheck) {
    // Registering twice keeps one entry, so an action hears each change once, but a repeat call
    // can still queue the initial check.
    if (!IsRegistered(action)) actions_.push_back(action);
    if (initialStateCheck && std::find(pendingCheck_.begin(), pendingCheck_.end(), action) == pendingCheck_.end())
        pendingCheck_.push_back(action);
}

void InputSystem::Unregister(InputAction* action) {
    std::erase(actions_, action);
    std::erase(pendingCheck_, action);
    // A snapshot being walked skips it (see Notify).
    std::replace(snapshot_.begin(), snapshot_.end(), action, static_cast<InputAction*>(nullptr));
}

bool InputSystem::IsRegistered(const InputAction* action) const {
    return std::find(actions_.begin(), actions_.end(), action) != actions_.end();
}

void InputSystem::Apply(int control, Vec2 value) {
    if (InputControlPath::Kind(control) != InputControlKind::Vector) value.y = 0.f;
    // Only the sign counts: (0.2, -0.9) presses right and down fully, and (0, 0) releases all four
    // parts.
    if (control == Dpad()) {
        float up = value.y > 0.f ? 1.f : 0.f, down = value.y < 0.f ? 1.f : 0.f;
        float left = value.x < 0.f ? 1.f : 0.f, right = value.x > 0.f ? 1.f : 0.f;
        state_[control + 1].x = up;
        state_[control + 2].x = down;
        state_[control + 3].x = left;
        state_[control + 4].x = right;
        return;
    }
    state_[control] = value;
}

void InputSystem::Notify(int control) {
    // Callbacks may enable or disable actions: walk a copy, skipping any that
    // were unregistered meanwhile (Unregister blanks them in the copy).
    snapshot_.assign(actions_.begin(), actions_.end());
    // The index stays valid because Unregister blanks entries in place; an action registered by a
    // callback is not told of this change.
    for (size_t i = 0; i < snapshot_.size(); ++i)
        if (InputAction* a = snapshot_[i]) a->OnControlChanged(control);
    snapshot_.clear();
}

void InputSystem::PreFrame() {
    // Runs before the queue is applied, so that this frame's delta and scroll values stay readable
    // until the next PreFrame.
    for (int c = 0; c < static_cast<int>(state_.size()); ++c)
        if (InputControlPath::ResetsEachFrame(c) && state_[c] != Vec2(0.f)) {
            state_[c] = Vec2(0.f);
            Notify(c);
        }

    while (!pendingCheck_.empty()) {
        InputAction* a = pendingCheck_.front();
        // Removed before the call, so the list stays consistent if the check registers or
        // unregisters actions.
        pendingCheck_.erase(pendingCheck_.begin());
        a->RunInitialStateCheck();
    }

    // Swapping leaves an empty queue_ for callbacks to push into, so the loop's iterators stay
    // valid and those events wait for the next PreFrame. Both buffers keep their capacity.
    processing_.swap(queue_);
    for (const PendingEvent& e : processing_) {
        Vec2 before = ReadControl(e.control);
        Apply(e.control, e.value);
        // Compares the values as read, so pressing a button already at 1 notifies nobody. Events
        // are handled one by one: a press and a release queued together still give two
        // notifications.
        if (ReadControl(e.control) != before) Notify(e.control);
    }
    processing_.clear();
}

}  // namespace engine
