#pragma once
// One named action of an input action map ("Jump", "Move"), driven by its
// bindings. Phases follow the usual input-system rules:
//   Button: actuation from zero -> started; past the press point -> performed
//     (a key gives both in the same update); back to zero -> canceled.
//   Value: actuation from zero -> started then performed; every change of
//     the value while actuated -> performed; back to zero -> canceled.
//   PassThrough: every change of a bound control -> performed (zero
//     included); no started/canceled except canceled on Disable.
// Several bindings: the most actuated one drives the action (ties keep the
// binding driving it now, else the first in binding order); a 2D composite's
// actuation is the length of its vector.
// Enable registers with the current World's InputSystem. Value actions, and
// others whose map entry sets "initialStateCheck", then check the controls
// in the next update: one already held starts the action there. Without the
// check a control already held is ignored until it returns to zero.
// Disable while started/performed calls canceled first.
// Callbacks run at frame step 1 and may enable/disable any action or map.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Transform.h"

namespace engine {

class InputActionMap;
class InputSystem;

struct InputBinding {
    std::string name;
    std::string id;
    std::string path;
    std::string action;
    std::string interactions;
    std::string processors;
    std::string groups;
    bool isComposite = false;
    bool isPartOfComposite = false;
};

class InputAction {
public:
    enum class Type { Value, Button, PassThrough };
    enum class Phase { Disabled, Waiting, Started, Performed, Canceled };
    // "2DVector(mode=N)": Analog = raw part values, DigitalNormalized (the
    // default) = pressed parts as 1, vector scaled to length 1, Digital =
    // pressed parts as 1, not normalised.
    enum class CompositeMode { Analog = 0, DigitalNormalized = 1, Digital = 2 };

    class CallbackContext {
    public:
        CallbackContext(InputAction& action, Phase phase, int control) : action_(action), phase_(phase), control_(control) {}
        template <class T>
        T ReadValue() const {
            return action_.ReadValue<T>();
        }
        InputAction& action() const { return action_; }
        Phase phase() const { return phase_; }
        bool started() const { return phase_ == Phase::Started; }
        bool performed() const { return phase_ == Phase::Performed; }
        bool canceled() const { return phase_ == Phase::Canceled; }
        // Canonical path of the control that drove the action ("" when none,
        // e.g. a cancel by Disable); a composite part's own control.
        const std::string& controlPath() const;

    private:
        InputAction& action_;
        Phase phase_;
        int control_;
    };

    using Callback = Event<CallbackContext&>;

    InputAction(std::string name, Type type, std::string id = {}, std::string expectedControlType = {},
                bool initialStateCheck = false);
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    Callback started;
    Callback performed;
    Callback canceled;

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    const std::string& expectedControlType() const { return expectedControlType_; }
    Type type() const { return type_; }
    Phase phase() const { return phase_; }
    bool enabled() const { return phase_ != Phase::Disabled; }
    bool initialStateCheck() const { return initialStateCheck_; }
    InputActionMap* actionMap() const { return map_; }
    const std::vector<InputBinding>& bindings() const { return bindings_; }

    // float: the value (a 2D value gives its length). Vec2: the vector (a
    // scalar value gives (value, 0)). Zero while waiting or disabled.
    template <class T>
    T ReadValue() const;
    // Actuation at or past the press point (with the release hysteresis).
    bool IsPressed() const { return enabled() && pressed_; }
    bool WasPressedThisFrame() const;
    bool WasReleasedThisFrame() const;

    void Enable();
    void Disable();

    // Map building. A plain binding names one control; a composite is added
    // with AddComposite and then its parts ("up"/"down"/"left"/"right") with
    // AddCompositePart. Returns false with a reason for an unknown path or part.
    bool AddBinding(const InputBinding& binding, std::string* error);
    bool AddComposite(const InputBinding& binding, CompositeMode mode);
    bool AddCompositePart(const InputBinding& binding, std::string* error);

    // InputSystem's side.
    void OnControlChanged(int control);
    void RunInitialStateCheck();
    void Detach();

private:
    friend class InputActionMap;
    enum class Part { Up, Down, Left, Right };
    struct Source {
        bool composite = false;
        CompositeMode mode = CompositeMode::DigitalNormalized;
        int control = -1;
        std::vector<std::pair<Part, int>> parts;
        Vec2 value{0.f};
        float actuation = 0.f;
        int drivingControl = -1;
        bool suppressed = false;
        bool Uses(int control) const;
    };
    void Refresh(Source& s) const;
    void Evaluate(int changedSource);
    bool Fire(Callback& cb, Phase phase);
    void UpdatePressed(float actuation);

    std::string name_;
    std::string id_;
    std::string expectedControlType_;
    Type type_;
    bool initialStateCheck_;
    InputActionMap* map_ = nullptr;
    std::vector<InputBinding> bindings_;
    std::vector<Source> sources_;

    InputSystem* system_ = nullptr;
    Phase phase_ = Phase::Disabled;
    Vec2 value_{0.f};
    int driver_ = -1;
    int control_ = -1;
    bool pressed_ = false;
    long long pressedFrame_ = -1;
    long long releasedFrame_ = -1;
    // Bumped by Enable/Disable: a callback that toggles the action ends the update.
    unsigned epoch_ = 0;
};

template <>
float InputAction::ReadValue<float>() const;
template <>
Vec2 InputAction::ReadValue<Vec2>() const;

}  // namespace engine
