#pragma once
// Base of every behaviour attached to a GameObject.
//
// Hook contracts (the World calls them; never call them yourself):
//   Awake        once, when the object is first active in the hierarchy (after the
//                whole scene or prefab has been built and its fields set)
//   OnEnable     each time the component becomes enabled on an active object
//   Start        once, before the component's first FixedUpdate or Update, only
//                once it is enabled and its object active
//   FixedUpdate  each fixed step (0.02 s of scaled time), enabled + active only
//   Update       each frame, enabled + active only
//   LateUpdate   each frame after routines, enabled + active only
//   OnTriggerEnter  a trigger pair started overlapping; reaches every component
//                of both objects, enabled or not
//   OnDisable    when it stops being enabled-and-active, and before OnDestroy
//   OnDestroy    once, when its object (or itself) is destroyed, if it was awake
// Hooks must be declared public in subclasses: AddComponent<T> detects which
// per-frame phases T overrides and lists it only for those.
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct PointerEventData;

enum Phase : uint32_t {
    kPhaseUpdate = 1u << 0,
    kPhaseLateUpdate = 1u << 1,
    kPhaseFixedUpdate = 1u << 2,
};

// Pointer hooks a component type overrides, kept with its phases; the UI event
// system sends a pointer event only to components that override its hook.
enum PointerHook : uint32_t {
    kHookPointerDown = 1u << 8,
    kHookPointerUp = 1u << 9,
    kHookPointerClick = 1u << 10,
    kHookPointerEnter = 1u << 11,
    kHookPointerExit = 1u << 12,
    kHookBeginDrag = 1u << 13,
    kHookDrag = 1u << 14,
    kHookEndDrag = 1u << 15,
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Pointer events from the UI event system.
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual void OnPointerEnter(PointerEventData&) {}
    virtual void OnPointerExit(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}

    uint32_t phases() const { return phases_; }
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    bool destroyPending() const { return destroyPending_; }

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    uint32_t phases_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool inStartList_ = false;
    bool destroyPending_ = false;
    bool destroyed_ = false;
    bool reusableStorage_ = false;  // allocated as its own type, so its memory can take another of that type
    int phaseIndex_[3] = {-1, -1, -1};
};

// Which per-frame hooks T overrides, decided at compile time.
template <class T>
constexpr uint32_t DetectPhases() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kPhaseUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kPhaseLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kPhaseFixedUpdate;
    using PointerFn = void (Component::*)(PointerEventData&);
    if constexpr (!std::is_same_v<decltype(&T::OnPointerDown), PointerFn>) m |= kHookPointerDown;
    if constexpr (!std::is_same_v<decltype(&T::OnPointerUp), PointerFn>) m |= kHookPointerUp;
    if constexpr (!std::is_same_v<decltype(&T::OnPointerClick), PointerFn>) m |= kHookPointerClick;
    if constexpr (!std::is_same_v<decltype(&T::OnPointerEnter), PointerFn>) m |= kHookPointerEnter;
    if constexpr (!std::is_same_v<decltype(&T::OnPointerExit), PointerFn>) m |= kHookPointerExit;
    if constexpr (!std::is_same_v<decltype(&T::OnBeginDrag), PointerFn>) m |= kHookBeginDrag;
    if constexpr (!std::is_same_v<decltype(&T::OnDrag), PointerFn>) m |= kHookDrag;
    if constexpr (!std::is_same_v<decltype(&T::OnEndDrag), PointerFn>) m |= kHookEndDrag;
    return m;
}

}  // namespace engine
