#pragma once
// State model of an animated object: named states per layer, parameters,
// triggers and layer weights. No pose or skinning is computed; the current
// state, its normalized time and the transition in progress are data that the
// desktop renderer and tests read.
//
// Scene data fills it: AddLayer/AddState/SetDefaultState/AddParameter and,
// for rigs, SetBone. Each time the animator becomes enabled every layer
// enters its default state (the first state added unless set otherwise).
// Play/CrossFade/SetTrigger emit a trace record of kind "anim".
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InlineVector.h"
#include "engine/core/Transform.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorState {
    std::string name;
    float length = 1.f;  // seconds at speed 1
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float floatValue = 0.f;
    int intValue = 0;
    bool boolValue = false;  // also the trigger's "set" flag
};

// A transition taken when `trigger` is set while the layer is in `from`
// (empty: any state). Taking it consumes the trigger.
struct AnimatorTriggerTransition {
    std::string trigger;
    std::string from;
    std::string to;
    int layer = 0;
    float seconds = 0.f;
};

class Animator : public Component {
public:
    static constexpr int kAnyLayer = -1;

    float speed = 1.f;

    // ---- scene data ----
    // Returns the new layer's index. Layer 0 ("Base Layer", weight 1) always exists.
    int AddLayer(std::string name, float weight = 0.f);
    // Layers up to `layer` are created as needed.
    void AddState(std::string name, int layer = 0, float lengthSeconds = 1.f);
    void SetDefaultState(const std::string& name, int layer = 0);
    void AddParameter(std::string name, AnimatorParameterType type);
    void AddTriggerTransition(std::string trigger, std::string to, int layer = 0, std::string from = {},
                              float seconds = 0.f);
    void SetBone(std::string name, Transform* bone);

    // ---- playback ----
    // layer kAnyLayer: the first layer that has the state.
    void Play(const std::string& state, int layer = kAnyLayer, float normalizedTime = 0.f);
    // Transition length as a fraction of the target state's length.
    void CrossFade(const std::string& state, float normalizedTransition, int layer = kAnyLayer);
    // Transition length in seconds.
    void CrossFadeInFixedTime(const std::string& state, float seconds, int layer = kAnyLayer);

    // ---- parameters ----
    // Setting an undeclared parameter declares it (with one warning per name);
    // setting a parameter of another type is a warning and changes nothing.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    bool HasParameter(const std::string& name) const;
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }

    // ---- layers ----
    int layerCount() const { return static_cast<int>(layers_.size()); }
    int GetLayerIndex(const std::string& name) const;  // -1 when absent
    const std::string& GetLayerName(int layer) const;
    float GetLayerWeight(int layer) const;
    // Clamped to [0, 1]; the base layer's weight stays 1.
    void SetLayerWeight(int layer, float weight);

    // ---- readable state ----
    bool HasState(int layer, const std::string& name) const;
    std::span<const AnimatorState> states(int layer) const;
    // Empty when the layer has no state or does not exist.
    const std::string& currentState(int layer = 0) const;
    float normalizedTime(int layer = 0) const;
    bool isInTransition(int layer = 0) const;
    // The state faded from while a transition is in progress.
    const std::string& previousState(int layer = 0) const;
    float transitionProgress(int layer = 0) const;  // 0..1, 1 when none

    Transform* GetBoneTransform(const std::string& name) const;

    void OnEnable() override;
    void Update() override;

private:
    struct Layer {
        std::string name;
        float weight = 0.f;
        InlineVector<AnimatorState, 4> states;  // a rebuilt copy's few states allocate nothing
        std::string defaultState;
        std::string current;
        float currentLength = 1.f;
        float time = 0.f;  // normalized
        std::string previous;
        float transitionSeconds = 0.f;
        float transitionElapsed = 0.f;
    };

    Layer* LayerAt(int layer);
    const Layer* LayerAt(int layer) const;
    const AnimatorState* FindState(const Layer& l, const std::string& name) const;
    // Resolves kAnyLayer; -1 with a warning when no layer has the state.
    int ResolveLayer(const std::string& state, int layer, const char* op) const;
    void Enter(Layer& l, const AnimatorState& s, float normalizedTime, float transitionSeconds);
    void StartTransition(const std::string& state, float amount, bool fixedTime, int layer);
    AnimatorParameter* Param(const std::string& name, AnimatorParameterType type, const char* op);
    const AnimatorParameter* FindParam(const std::string& name) const;
    void TraceOp(const char* op, const std::string& what, int layer, float duration) const;

    InlineVector<Layer, 2> layers_{Layer{"Base Layer", 1.f, {}, {}, {}, 1.f, 0.f, {}, 0.f, 0.f}};
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorTriggerTransition> triggerTransitions_;
    std::unordered_map<std::string, Ref<Transform>> bones_;
    std::unordered_set<std::string> warnedParameters_;
    bool enabledSinceWake_ = false;
};

}  // namespace engine
