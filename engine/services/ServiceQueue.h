#pragma once
// The queue that every hosted-service continuation goes through. A service
// implementation finishes its work (at once or on another thread), then hands
// the caller's continuation to Post or PostAfter; the continuation runs on the
// main thread at step 4 of a later frame: never inside the call that posted
// it, and never in the frame it was posted in. Continuations posted while no World exists are dropped
// (there is no main loop to run them).
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/System.h"

namespace engine {

class World;

class ServiceQueue : public System {
public:
    explicit ServiceQueue(World& world) : world_(world) {}

    // Next frame's step 4. Main thread (the queue of the current World).
    static void Post(std::function<void()> fn);
    // Step 4 of the first frame at least `unscaledSeconds` of unscaled time
    // from now (a late answer: pausing the game does not hold it back).
    static void PostAfter(double unscaledSeconds, std::function<void()> fn);

    // Any thread (a listener thread of the game): runs at step 4 of the next
    // frame that starts its service step after the post. Keep a reference to
    // the queue from the main thread; the caller makes sure it outlives the post.
    void PostFromAnyThread(std::function<void()> fn);

    void Services() override;
    size_t pendingCount() const;

private:
    struct Delayed {
        long long postedFrame;  // runs only in a frame after this one
        double due;             // unscaled time; <= 0 for the next frame
        std::function<void()> fn;
    };
    void Add(double due, std::function<void()> fn);

    World& world_;
    mutable std::mutex mutex_;
    std::vector<Delayed> pending_, due_;
};

}  // namespace engine
