// Waiting routines and delayed calls.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

// Adds nothing of its own: routines and delayed calls need a component as their host.
class Host : public Component {};

// Sets up two objects with one host each, so that a test can stop, deactivate or destroy one while
// a routine on the other goes on.
class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.BuildScene("s", [&](World& w) {
            hostObj = w.CreateGameObject("Host");
            host = hostObj->AddComponent<Host>();
            otherObj = w.CreateGameObject("Other");
            other = otherObj->AddComponent<Host>();
        });
    }
    // Each step is 1/100 s, so a wait of 0.1 s takes ten frames.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(1.0 / 100);
    }
    World world;
    GameObject* hostObj = nullptr;
    GameObject* otherObj = nullptr;
    Host* host = nullptr;
    Host* other = nullptr;
};

// The routine keeps a reference to out across its waits, so the caller's vector must live until
// the routine ends or is gone.
Routine Steps(std::vector<int>& out) {
    out.push_back(1);
    co_await NextFrame();
    out.push_back(2);
    co_await Seconds(0.1f);
    out.push_back(3);
}

TEST_F(RoutineTest, RunsSynchronouslyToFirstWaitThenResumesLater) {
    std::vector<int> out;
    RoutineHandle h = StartRoutine(*host, Steps(out));
    // The first push happens inside StartRoutine, before any frame has run.
    EXPECT_EQ(out, (std::vector<int>{1}));
    EXPECT_TRUE(h.running());
    Frames(1);
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
    // The 0.1 s wait begins in the first frame, when the routine passes NextFrame. Nine more
    // frames reach 0.09 s and the tenth completes it.
    Frames(9);
    EXPECT_EQ(out.size(), 2u) << "0.1 s not yet reached";
    Frames(1);
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(h.finished());
}

TEST_F(RoutineTest, SecondsFreezeAtTimeScaleZeroWhileNextFrameResumes) {
    int secondsDone = 0, frames = 0;
    // A lambda that is a coroutine reads its captures through the lambda object, not from a copy
    // in the routine. It is therefore kept in a named local that lives as long as the routine is
    // stepped; a temporary would be gone after the first wait.
    auto timed = [&]() -> Routine {
        co_await Seconds(0.05f);
        secondsDone = 1;
    };
    auto framed = [&]() -> Routine {
        for (;;) {
            co_await NextFrame();
            ++frames;
        }
    };
    StartRoutine(*host, timed());
    StartRoutine(*host, framed());
    Time::SetTimeScale(0.f);
    Frames(50);
    EXPECT_EQ(secondsDone, 0);
    EXPECT_EQ(frames, 50);
    Time::SetTimeScale(1.f);
    // The wait needs five frames of scaled time. The sixth leaves room for rounding, and the 50
    // frames at scale 0 counted for nothing.
    Frames(6);
    EXPECT_EQ(secondsDone, 1);
}

TEST_F(RoutineTest, UntilAndWhileAreCheckedOncePerFrame) {
    bool flag = false;
    int stage = 0;
    auto r = [&]() -> Routine {
        co_await Until([&] { return flag; });
        stage = 1;
        co_await While([&] { return flag; });
        stage = 2;
    };
    StartRoutine(*host, r());
    Frames(3);
    EXPECT_EQ(stage, 0);
    flag = true;
    // The flag is noticed in the next frame, not when it is set. The routine then reaches While,
    // which holds it at stage 1 as long as the flag stays true.
    Frames(1);
    EXPECT_EQ(stage, 1);
    Frames(2);
    EXPECT_EQ(stage, 1);
    flag = false;
    Frames(1);
    EXPECT_EQ(stage, 2);
}

TEST_F(RoutineTest, SubRoutineOutlivesItsStoppedParent) {
    int childSteps = 0;
    bool parentAfter = false;
    auto child = [&]() -> Routine {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame();
            ++childSteps;
        }
    };
    auto parent = [&]() -> Routine {
        // The child gets a host of its own and is a routine in its own right; the parent only
        // waits on its handle. That is why stopping the parent leaves the child running.
        co_await StartRoutine(*other, child());
        parentAfter = true;
    };
    RoutineHandle p = StartRoutine(*host, parent());
    // The child has made one of its three steps when the parent is stopped, so the other two must
    // come from the frames after that.
    Frames(1);
    StopRoutine(p);
    Frames(5);
    EXPECT_EQ(childSteps, 3);
    EXPECT_FALSE(parentAfter);
}

TEST_F(RoutineTest, ParentWaitsForChildToFinish) {
    std::vector<int> order;
    auto child = [&]() -> Routine {
        co_await Seconds(0.03f);
        order.push_back(1);
    };
    auto parent = [&]() -> Routine {
        co_await StartRoutine(*host, child());
        order.push_back(2);
    };
    StartRoutine(*host, parent());
    // 0.03 s takes three frames, so nothing has ended after two. The four that follow leave a
    // margin.
    Frames(2);
    EXPECT_TRUE(order.empty());
    Frames(4);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(RoutineTest, AwaitingParentsResumeInTheFrameTheSubRoutineEnds) {
    // The grandchild starts last, so it is stepped after the routines that
    // await it: they still resume in its last frame, each after the one it awaits.
    std::vector<std::pair<std::string, long long>> ends;
    auto frame = [&] { return world.time().frameCount; };
    auto grandchild = [&]() -> Routine {
        // Only this routine waits for time. The other two wait on handles, so a frame number later
        // than this one's would mean that a resume was put off to the next frame.
        co_await Seconds(0.03f);
        ends.emplace_back("grandchild", frame());
    };
    auto child = [&]() -> Routine {
        co_await StartRoutine(*other, grandchild());
        ends.emplace_back("child", frame());
    };
    auto parent = [&]() -> Routine {
        co_await StartRoutine(*host, child());
        ends.emplace_back("parent", frame());
    };
    StartRoutine(*host, parent());
    Frames(6);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].first, "grandchild");
    EXPECT_EQ(ends[1].first, "child");
    EXPECT_EQ(ends[2].first, "parent");
    EXPECT_EQ(ends[1].second, ends[0].second);
    EXPECT_EQ(ends[2].second, ends[0].second);
}

TEST_F(RoutineTest, DiesWithHostDeactivationButNotWithComponentDisable) {
    int ticks = 0;
    auto r = [&]() -> Routine {
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    };
    RoutineHandle h = StartRoutine(*host, r());
    host->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(ticks, 2) << "disabling the component does not stop it";
    // Deactivating the object ends the routine for good, although its loop has no end. finished()
    // therefore means that the routine is no longer running, not that its body reached the last
    // line.
    hostObj->SetActive(false);
    Frames(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(h.finished());
    hostObj->SetActive(true);
    Frames(2);
    EXPECT_EQ(ticks, 2) << "it does not come back";
}

TEST_F(RoutineTest, DiesWithHostDestructionAndStopIsSafeOnFinishedHandles) {
    int ticks = 0;
    auto r = [&]() -> Routine {
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    };
    RoutineHandle h = StartRoutine(*other, r());
    world.Destroy(otherObj);
    Frames(3);
    // Destroy takes effect at the end of the frame, so the routine may still get one tick in that
    // frame, but none later.
    EXPECT_LE(ticks, 1);
    EXPECT_TRUE(h.finished());
    StopRoutine(h);
    // A default handle belongs to no routine, and stopping it must do nothing.
    RoutineHandle empty;
    StopRoutine(empty);
}

TEST_F(RoutineTest, RoutineCanStopItselfAndDeactivateItsHost) {
    RoutineHandle self;
    int after = 0;
    auto r = [&]() -> Routine {
        // Waits first, so that the deactivation happens while a frame steps the routine and not
        // inside StartRoutine.
        co_await NextFrame();
        // A coroutine's state must not be freed while its body is running. The routine therefore
        // has to stay alive up to its next wait: after becomes 1, but never 2.
        hostObj->SetActive(false);  // kills this routine while it runs
        after = 1;
        co_await NextFrame();
        after = 2;
    };
    self = StartRoutine(*host, r());
    Frames(3);
    EXPECT_EQ(after, 1) << "runs to its next wait, then is gone";
    EXPECT_TRUE(self.finished());
}

TEST_F(RoutineTest, InvokeFiresOnInactiveHostAndCanBeCancelled) {
    int fired = 0, cancelled = 0;
    // The name is the key under which a pending call is looked up and cancelled. Both calls have
    // the same host and delay, so cancelling one must leave the other alone.
    Invoke(*host, "HideEffect", 0.05f, [&] { ++fired; });
    Invoke(*host, "ResetCooldown", 0.05f, [&] { ++cancelled; });
    // Unlike a routine, a delayed call survives the deactivation of its host.
    hostObj->SetActive(false);
    EXPECT_TRUE(IsInvoking(*host, "ResetCooldown"));
    CancelInvoke(*host, "ResetCooldown");
    // Four frames are 0.04 s, short of the 0.05 s delay; two more make 0.06 s.
    Frames(4);
    EXPECT_EQ(fired, 0) << "not before its time";
    Frames(2);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
}

// The call is taken out of its entry while it runs: one that adds calls (the
// list then moves) still fires at each period with its captured state.
TEST_F(RoutineTest, ARepeatingInvokeThatAddsCallsKeepsFiringWithItsState) {
    std::vector<size_t> seen;
    int added = 0;
    std::array<size_t, 8> tag{};  // too large for the function's own buffer
    tag.back() = 40;
    // The period is a tenth of a frame, yet the call fires once per frame and does not catch up:
    // four frames give four entries in seen. tag is captured by value, so a call that lost its
    // state while the list moved would no longer read 40.
    InvokeRepeating(*host, "Spawn", 0.f, 0.001f, [&, tag] {
        seen.push_back(tag.back());
        for (int i = 0; i < 20; ++i) Invoke(*host, "Child", 0.f, [&] { ++added; });
    });
    Frames(4);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.back(), 40u);
    // Four firings add 80 calls, but the last 20 would run in a fifth frame, so 3 times 20 have
    // fired.
    EXPECT_EQ(added, 60) << "each frame's additions fire the frame after";
}

TEST_F(RoutineTest, InvokeIsDroppedWhenHostDestroyed) {
    int fired = 0;
    Invoke(*other, "Later", 0.02f, [&] { ++fired; });
    world.Destroy(otherObj);
    // The delay needs two frames, but the host is gone at the end of the first.
    Frames(5);
    EXPECT_EQ(fired, 0);
}

}  // namespace

namespace {

// A member routine awaiting predicates that capture a Ref and a string by
// value (named first, as Routine.h asks): each lives in the routine's state
// across frames and is freed once.
class Loader : public Component {
public:
    bool ready = false;
    int loaded = 0;
    std::string scene = "Biome";
    // Counts loaded up once when ready turns true and again when it turns false, so the test can
    // tell which wait the routine has reached.
    Routine LoadWhenReady() {
        Ref<Loader> self(this);
        std::string name = scene;
        // Both captures take part in the result. self is tested before it is followed, so a
        // destroyed component gives false, and a damaged name would also turn the result false.
        auto isReady = [self, name] { return self && self->ready && name == "Biome"; };
        co_await Until{isReady};
        ++loaded;
        co_await While(isReady);
        ++loaded;
    }
};

TEST(RoutineCaptureTest, UntilWithCapturingPredicateSurvivesManyFrames) {
    World world;
    Loader* loader = nullptr;
    world.BuildScene("s", [&](World& w) { loader = w.CreateGameObject("L")->AddComponent<Loader>(); });
    StartRoutine(*loader, loader->LoadWhenReady());
    // Checks the predicate over many frames while it is false, so its captured string has to
    // survive between checks.
    for (int i = 0; i < 50; ++i) world.Step(1.0 / 120);
    EXPECT_EQ(loader->loaded, 0);
    loader->ready = true;
    world.Step(1.0 / 120);
    // Exactly 1: the second wait sees ready still true and holds. A predicate that had lost its
    // captures would let While pass at once and give 2.
    EXPECT_EQ(loader->loaded, 1);
    loader->ready = false;
    world.Step(1.0 / 120);
    EXPECT_EQ(loader->loaded, 2);
}

}  // namespace
