#include "engine/services/ServiceQueue.h"

#include <algorithm>
#include <limits>

#include "engine/core/World.h"

namespace engine {

void ServiceQueue::Post(std::function<void()> fn) { PostAfter(0.0, std::move(fn)); }

void ServiceQueue::PostAfter(double unscaledSeconds, std::function<void()> fn) {
    World* w = World::currentOrNull();
    if (!w || !fn) return;
    auto& q = w->GetSystem<ServiceQueue>();
    // Due at the first frame whose unscaled clock reaches the mark; a plain
    // post (0 s) is due at the next frame whatever its length.
    q.Add(unscaledSeconds > 0.0 ? w->time().unscaledTime + unscaledSeconds : -1.0, std::move(fn));
}

void ServiceQueue::Add(double due, std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back({world_.time().frameCount, due, std::move(fn)});
}

void ServiceQueue::PostFromAnyThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Posted frame unknown off the main thread: the first service step to see it runs it.
    pending_.push_back({std::numeric_limits<long long>::min(), -1.0, std::move(fn)});
}

size_t ServiceQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

void ServiceQueue::Services() {
    const double now = world_.time().unscaledTime;
    const long long frame = world_.time().frameCount;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_.empty()) return;
        // Stable: continuations that come due together run in posting order.
        auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                           [now, frame](const Delayed& d) {
                                               return d.postedFrame < frame && d.due <= now + 1e-9;
                                           });
        due_.insert(due_.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(split));
        pending_.erase(pending_.begin(), split);
    }
    // Run outside the lock: a continuation may post the next call.
    for (auto& d : due_) d.fn();
    due_.clear();
}

}  // namespace engine
