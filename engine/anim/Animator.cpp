/*
 * Keeps the playback state of an animator as plain bookkeeping: which state each layer is in, how
 * far it has played and which fade is running. Direct requests look up their layer and end in
 * Enter, the one place that switches a layer's state; triggers are only stored and reach Enter in
 * the next Update. Update fires trigger transitions first and then advances all layers. OnEnable
 * puts each layer back into its default state but leaves parameters as they are. Read accessors
 * answer a missing layer or parameter with a neutral value instead of failing.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

namespace engine {

namespace {
// Accessors that return a reference need an object that outlives the call when the layer does not
// exist.
const std::string kEmpty;

const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}
}  // namespace

int Animator::AddLayer(std::string name, float weight) {
    Layer l;
    l.name = std::move(name);
    l.weight = std::clamp(weight, 0.f, 1.f);
    layers_.push_back(std::move(l));
    return layerCount() - 1;
}

// Layers up to the given index are created as needed: layer 2 on an empty animator makes "Layer 0"
// to "Layer 2". The first state of a layer becomes its default. A name already present in the
// layer is ignored, and the first length stays.
void Animator::AddState(std::string name, int layer, float lengthSeconds) {
    if (layer < 0) {
        Log::Warning("Animator on '" + this->name() + "': state '" + name + "' added to invalid layer " +
                     std::to_string(layer));
        return;
    }
    while (layerCount() <= layer) AddLayer("Layer " + std::to_string(layerCount()));
    Layer& l = layers_[static_cast<size_t>(layer)];
    if (FindState(l, name)) return;
    // A length of zero or less becomes one second, because Update divides by it.
    l.states.push_back({std::move(name), lengthSeconds > 0.f ? lengthSeconds : 1.f});
    // The name is read back from the stored state, since the parameter has been moved from.
    if (l.defaultState.empty()) l.defaultState = l.states.back().name;
    // Added after the animator woke (a component added at run time): enter at once.
    if (l.current.empty() && isActiveAndEnabled() && enabledSinceWake_) Enter(l, l.states.back(), 0.f, 0.f);
}

void Animator::SetDefaultState(const std::string& name, int layer) {
    Layer* l = LayerAt(layer);
    if (!l || !FindState(*l, name)) {
        Log::Warning("Animator on '" + this->name() + "': no state '" + name + "' in layer " +
                     std::to_string(layer) + " to make the default");
        return;
    }
    // The playing state is not touched; the new default is used at the next OnEnable.
    l->defaultState = name;
}

void Animator::AddParameter(std::string name, AnimatorParameterType type) {
    for (auto& p : parameters_)
        if (p.name == name) {
            // Only the type changes, the stored values stay. Bool and Trigger share boolValue, so
            // a true bool redeclared as a trigger is a set trigger.
            p.type = type;
            return;
        }
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = type;
    parameters_.push_back(std::move(p));
}

// An empty from matches any current state. The target is not checked here, so transitions may be
// added before their states; Update skips those whose target it cannot find.
void Animator::AddTriggerTransition(std::string trigger, std::string to, int layer, std::string from,
                                    float seconds) {
    if (!HasParameter(trigger)) AddParameter(trigger, AnimatorParameterType::Trigger);
    triggerTransitions_.push_back({std::move(trigger), std::move(from), std::move(to), layer, seconds});
}

void Animator::SetBone(std::string name, Transform* bone) { bones_[std::move(name)] = bone; }

Transform* Animator::GetBoneTransform(const std::string& name) const {
    auto it = bones_.find(name);
    return it == bones_.end() ? nullptr : it->second.get();
}

// ---- playback ----

Animator::Layer* Animator::LayerAt(int layer) {
    if (layer < 0 || layer >= layerCount()) return nullptr;
    return &layers_[static_cast<size_t>(layer)];
}

const Animator::Layer* Animator::LayerAt(int layer) const {
    if (layer < 0 || layer >= layerCount()) return nullptr;
    return &layers_[static_cast<size_t>(layer)];
}

// The pointer refers into the layer's own list, so adding a state may invalidate it.
const AnimatorState* Animator::FindState(const Layer& l, const std::string& name) const {
    for (auto& s : l.states)
        if (s.name == name) return &s;
    return nullptr;
}

// With kAnyLayer the lowest layer that has the state wins. A specific layer is taken literally,
// with no fallback to others. A result of 0 or more guarantees that FindState succeeds there,
// which callers rely on when they dereference it; -1 means the failure has been logged.
int Animator::ResolveLayer(const std::string& state, int layer, const char* op) const {
    if (layer == kAnyLayer) {
        for (int i = 0; i < layerCount(); ++i)
            if (FindState(layers_[static_cast<size_t>(i)], state)) return i;
    } else if (const Layer* l = LayerAt(layer); l && FindState(*l, state)) {
        return layer;
    }
    Log::Warning(std::string("Animator.") + op + " on '" + name() + "': state '" + state + "' could not be found" +
                 (layer == kAnyLayer ? std::string() : " in layer " + std::to_string(layer)));
    return -1;
}

// Switches a layer to a state, with or without a fade. A fade needs something to fade from, so on
// a layer with no current state it becomes an immediate switch. Interrupting a fade keeps only its
// target: during A to B, entering C leaves B as previous and forgets A.
void Animator::Enter(Layer& l, const AnimatorState& s, float normalizedTime, float transitionSeconds) {
    // Must come before current is overwritten.
    l.previous = transitionSeconds > 0.f ? l.current : std::string();
    l.current = s.name;
    l.currentLength = s.length;
    l.time = normalizedTime;
    l.transitionSeconds = l.previous.empty() ? 0.f : transitionSeconds;
    l.transitionElapsed = 0.f;
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    // Traced before the lookup, so requests for unknown states show up too.
    TraceOp("Play", state, layer, 0.f);
    int index = ResolveLayer(state, layer, "Play");
    if (index < 0) return;
    Layer& l = layers_[static_cast<size_t>(index)];
    Enter(l, *FindState(l, state), normalizedTime, 0.f);
}

void Animator::CrossFade(const std::string& state, float normalizedTransition, int layer) {
    StartTransition(state, normalizedTransition, false, layer);
}

void Animator::CrossFadeInFixedTime(const std::string& state, float seconds, int layer) {
    StartTransition(state, seconds, true, layer);
}

void Animator::StartTransition(const std::string& state, float amount, bool fixedTime, int layer) {
    const char* op = fixedTime ? "CrossFadeInFixedTime" : "CrossFade";
    TraceOp(op, state, layer, amount);
    int index = ResolveLayer(state, layer, op);
    if (index < 0) return;
    Layer& l = layers_[static_cast<size_t>(index)];
    const AnimatorState& s = *FindState(l, state);
    // A normalized amount is a fraction of the target state's length: 0.25 of a 2 s state is 0.5
    // s. In fixed time 0.25 is simply 0.25 s. Negative amounts become 0, which Enter treats as an
    // immediate switch.
    float seconds = std::max(0.f, fixedTime ? amount : amount * s.length);
    Enter(l, s, 0.f, seconds);
}

void Animator::OnEnable() {
    enabledSinceWake_ = true;
    for (auto& l : layers_) {
        // Cleared first, so a layer whose default cannot be found ends up with no state instead of
        // resuming the old one.
        l.current.clear();
        l.previous.clear();
        l.transitionSeconds = l.transitionElapsed = 0.f;
        if (const AnimatorState* s = FindState(l, l.defaultState)) Enter(l, *s, 0.f, 0.f);
    }
}

void Animator::Update() {
    // Transitions are tried in the order they were added, and each sees the result of those before
    // it. With A to B on one trigger and B to C on another, both set, a single Update ends in C.
    for (auto& t : triggerTransitions_) {
        AnimatorParameter* p = nullptr;
        for (auto& q : parameters_)
            if (q.name == t.trigger && q.type == AnimatorParameterType::Trigger) p = &q;
        Layer* l = LayerAt(t.layer);
        // A trigger that is set while no transition fits is not lost; it waits for a later Update.
        if (!p || !p->boolValue || !l || (!t.from.empty() && l->current != t.from)) continue;
        const AnimatorState* s = FindState(*l, t.to);
        if (!s) continue;
        // The first transition that fires uses up the trigger, so later ones with the same trigger
        // do not fire. This comes after the target check, so a missing target leaves the trigger
        // set.
        p->boolValue = false;
        Enter(*l, *s, 0.f, t.seconds);
    }
    // Speed scales fades as well as playback. At speed 0 time stands still, but the triggers above
    // still fire.
    float dt = Time::deltaTime() * speed;
    for (auto& l : layers_) {
        if (l.current.empty()) continue;
        // Counted in state lengths, not seconds: 0.5 s of a 2 s state adds 0.25. The value is not
        // wrapped at 1, so 2.5 means two and a half lengths. A state entered above already
        // advances in this same frame.
        l.time += dt / l.currentLength;
        if (l.transitionSeconds > 0.f) {
            l.transitionElapsed += dt;
            if (l.transitionElapsed >= l.transitionSeconds) {
                l.previous.clear();
                l.transitionSeconds = l.transitionElapsed = 0.f;
            }
        }
    }
}

// ---- parameters ----

const AnimatorParameter* Animator::FindParam(const std::string& name) const {
    for (auto& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}

// Lookup for the setters. A parameter of another type gives null, and the setter then changes
// nothing. An unknown name is declared on the spot with the type asked for, so the set still takes
// effect; the warning comes once per name.
AnimatorParameter* Animator::Param(const std::string& name, AnimatorParameterType type, const char* op) {
    for (auto& p : parameters_) {
        if (p.name != name) continue;
        if (p.type != type) {
            Log::Warning(std::string("Animator.") + op + " on '" + this->name() + "': parameter '" + name +
                         "' is a " + TypeName(p.type) + ", not a " + TypeName(type));
            return nullptr;
        }
        return &p;
    }
    if (warnedParameters_.insert(name).second)
        Log::Warning(std::string("Animator.") + op + " on '" + this->name() + "': parameter '" + name +
                     "' does not exist; declared as a " + TypeName(type));
    AddParameter(name, type);
    return &parameters_.back();
}

void Animator::SetTrigger(const std::string& name) {
    TraceOp("SetTrigger", name, kAnyLayer, 0.f);
    // Stays set until a transition uses it or ResetTrigger clears it.
    if (auto* p = Param(name, AnimatorParameterType::Trigger, "SetTrigger")) p->boolValue = true;
}

void Animator::ResetTrigger(const std::string& name) {
    if (auto* p = Param(name, AnimatorParameterType::Trigger, "ResetTrigger")) p->boolValue = false;
}

// Like the other getters, this goes through FindParam, so asking about an unknown name neither
// declares it nor warns.
bool Animator::IsTriggerSet(const std::string& name) const {
    const auto* p = FindParam(name);
    return p && p->type == AnimatorParameterType::Trigger && p->boolValue;
}

void Animator::SetInteger(const std::string& name, int value) {
    if (auto* p = Param(name, AnimatorParameterType::Int, "SetInteger")) p->intValue = value;
}

int Animator::GetInteger(const std::string& name) const {
    const auto* p = FindParam(name);
    return p && p->type == AnimatorParameterType::Int ? p->intValue : 0;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (auto* p = Param(name, AnimatorParameterType::Bool, "SetBool")) p->boolValue = value;
}

bool Animator::GetBool(const std::string& name) const {
    const auto* p = FindParam(name);
    return p && p->type == AnimatorParameterType::Bool && p->boolValue;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (auto* p = Param(name, AnimatorParameterType::Float, "SetFloat")) p->floatValue = value;
}

float Animator::GetFloat(const std::string& name) const {
    const auto* p = FindParam(name);
    return p && p->type == AnimatorParameterType::Float ? p->floatValue : 0.f;
}

bool Animator::HasParameter(const std::string& name) const { return FindParam(name) != nullptr; }

// ---- layers and readable state ----

int Animator::GetLayerIndex(const std::string& name) const {
    // Names are not forced to be unique; the lowest index wins.
    for (int i = 0; i < layerCount(); ++i)
        if (layers_[static_cast<size_t>(i)].name == name) return i;
    return -1;
}

const std::string& Animator::GetLayerName(int layer) const {
    const Layer* l = LayerAt(layer);
    return l ? l->name : kEmpty;
}

float Animator::GetLayerWeight(int layer) const {
    const Layer* l = LayerAt(layer);
    return l ? l->weight : 0.f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    Layer* l = LayerAt(layer);
    if (!l) {
        Log::Warning("Animator.SetLayerWeight on '" + name() + "': no layer " + std::to_string(layer));
        return;
    }
    // The base layer keeps the weight given to it in AddLayer; setting it is silently ignored.
    if (layer == 0) return;
    l->weight = std::clamp(weight, 0.f, 1.f);
}

bool Animator::HasState(int layer, const std::string& name) const {
    const Layer* l = LayerAt(layer);
    return l && FindState(*l, name);
}

// The span views the layer's own list, so it must not be kept across AddState.
std::span<const AnimatorState> Animator::states(int layer) const {
    const Layer* l = LayerAt(layer);
    if (!l) return {};
    return l->states;
}

// The reference follows the layer: after the next switch it reads as the new state, so copy it to
// remember the old one.
const std::string& Animator::currentState(int layer) const {
    const Layer* l = LayerAt(layer);
    return l ? l->current : kEmpty;
}

float Animator::normalizedTime(int layer) const {
    const Layer* l = LayerAt(layer);
    return l ? l->time : 0.f;
}

bool Animator::isInTransition(int layer) const {
    const Layer* l = LayerAt(layer);
    return l && l->transitionSeconds > 0.f;
}

const std::string& Animator::previousState(int layer) const {
    const Layer* l = LayerAt(layer);
    return l ? l->previous : kEmpty;
}

float Animator::transitionProgress(int layer) const {
    const Layer* l = LayerAt(layer);
    // With no fade running, the current state counts as fully blended in, hence 1 and not 0.
    // Otherwise 0.3 s into a 1.2 s fade gives 0.25.
    if (!l || l->transitionSeconds <= 0.f) return 1.f;
    return std::min(1.f, l->transitionElapsed / l->transitionSeconds);
}

// The layer is logged as requested, so it can be kAnyLayer. The duration is the raw amount: a
// fraction for CrossFade, seconds for CrossFadeInFixedTime. SetTrigger has neither.
void Animator::TraceOp(const char* op, const std::string& what, int layer, float duration) const {
    if (!Trace::Enabled()) return;
    Json j;
    j["object"] = name();
    j["op"] = op;
    j[std::string_view(op) == "SetTrigger" ? "trigger" : "state"] = what;
    if (std::string_view(op) != "SetTrigger") j["layer"] = layer;
    if (std::string_view(op).starts_with("CrossFade")) j["duration"] = duration;
    Trace::Emit("anim", std::move(j));
}

}  // namespace engine
