// One physics step plus 50 ray casts in a world of 300 colliders: 20 on
// kinematic rigid bodies moved every step, 100 triggers, 180 static solids.
// Heap allocations are counted (global operator new and Bullet's allocator)
// and reported per step; the target is none.
#include <benchmark/benchmark.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {
// Runs on across repetitions and is never reset, so a reader takes the difference between two
// readings.
uint64_t gAllocations = 0;

// A request for zero bytes becomes one byte, because malloc(0) may return null and that would be
// mistaken for running out of memory.
void* CountedMalloc(std::size_t n) {
    ++gAllocations;
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void* CountedAligned(std::size_t n, std::size_t align) {
    ++gAllocations;
    // Alignments below pointer size are raised to it, and the size is rounded up to a multiple of
    // the alignment as aligned_alloc expects: 20 bytes at alignment 16 become (20 + 15) / 16 * 16
    // = 32.
    std::size_t a = align < sizeof(void*) ? sizeof(void*) : align;
    void* p = std::aligned_alloc(a, (n + a - 1) / a * a);
    if (!p) throw std::bad_alloc();
    return p;
}
void* BulletAlloc(size_t n) { return CountedMalloc(n); }
// Serves both of Bullet's hooks, since std::free takes blocks from malloc and from aligned_alloc
// alike.
void BulletFree(void* p) { std::free(p); }
void* BulletAlignedAlloc(size_t n, int align) { return CountedAligned(n, static_cast<size_t>(align)); }
}  // namespace

// These replacements hold for the whole executable. Each form of new ends in malloc or
// aligned_alloc, and so each form of delete can simply call std::free; changing one side means
// changing the other.
void* operator new(std::size_t n) { return CountedMalloc(n); }
void* operator new[](std::size_t n) { return CountedMalloc(n); }
void* operator new(std::size_t n, std::align_val_t a) { return CountedAligned(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return CountedAligned(n, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {
using namespace engine;

// Sits on the triggers and the movers, so that entering a trigger has a handler to run.
struct EnterCounter : Component {
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

// movers and moverSpeed run in parallel: entry i of one belongs to entry i of the other.
struct Scene {
    World world;
    std::vector<Transform*> movers;
    std::vector<float> moverSpeed;
    std::vector<Vec3> rayOrigins;
    int step = 0;

    Scene() {
        // Installed before the colliders are created, so that what Bullet allocates for them goes
        // through the counter.
        btAlignedAllocSetCustom(BulletAlloc, BulletFree);
        btAlignedAllocSetCustomAligned(BulletAlignedAlloc, BulletFree);
        // The fixed seed gives each repetition the same layout. Adding or moving a Random::Range
        // call shifts every value drawn after it, and so changes the scene being measured.
        Random::InitState(1234);
        world.BuildScene("bench", [](World&) {});
        constexpr float kTrackLength = 300.f;
        for (int i = 0; i < 180; ++i) {  // ground pieces, walls, obstacles
            GameObject* go = world.CreateGameObject("Solid");
            go->transform().SetPosition(
                Vec3(Random::Range(-6.f, 6.f), Random::Range(-1.f, 3.f), Random::Range(0.f, kTrackLength)));
            go->AddComponent<BoxCollider>()->SetSize(Vec3(Random::Range(0.5f, 3.f), 1.f, Random::Range(0.5f, 3.f)));
        }
        for (int i = 0; i < 100; ++i) {  // coins and hit volumes
            GameObject* go = world.CreateGameObject("Trigger");
            go->transform().SetPosition(
                Vec3(Random::Range(-4.f, 4.f), Random::Range(0.f, 2.f), Random::Range(0.f, kTrackLength)));
            // Odd indices get spheres and even ones boxes, 50 of each.
            Collider* c = (i % 2) ? static_cast<Collider*>(go->AddComponent<SphereCollider>())
                                  : static_cast<Collider*>(go->AddComponent<BoxCollider>());
            c->SetIsTrigger(true);
            go->AddComponent<EnterCounter>();
        }
        for (int i = 0; i < 20; ++i) {  // runners and enemies
            GameObject* go = world.CreateGameObject("Mover");
            go->transform().SetPosition(
                Vec3(Random::Range(-4.f, 4.f), Random::Range(0.f, 2.f), Random::Range(0.f, kTrackLength)));
            go->AddComponent<Rigidbody>()->SetIsKinematic(true);
            go->AddComponent<CapsuleCollider>();
            go->AddComponent<EnterCounter>();
            movers.push_back(&go->transform());
            moverSpeed.push_back(Random::Range(5.f, 30.f));
        }
        for (int i = 0; i < 50; ++i)
            rayOrigins.push_back(
                Vec3(Random::Range(-5.f, 5.f), 10.f, Random::Range(0.f, kTrackLength)));
    }

    void MoveBodies() {
        ++step;
        for (size_t i = 0; i < movers.size(); ++i) {
            Vec3 p = movers[i]->position();
            // Speeds of 5 to 30 advance a mover by 0.1 to 0.6 units a step, so one subtraction is
            // enough to wrap it: 299.8 + 0.6 = 300.4 becomes 0.4, which keeps the overshoot.
            p.z += moverSpeed[i] * 0.02f;
            if (p.z > 300.f) p.z -= 300.f;
            // Sways between -3 and 3 across the track; adding i gives each mover its own phase, so
            // they don't move side by side in line.
            p.x = 3.f * std::sin(0.05f * static_cast<float>(step) + static_cast<float>(i));
            movers[i]->SetPosition(p);
        }
    }

    int CastRays(PhysicsWorld& physics) {
        int hits = 0;
        RaycastHit hit;
        // Each ray falls from y = 10 to y = -10, past the heights of -1 to 3 at which the
        // colliders were placed.
        for (const Vec3& o : rayOrigins)
            if (physics.Raycast(o, Vec3(0, -1, 0), 20.f, &hit)) ++hits;
        return hits;
    }
};

void BM_PhysicsStepAnd50Rays(benchmark::State& state) {
    Scene scene;
    auto& physics = scene.world.GetSystem<PhysicsWorld>();
    for (int i = 0; i < 2000; ++i) {  // through every mover's lap: pools and caches reach their size
        scene.MoveBodies();
        physics.PhysicsStep();
        scene.CastRays(physics);
    }
    // Read after the warm-up, so that building the scene and growing the pools stay out of the
    // result.
    uint64_t before = gAllocations;
    int64_t steps = 0;
    for (auto _ : state) {
        scene.MoveBodies();  // 20 SetPosition calls, timed with the step
        physics.PhysicsStep();
        // Using the hit count keeps the compiler from discarding the casts.
        benchmark::DoNotOptimize(scene.CastRays(physics));
        ++steps;
    }
    // Averaged by hand, as a plain counter is reported as it stands: 3000 allocations over 1500
    // steps show as 2. The fallback to 1 avoids dividing by zero.
    state.counters["allocs_per_step"] =
        benchmark::Counter(static_cast<double>(gAllocations - before) / static_cast<double>(steps ? steps : 1));
    state.counters["colliders"] = static_cast<double>(physics.colliderCount());
}
// Each repetition calls the function anew, with a fresh scene and warm-up; only the aggregates
// over the five are displayed.
BENCHMARK(BM_PhysicsStepAnd50Rays)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
