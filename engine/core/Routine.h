#pragma once
// Waiting routines on C++20 coroutines.
//
//   Routine Blink(Ref<Renderer> r) {
//       for (int i = 0; i < 5; ++i) { ...; co_await Seconds(0.1f); }
//   }
//   RoutineHandle h = StartRoutine(*this, Blink(renderer));
//
// StartRoutine runs the body at once up to its first wait. Waits are checked
// once a frame, at the routine step of the frame loop, and never resume in the
// frame they were entered. A routine dies when its host object is deactivated
// or destroyed, or when the component that started it is destroyed (not when
// that component is disabled). A parent awaiting a sub-routine resumes in the
// frame the sub-routine ends. Across a wait, hold Refs, never raw pointers:
// the world may have changed.
#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Component;
struct RoutineState;

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool valid() const { return state_ != nullptr; }
    bool finished() const;
    bool running() const { return valid() && !finished(); }
    void Reset() { state_.reset(); }
    const std::shared_ptr<RoutineState>& state() const { return state_; }
    bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }

    // co_await StartRoutine(...) waits for the sub-routine to finish.
    bool await_ready() const noexcept { return !running(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const;
    void await_resume() const noexcept {}

private:
    std::shared_ptr<RoutineState> state_;
};

// Memory of routine frames and routine states, kept by size class on the
// thread that freed it for the next routine, so that starting one in a steady
// frame allocates nothing. Blocks above 2 KiB come from the heap each time.
class RoutineMemory {
public:
    static void* Take(std::size_t size);
    static void Give(void* p, std::size_t size) noexcept;
};

template <class T>
struct RoutineAllocator {
    using value_type = T;
    RoutineAllocator() = default;
    template <class U>
    RoutineAllocator(const RoutineAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(RoutineMemory::Take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { RoutineMemory::Give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const RoutineAllocator<U>&) const {
        return true;
    }
};

class Routine {
public:
    struct promise_type {
        static void* operator new(std::size_t size) { return RoutineMemory::Take(size); }
        static void operator delete(void* p, std::size_t size) noexcept { RoutineMemory::Give(p, size); }
        RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    Handle h_;
};

enum class WaitKind { None, Seconds, SecondsRealtime, NextFrame, Until, While, Child };

struct RoutineState : std::enable_shared_from_this<RoutineState> {
    Routine::Handle handle;
    std::shared_ptr<LifeBlock> hostLife;
    GameObject* host = nullptr;
    // The component that started it (empty when started on an object): the
    // routine dies with it.
    std::shared_ptr<LifeBlock> ownerLife;
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;
    long long enteredFrame = 0;
    std::function<bool()> predicate;
    std::shared_ptr<RoutineState> child;
    // The routine awaiting this one, resumed as soon as this one ends.
    std::weak_ptr<RoutineState> awaiter;
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
};

// Wait for a scaled time in seconds (frozen while the time scale is 0).
// (Constructors rather than aggregates: `Seconds(t)` then builds with every
// C++20 compiler, not only those that take parenthesised aggregate init.)
struct Seconds {
    constexpr Seconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};
// Wait for unscaled (real) seconds.
struct SecondsRealtime {
    constexpr SecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};
// GCC 12 mishandles temporaries with non-trivial destructors in a co_await
// expression that suspends (they are destroyed twice). So the awaiters hold
// only a slot number into a side table where the predicate waits until the
// suspension, and a predicate written in the co_await expression itself must
// be trivially destructible (capture by reference, raw pointer or value of
// plain types). A predicate that captures a Ref or a string is named first:
//     auto loaded = [self, name] { return self && self->IsLoaded(name); };
//     co_await Until(loaded);
class PendingPredicates {
public:
    static int Put(std::function<bool()> predicate);
    static std::function<bool()> Take(int slot);
};

// Resumes on the first frame the predicate holds (checked once a frame).
template <class F>
constexpr bool kSafeAwaitPredicate = std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::decay_t<F>>;

struct Until {
    template <class F>
    Until(F&& predicate) : slot(PendingPredicates::Put(std::function<bool()>(std::forward<F>(predicate)))) {
        static_assert(kSafeAwaitPredicate<F>, "name a predicate that captures non-trivial values before co_await");
    }
    int slot;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};
// Resumes on the first frame the predicate no longer holds.
struct While {
    template <class F>
    While(F&& predicate) : slot(PendingPredicates::Put(std::function<bool()>(std::forward<F>(predicate)))) {
        static_assert(kSafeAwaitPredicate<F>, "name a predicate that captures non-trivial values before co_await");
    }
    int slot;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};
static_assert(std::is_trivially_copyable_v<Until> && std::is_trivially_destructible_v<Until>);

template <class P>
void RoutineHandle::await_suspend(std::coroutine_handle<P> h) const {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::Child;
    s->child = state_;
    state_->awaiter = s->weak_from_this();
}

// Starts a routine hosted by the object of `host` (and, for a component, owned
// by it). Returns an empty handle when the host is inactive (the routine is
// not run, as the engine refuses it).
RoutineHandle StartRoutine(Component& host, Routine routine);
RoutineHandle StartRoutine(GameObject& host, Routine routine);
// No-op on an empty or finished handle.
void StopRoutine(RoutineHandle& handle);
void StopAllRoutines(GameObject& host);
void StopAllRoutines(Component& host);

// Delayed call by name: fires after `delay` scaled seconds even while the host
// is inactive; dropped when the host component or its object is destroyed.
void Invoke(Component& host, std::string name, float delay, std::function<void()> fn);
void InvokeRepeating(Component& host, std::string name, float delay, float rate, std::function<void()> fn);
void CancelInvoke(Component& host, const std::string& name);
void CancelInvoke(Component& host);
bool IsInvoking(Component& host, const std::string& name);

}  // namespace engine
