#pragma once
// The scene-wide single instance of a component type, held by the type as a
// static member:
//
//   static engine::SingleInstance<GameManager> instance_;
//   void GameManager::Awake() { if (!instance_.Claim(*this)) return; ... }
//   void GameManager::OnDestroy() { ...; instance_.Release(*this); }
//
// The first copy to wake is the instance. A later copy destroys its whole
// object (at the end of the frame, as any Destroy) and is told to stay out, so
// a persistent instance outlives the copies a rebuilt scene brings. The
// instance clears at the first copy's destruction, never at a later copy's.
// Like any Ref it reads empty once the instance is gone.
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace engine {

template <class T>
class SingleInstance {
public:
    T* get() const { return instance_.get(); }
    T* operator->() const { return instance_.get(); }
    explicit operator bool() const { return static_cast<bool>(instance_); }
    const Ref<T>& ref() const { return instance_; }

    // For Awake: true when `self` is the instance (now or already). A later
    // copy has its object destroyed and gets false.
    bool Claim(T& self) {
        if (instance_ && instance_.get() != &self) {
            Destroy(&self.gameObject());
            return false;
        }
        instance_ = &self;
        return true;
    }

    // For OnDestroy: clears the instance when `self` is it and says so; a copy
    // that is not the instance changes nothing.
    bool Release(const T& self) {
        if (instance_.get() != &self) return false;
        instance_.Reset();
        return true;
    }

private:
    Ref<T> instance_;
};

}  // namespace engine
