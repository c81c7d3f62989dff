/*
 * Gives routine frames a per-thread block pool and turns each co_await into fields of the
 * routine's RoutineState. The await_suspend functions only record what is waited for; resuming is
 * left to the World, to which the start, stop and invoke calls forward. They reach the state
 * through the promise's pointer, which starts null, so it must be set before the body first runs.
 * Predicates stay in a slot table between building the awaiter and suspending.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 32;  // blocks of up to 2 KiB
constexpr std::size_t kKeptPerClass = 128;
// Made with the pool, before the first routine: routine states and most
// frames fit the four smallest classes (40 KiB in all), so that the first
// time more routines run at once than ever before (a boss's first fight)
// takes prepared memory.
constexpr std::size_t kPreparedClasses = 4;
constexpr std::size_t kPreparedPerClass = 64;

// The link is stored inside the free block itself, so the lists need no memory of their own.
struct FreeBlock {
    FreeBlock* next;
};
// Index i holds blocks of (i + 1) * 64 bytes, and counts[i] must match the length of the list at
// heads[i].
struct RoutinePool {
    FreeBlock* heads[kClasses] = {};
    std::size_t counts[kClasses] = {};
    RoutinePool();
    ~RoutinePool();
};
// Set when the thread's pool has been destroyed (routines freed later in the
// thread's exit go straight back to the heap); plain data, never destroyed.
thread_local bool tPoolGone = false;
thread_local RoutinePool tPool;

RoutinePool::RoutinePool() {
    for (std::size_t c = 0; c < kPreparedClasses; ++c)
        for (std::size_t k = 0; k < kPreparedPerClass; ++k) {
            auto* b = static_cast<FreeBlock*>(::operator new((c + 1) * kClassBytes));
            b->next = heads[c];
            heads[c] = b;
            ++counts[c];
        }
}

RoutinePool::~RoutinePool() {
    tPoolGone = true;
    for (FreeBlock*& head : heads)
        while (head) {
            // Read before the delete, because the link lives in the block being freed.
            FreeBlock* next = head->next;
            ::operator delete(head);
            head = next;
        }
}

// Rounds up to whole 64-byte units: 64 gives 1, 65 gives 2, 100 gives 2. Size 0 gives class 0,
// which has no list, so both callers send it to the heap.
std::size_t ClassOf(std::size_t size) { return (size + kClassBytes - 1) / kClassBytes; }
}  // namespace

void* RoutineMemory::Take(std::size_t size) {
    const std::size_t c = ClassOf(size);
    // tPoolGone is tested before tPool is touched, since the pool must not be used once its
    // destructor has run.
    if (c == 0 || c > kClasses || tPoolGone) return ::operator new(size);
    RoutinePool& pool = tPool;
    if (FreeBlock* b = pool.heads[c - 1]) {
        pool.heads[c - 1] = b->next;
        --pool.counts[c - 1];
        return b;
    }
    // Allocates the full class size rather than `size`: a block first taken for 65 bytes may later
    // be reused for 128.
    return ::operator new(c * kClassBytes);
}

void RoutineMemory::Give(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t c = ClassOf(size);
    // The size must fall in the same class as the one given to Take, or the block joins a list of
    // the wrong length. The range test comes first because it guards the index into counts.
    if (c == 0 || c > kClasses || tPoolGone || tPool.counts[c - 1] >= kKeptPerClass) {
        ::operator delete(p);
        return;
    }
    RoutinePool& pool = tPool;
    auto* b = static_cast<FreeBlock*>(p);
    b->next = pool.heads[c - 1];
    pool.heads[c - 1] = b;
    ++pool.counts[c - 1];
}

// An empty handle counts as finished, and so does a routine as soon as its stop is requested, so
// awaiting either one does not suspend.
bool RoutineHandle::finished() const { return !state_ || state_->finished || state_->stopRequested; }

void Routine::promise_type::unhandled_exception() noexcept {
    try {
        // Rethrows the exception being handled so that the clauses below can sort it by type.
        // Returning normally then takes the coroutine to its final suspend, and the error does not
        // reach whoever resumed it.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an error: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown error");
    }
}

void Seconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::Seconds;
    // An absolute deadline: at time 12.5, Seconds(0.5) stores 13.0. Zero or a negative wait still
    // suspends, because await_ready is always false.
    s->resumeAt = World::current().time().time + static_cast<double>(seconds);
}

void SecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::SecondsRealtime;
    // Measured on the unscaled clock, so `wait` must tell which clock resumeAt belongs to.
    s->resumeAt = World::current().time().unscaledTime + static_cast<double>(seconds);
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().state->wait = WaitKind::NextFrame;
}

namespace {
std::vector<std::function<bool()>>& PredicateSlots() {
    static std::vector<std::function<bool()>> slots;
    return slots;
}
std::vector<int>& FreePredicateSlots() {
    static std::vector<int> free;
    return free;
}
}  // namespace

// Reuses the slot freed last before growing the table. With slots 0 to 2 in use the next is 3;
// after Take(1) the next Put returns 1 instead.
int PendingPredicates::Put(std::function<bool()> predicate) {
    auto& slots = PredicateSlots();
    auto& free = FreePredicateSlots();
    if (!free.empty()) {
        int slot = free.back();
        free.pop_back();
        slots[static_cast<size_t>(slot)] = std::move(predicate);
        return slot;
    }
    slots.push_back(std::move(predicate));
    return static_cast<int>(slots.size()) - 1;
}

std::function<bool()> PendingPredicates::Take(int slot) {
    auto& slots = PredicateSlots();
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) return nullptr;
    std::function<bool()> p = std::move(slots[static_cast<size_t>(slot)]);
    // A moved-from std::function has an unspecified value, so the slot is emptied explicitly.
    slots[static_cast<size_t>(slot)] = nullptr;
    FreePredicateSlots().push_back(slot);
    return p;
}

void Until::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::Until;
    // The state owns the predicate from here on, and its slot is free for the next awaiter.
    s->predicate = PendingPredicates::Take(slot);
}

void While::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::While;
    s->predicate = PendingPredicates::Take(slot);
}

RoutineHandle StartRoutine(Component& host, Routine routine) {
    return World::current().StartRoutineOn(host.gameObject(), std::move(routine), &host);
}

RoutineHandle StartRoutine(GameObject& host, Routine routine) {
    return World::current().StartRoutineOn(host, std::move(routine));
}

// The caller's handle is not reset, so it stays valid() afterwards. Without a current World this
// does nothing.
void StopRoutine(RoutineHandle& handle) {
    if (!handle.valid()) return;
    if (auto* w = World::currentOrNull()) w->StopRoutineState(handle.state());
}

void StopAllRoutines(GameObject& host) { World::current().StopRoutinesOn(host); }
// Acts on the whole object, so routines started by its other components stop too.
void StopAllRoutines(Component& host) { World::current().StopRoutinesOn(host.gameObject()); }

void Invoke(Component& host, std::string name, float delay, std::function<void()> fn) {
    // A rate of 0 stands for a single call; InvokeRepeating with rate 0 makes the same request.
    World::current().AddInvoke(host, std::move(name), delay, 0.f, std::move(fn));
}

void InvokeRepeating(Component& host, std::string name, float delay, float rate, std::function<void()> fn) {
    World::current().AddInvoke(host, std::move(name), delay, rate, std::move(fn));
}

void CancelInvoke(Component& host, const std::string& name) { World::current().CancelInvokes(host, &name); }
void CancelInvoke(Component& host) { World::current().CancelInvokes(host, nullptr); }
bool IsInvoking(Component& host, const std::string& name) { return World::current().HasInvoke(host, name); }

}  // namespace engine
