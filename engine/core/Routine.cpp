#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

bool RoutineHandle::finished() const { return !state_ || state_->finished || state_->stopRequested; }

void Routine::promise_type::unhandled_exception() noexcept {
    try {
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
    s->resumeAt = World::current().time().time + static_cast<double>(seconds);
}

void SecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::SecondsRealtime;
    s->resumeAt = World::current().time().unscaledTime + static_cast<double>(seconds);
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().state->wait = WaitKind::NextFrame;
}

void Until::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::Until;
    s->predicate = std::move(predicate);
}

void While::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::While;
    s->predicate = std::move(predicate);
}

RoutineHandle StartRoutine(Component& host, Routine routine) {
    return World::current().StartRoutineOn(host.gameObject(), std::move(routine));
}

RoutineHandle StartRoutine(GameObject& host, Routine routine) {
    return World::current().StartRoutineOn(host, std::move(routine));
}

void StopRoutine(RoutineHandle& handle) {
    if (!handle.valid()) return;
    if (auto* w = World::currentOrNull()) w->StopRoutineState(handle.state());
}

void StopAllRoutines(GameObject& host) { World::current().StopRoutinesOn(host); }
void StopAllRoutines(Component& host) { World::current().StopRoutinesOn(host.gameObject()); }

void Invoke(Component& host, std::string name, float delay, std::function<void()> fn) {
    World::current().AddInvoke(host, std::move(name), delay, 0.f, std::move(fn));
}

void InvokeRepeating(Component& host, std::string name, float delay, float rate, std::function<void()> fn) {
    World::current().AddInvoke(host, std::move(name), delay, rate, std::move(fn));
}

void CancelInvoke(Component& host, const std::string& name) { World::current().CancelInvokes(host, &name); }
void CancelInvoke(Component& host) { World::current().CancelInvokes(host, nullptr); }
bool IsInvoking(Component& host, const std::string& name) { return World::current().HasInvoke(host, name); }

}  // namespace engine
