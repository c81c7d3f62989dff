/*
 * Turns changes of bound controls into the phase, value and callbacks of one action. Adding
 * bindings fills sources_, which cache a value and an actuation; Enable then attaches the action
 * to the World's InputSystem. OnControlChanged and RunInitialStateCheck refresh those caches and
 * pass on to Evaluate, which picks the driving source, updates the pressed state and fires the
 * callbacks. A callback may toggle the action while it runs, so epoch_ is compared around the call
 * to tell whether the update may go on.
 */
#include "engine/input/InputAction.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputSystem.h"

namespace engine {

namespace {
// controlPath returns a reference, so its no-control case needs a string that outlives the call.
const std::string kNoControl;
}

const std::string& InputAction::CallbackContext::controlPath() const {
    return control_ < 0 ? kNoControl : InputControlPath::Name(control_);
}

InputAction::InputAction(std::string name, Type type, std::string id, std::string expectedControlType,
                         bool initialStateCheck)
    : name_(std::move(name)),
      id_(std::move(id)),
      expectedControlType_(std::move(expectedControlType)),
      type_(type),
      initialStateCheck_(initialStateCheck) {}

InputAction::~InputAction() {
    // No callbacks here: their targets may already be gone.
    if (system_) system_->Unregister(this);
}

template <>
float InputAction::ReadValue<float>() const {
    // With no driver value_ is zero. A vector source gives its length, so (0.6, 0.8) reads as 1,
    // while a scalar one gives x with its sign kept.
    if (sources_.empty() || driver_ < 0) return value_.x;
    const Source& s = sources_[driver_];
    bool vector = s.composite || InputControlPath::Kind(s.control) == InputControlKind::Vector;
    return vector ? glm::length(value_) : value_.x;
}

template <>
Vec2 InputAction::ReadValue<Vec2>() const {
    return value_;
}

bool InputAction::WasPressedThisFrame() const {
    return system_ && pressedFrame_ == system_->frame();
}

bool InputAction::WasReleasedThisFrame() const {
    return system_ && releasedFrame_ == system_->frame();
}

bool InputAction::Source::Uses(int c) const {
    if (!composite) return InputControlPath::Affects(c, control);
    for (auto& p : parts)
        if (InputControlPath::Affects(c, p.second)) return true;
    return false;
}

// The path is parsed before either list grows, so a refused binding leaves the action unchanged.
bool InputAction::AddBinding(const InputBinding& binding, std::string* error) {
    auto control = InputControlPath::Parse(binding.path);
    if (!control) {
        if (error) *error = "unknown control path \"" + binding.path + "\"";
        return false;
    }
    bindings_.push_back(binding);
    Source s;
    s.control = *control;
    sources_.push_back(std::move(s));
    return true;
}

bool InputAction::AddComposite(const InputBinding& binding, CompositeMode mode) {
    bindings_.push_back(binding);
    Source s;
    s.composite = true;
    s.mode = mode;
    sources_.push_back(std::move(s));
    return true;
}

// Parts join the last source, so they must directly follow their composite. bindings_ grows by one
// per part and sources_ does not: a composite with four parts makes five bindings but one source,
// so an index into one list does not fit the other.
bool InputAction::AddCompositePart(const InputBinding& binding, std::string* error) {
    if (sources_.empty() || !sources_.back().composite) {
        if (error) *error = "composite part \"" + binding.name + "\" follows no composite";
        return false;
    }
    Part part;
    std::string n;
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char c : binding.name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == "up") part = Part::Up;
    else if (n == "down") part = Part::Down;
    else if (n == "left") part = Part::Left;
    else if (n == "right") part = Part::Right;
    else {
        if (error) *error = "unknown 2D vector part \"" + binding.name + "\" (up, down, left or right)";
        return false;
    }
    auto control = InputControlPath::Parse(binding.path);
    if (!control) {
        if (error) *error = "unknown control path \"" + binding.path + "\"";
        return false;
    }
    if (InputControlPath::Kind(*control) == InputControlKind::Vector) {
        if (error) *error = "2D vector part \"" + binding.name + "\" needs a button or axis, not \"" + binding.path + "\"";
        return false;
    }
    bindings_.push_back(binding);
    sources_.back().parts.emplace_back(part, *control);
    return true;
}

void InputAction::Refresh(Source& s) const {
    if (!system_) return;
    if (!s.composite) {
        s.value = system_->ReadControl(s.control);
        s.actuation = system_->Actuation(s.control);
        s.drivingControl = s.control;
        return;
    }
    // Each direction takes its most actuated control.
    float dir[4] = {0.f, 0.f, 0.f, 0.f};
    int dirControl[4] = {-1, -1, -1, -1};
    for (auto& [part, control] : s.parts) {
        float v = system_->Actuation(control);
        if (s.mode != CompositeMode::Analog) v = v >= InputSystem::kPressPoint ? 1.f : 0.f;
        int i = static_cast<int>(part);
        // The strict test keeps the earlier part on a tie and leaves dirControl at -1 for a
        // direction at rest.
        if (v > dir[i]) {
            dir[i] = v;
            dirControl[i] = control;
        }
    }
    // Indexes follow Part: up, down, left, right. Up and right held give (1, 1) in the digital
    // modes, length about 1.41; DigitalNormalized makes it about (0.71, 0.71) with actuation 1.
    // Left and right held together cancel to 0.
    Vec2 v(dir[3] - dir[2], dir[0] - dir[1]);
    float len = glm::length(v);
    if (s.mode == CompositeMode::DigitalNormalized && len > 0.f) {
        v /= len;
        len = 1.f;
    }
    s.value = v;
    s.actuation = len;
    s.drivingControl = -1;
    for (int i = 0; i < 4; ++i)
        if (dirControl[i] >= 0 && (s.drivingControl < 0 || dir[i] > system_->Actuation(s.drivingControl)))
            s.drivingControl = dirControl[i];
}

void InputAction::Enable() {
    if (enabled()) return;
    World* world = World::currentOrNull();
    if (!world) {
        Log::Error("InputAction \"" + name_ + "\": Enable without a World; the action stays disabled");
        return;
    }
    system_ = &world->GetSystem<InputSystem>();
    ++epoch_;
    phase_ = Phase::Waiting;
    value_ = Vec2(0.f);
    driver_ = -1;
    control_ = -1;
    pressed_ = false;
    bool check = initialStateCheck_ || type_ == Type::Value;
    // Needs system_ set, as Refresh returns early without it. With no check wanted, a source
    // already actuated is suppressed, so a button held across Enable fires nothing until it has
    // been let go.
    for (auto& s : sources_) {
        Refresh(s);
        s.suppressed = !check && s.actuation > 0.f;
    }
    system_->Register(this, check);
}

void InputAction::Disable() {
    if (!enabled()) return;
    ++epoch_;
    unsigned epoch = epoch_;
    bool inProgress = phase_ == Phase::Started || phase_ == Phase::Performed;
    bool wasPressed = pressed_;
    int control = control_;
    value_ = Vec2(0.f);
    pressed_ = false;
    driver_ = -1;
    if (wasPressed && system_) releasedFrame_ = system_->frame();
    if (inProgress) {
        // Canceled counts as enabled but not as in progress, so a nested Disable finishes without
        // a second cancel. It also moves epoch_, and this outer call then leaves the state alone.
        phase_ = Phase::Canceled;
        CallbackContext ctx(*this, Phase::Canceled, control);
        canceled.Invoke(ctx);
        if (epoch != epoch_) return;  // re-enabled from its own cancel
    }
    phase_ = Phase::Disabled;
    control_ = -1;
    if (system_) system_->Unregister(this);
    system_ = nullptr;
}

// Lets go of the system without callbacks or Unregister; with system_ null the destructor makes no
// call on it either.
void InputAction::Detach() {
    system_ = nullptr;
    phase_ = Phase::Disabled;
    value_ = Vec2(0.f);
    pressed_ = false;
    driver_ = -1;
    ++epoch_;
}

void InputAction::OnControlChanged(int control) {
    int changed = -1;
    for (size_t i = 0; i < sources_.size(); ++i) {
        Source& s = sources_[i];
        if (!s.Uses(control)) continue;
        Refresh(s);
        // Lifted only at zero and before Evaluate, so the next actuation counts as a new one.
        if (s.suppressed && s.actuation == 0.f) s.suppressed = false;
        // With several matching sources the last index stays, which decides what a PassThrough
        // action reports; the other types compare all sources anyway.
        changed = static_cast<int>(i);
    }
    if (changed >= 0) Evaluate(changed);
}

void InputAction::RunInitialStateCheck() {
    if (!enabled()) return;
    for (auto& s : sources_) Refresh(s);
    Evaluate(-1);
}

// False means the callback enabled, disabled or detached the action: phase_ and the rest then
// belong to the newer state, and the caller must not write over them.
bool InputAction::Fire(Callback& cb, Phase phase) {
    unsigned epoch = epoch_;
    phase_ = phase;
    CallbackContext ctx(*this, phase, control_);
    cb.Invoke(ctx);
    return epoch == epoch_;
}

void InputAction::UpdatePressed(float actuation) {
    long long frame = system_ ? system_->frame() : -1;
    // Between the release level and the press point pressed_ keeps its value, so an actuation
    // hovering near one threshold does not flicker.
    if (!pressed_ && actuation >= InputSystem::kPressPoint) {
        pressed_ = true;
        pressedFrame_ = frame;
    } else if (pressed_ && actuation < InputSystem::kPressPoint * InputSystem::kReleaseFactor) {
        pressed_ = false;
        releasedFrame_ = frame;
    }
}

void InputAction::Evaluate(int changedSource) {
    if (!enabled() || !system_) return;

    if (type_ == Type::PassThrough) {
        if (changedSource < 0) {
            // Initial check: report what is held, nothing when all is at rest.
            for (size_t i = 0; i < sources_.size(); ++i)
                if (!sources_[i].suppressed && sources_[i].actuation > 0.f) {
                    changedSource = static_cast<int>(i);
                    break;
                }
            if (changedSource < 0) return;
        }
        const Source& s = sources_[changedSource];
        if (s.suppressed) return;
        driver_ = changedSource;
        value_ = s.value;
        control_ = s.drivingControl;
        UpdatePressed(s.actuation);
        Fire(performed, Phase::Performed);
        return;
    }

    int best = -1;
    float bestActuation = 0.f;
    // Starting from the current driver, with a strict test below, keeps it on a tie: source 1
    // driving at 0.5 stays against source 0 at 0.5 and gives way when that reaches 0.6.
    if (driver_ >= 0 && !sources_[driver_].suppressed) {
        best = driver_;
        bestActuation = sources_[driver_].actuation;
    }
    for (size_t i = 0; i < sources_.size(); ++i) {
        const Source& s = sources_[i];
        if (!s.suppressed && s.actuation > bestActuation) {
            best = static_cast<int>(i);
            bestActuation = s.actuation;
        }
    }
    if (bestActuation <= 0.f) best = -1;
    Vec2 value = best >= 0 ? sources_[best].value : Vec2(0.f);
    int control = best >= 0 ? sources_[best].drivingControl : control_;
    UpdatePressed(bestActuation);

    bool inProgress = phase_ == Phase::Started || phase_ == Phase::Performed;
    if (best < 0) {
        if (!inProgress) return;
        // The value is zeroed before Fire and control_ cleared after it, so canceled callbacks
        // read zero but still learn the last driving control.
        value_ = Vec2(0.f);
        driver_ = -1;
        if (!Fire(canceled, Phase::Canceled)) return;
        phase_ = Phase::Waiting;
        control_ = -1;
        return;
    }
    driver_ = best;
    control_ = control;

    if (type_ == Type::Value) {
        if (!inProgress) {
            value_ = value;
            if (!Fire(started, Phase::Started)) return;
            Fire(performed, Phase::Performed);
        } else if (value != value_) {
            value_ = value;
            Fire(performed, Phase::Performed);
        }
        return;
    }

    // Button.
    value_ = value;
    // A source that goes straight past the press point takes this step and the next in one call;
    // one that stops short of it gets started only.
    if (!inProgress) {
        if (!Fire(started, Phase::Started)) return;
    }
    if (phase_ == Phase::Started && pressed_) {
        Fire(performed, Phase::Performed);
    } else if (phase_ == Phase::Performed && !pressed_) {
        // No callback here, so pressing again without reaching zero gives performed a second time
        // with no canceled between.
        phase_ = Phase::Started;  // let go below the release point, still actuated
    }
}

}  // namespace engine
