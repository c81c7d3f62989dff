#pragma once
// Weak handles. Every engine object owns a small life block that outlives it;
// a Ref reads as empty once its target has been destroyed, so a field that
// points at a destroyed object behaves as absent instead of dangling.
#include <memory>
#include <type_traits>

namespace engine {

struct LifeBlock {
    bool alive = true;
};

class Object {
public:
    Object() : life_(std::make_shared<LifeBlock>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<LifeBlock>& lifeBlock() const { return life_; }
    bool alive() const { return life_->alive; }
    // Marks the object dead for every Ref; memory is freed by its owner.
    void MarkDead() { life_->alive = false; }

private:
    std::shared_ptr<LifeBlock> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    Ref(T& p) { Reset(&p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        if (U* u = other.get()) {
            ptr_ = u;
            life_ = other.lifeBlock();
        }
    }

    Ref& operator=(T* p) {
        Reset(p);
        return *this;
    }

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    void Reset(T* p = nullptr) {
        ptr_ = p;
        if (p) {
            life_ = static_cast<const Object*>(p)->lifeBlock();
        } else {
            life_.reset();
        }
    }
    const std::shared_ptr<LifeBlock>& lifeBlock() const { return life_; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeBlock> life_;
};

// Dynamic cast through a Ref: empty when the target is gone or of another type.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace engine
