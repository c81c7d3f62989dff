/*
 * Keeps an object's components in one owning list and answers typed lookups over it, on the object
 * itself, down its children or up its parents. AddComponent builds a component, in reused memory
 * if some is offered, records what depends on the exact type, and hands it to AttachComponent,
 * which sets the owner and tells the World. The lookups use dynamic_cast and pass over components
 * flagged destroyed; searches through children can also leave out inactive objects.
 */
#pragma once
// A scene object: name, tag, layer, active flag, a Transform and owned
// components. Objects are owned by the World; hold them through Ref<>.
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class World;
struct Prefab;
struct FreeCopy;

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    void SetLayerRecursively(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    int sceneId() const { return sceneId_; }
    bool destroyPending() const { return destroyPending_; }

    // While a prefab copy is built into the storage of a destroyed one, a
    // component of the very same type is constructed in that one's memory.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        // Plain operator new guarantees only this alignment, and DropReusedStorage frees with
        // plain operator delete. An over-aligned T therefore skips reuse and takes the make_unique
        // path.
        constexpr bool reusable = alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__;
        std::unique_ptr<T> c;
        if (void* storage = reusable ? ReusedStorage(typeid(T)) : nullptr) {
            try {
                c.reset(::new (storage) T(std::forward<Args>(args)...));
            } catch (...) {
                // Placement new leaves the memory to its caller when the constructor throws, and c
                // is still empty, so the storage is freed here before the exception goes on.
                DropReusedStorage(storage);
                throw;
            }
        } else {
            c = std::make_unique<T>(std::forward<Args>(args)...);
        }
        T* raw = c.get();
        // Both fields are set before AttachComponent, since it may tell the World about the
        // component at once; raw is needed because the move empties c.
        raw->phases_ = DetectPhases<T>();
        raw->reusableStorage_ = reusable;
        AttachComponent(std::move(c));
        return raw;
    }

    // Returns the first match in list order. dynamic_cast accepts derived types too, so
    // GetComponent<Component>() on a new object yields its Transform, which the constructor put in
    // first.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Pre-order, self first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // An inactive object ends the search for its whole branch, so the children below it are
        // not visited either.
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* ch : transform_->children_)
            if (auto* t = ch->gameObject().template GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // The same into a list the caller keeps (cleared first).
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        CollectInChildren<T>(out, includeInactive);
    }
    // Starts at this object and climbs to the root; unlike the child searches it does not look at
    // the active flags.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent_)
            if (auto* c = t->gameObject().template GetComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Component;
    friend class Transform;
    void AttachComponent(std::unique_ptr<Component> c);
    static void* ReusedStorage(const std::type_info& type);
    static void DropReusedStorage(void* storage);
    // Appends without clearing, because the recursion fills one shared list; callers hand in an
    // empty one. An object's own matches come before those of its children.
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* ch : transform_->children_)
            ch->gameObject().template CollectInChildren<T>(out, includeInactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool destroyed_ = false;
    int sceneId_ = -1;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    const Prefab* copyOf_ = nullptr;  // set on the root of a prefab copy
    FreeCopy* keptIn_ = nullptr;      // while its storage is being kept for reuse
};

// Defined here because they need the complete GameObject. AddComponent sets gameObject_ only after
// T's constructor has returned, so these lookups are for use after construction.
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace engine
