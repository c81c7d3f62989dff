#pragma once
// Weak handles. Every engine object owns a small life block that outlives it;
// a Ref reads as empty once its target has been destroyed, so a field that
// points at a destroyed object behaves as absent instead of dangling.
//
// The world reuses the storage of destroyed prefab copies, life blocks
// included: a reused block gets a new generation, and a Ref reads its target
// only while the generation it was taken at is still the block's.
#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

struct LifeBlock {
    bool alive = true;
    uint32_t generation = 0;
};

class Object {
public:
    Object() : life_(TakeAdoptedLife()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<LifeBlock>& lifeBlock() const { return life_; }
    bool alive() const { return life_->alive; }
    uint32_t generation() const { return life_->generation; }
    // Marks the object dead for every Ref; memory is freed by its owner.
    void MarkDead() { life_->alive = false; }

private:
    friend class World;
    friend class GameObject;
    // A dead block made live again for the object now in its storage; every
    // handle taken before reads empty.
    void Revive() {
        ++life_->generation;
        life_->alive = true;
    }
    // The block the next Object constructed on this thread takes instead of a
    // new one (set by the world right before it builds into reused storage).
    static std::shared_ptr<LifeBlock>& AdoptedLife() {
        thread_local std::shared_ptr<LifeBlock> block;
        return block;
    }
    static std::shared_ptr<LifeBlock> TakeAdoptedLife() {
        std::shared_ptr<LifeBlock>& adopted = AdoptedLife();
        if (!adopted) return std::make_shared<LifeBlock>();
        std::shared_ptr<LifeBlock> block = std::move(adopted);
        ++block->generation;
        block->alive = true;
        return block;
    }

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
            generation_ = other.generation();
        }
    }

    Ref& operator=(T* p) {
        Reset(p);
        return *this;
    }

    T* get() const { return life_ && life_->alive && life_->generation == generation_ ? ptr_ : nullptr; }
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
            generation_ = life_->generation;
        } else {
            life_.reset();
        }
    }
    const std::shared_ptr<LifeBlock>& lifeBlock() const { return life_; }
    uint32_t generation() const { return generation_; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeBlock> life_;
    uint32_t generation_ = 0;
};

// Dynamic cast through a Ref: empty when the target is gone or of another type.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace engine
