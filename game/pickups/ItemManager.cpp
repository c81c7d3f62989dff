/*
 * Cycles a fixed set of pickup objects between hidden and shown along the track. Awake claims the
 * single instance and registers the script operations; Start hides the pickups and launches one
 * placement routine for each slot plus a shared sweep. PlaceItem shows a pickup and Sweep hides
 * it, so the object's active flag is the state that joins them. The routines and operations hold a
 * Ref to the manager and test it before use, since they can resume or be called after it is gone.
 */
#include "game/pickups/ItemManager.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "game/bosses/UFOBoss.h"
#include "game/effects/ParticlesManager.h"
#include "game/progress/FinishTrigger.h"
#include "game/run/GameManager.h"

namespace game {

engine::SingleInstance<ItemManager> ItemManager::instance_;

namespace {

// Without a GameManager this is false, so the placement routines keep idling.
bool IsPlaying() {
    GameManager* manager = GameManager::Instance();
    return manager && manager->CurrentState() == GameState::Playing;
}

// Finds "heart" anywhere in the name, whatever its case, so "BigHeart" matches. Only the name's
// characters are lowered, so kWord must stay in lower case. The cast to unsigned char is needed
// because tolower is undefined for negative char values.
bool NamesHeart(std::string_view name) {
    constexpr std::string_view kWord = "heart";
    return std::search(name.begin(), name.end(), kWord.begin(), kWord.end(), [](char c, char w) {
               return std::tolower(static_cast<unsigned char>(c)) == w;
           }) != name.end();
}

engine::Operations::Json Position(const engine::Vec3& p) { return {p.x, p.y, p.z}; }

}  // namespace

void ItemManager::Awake() {
    // An instance that loses the claim registers nothing and leaves registered_ false, so its
    // OnDestroy does not remove the operations of the instance that holds the claim.
    if (!instance_.Claim(*this)) return;
    registered_ = true;
    engine::Ref<ItemManager> self(this);
    engine::Operations::RegisterSection("pickups", [self]() -> engine::Operations::Json {
        engine::Operations::Json placed = engine::Operations::Json::array();
        if (!self) return placed;
        for (const auto& item : self->items)
            if (item && item->gameObject().activeSelf())
                placed.push_back({{"kind", item->gameObject().name()}, {"position", Position(item->position())}});
        return placed;
    });
    // Developer tooling: shows pickup i ahead of the runner, where it will run into it.
    engine::Operations::Register("ItemManager.PlaceAhead", [self](const engine::Operations::Json& args,
                                                                  std::string* error) {
        if (!engine::ArgCount(args, 3, error)) return false;
        // Each argument is read only if the one before it was valid, so the single test of x below
        // vouches for all three and makes the later dereferences valid.
        const auto index = engine::ArgInt(args, 0, error);
        const auto distance = index ? engine::ArgFloat(args, 1, error) : std::nullopt;
        const auto x = distance ? engine::ArgFloat(args, 2, error) : std::nullopt;
        if (!x) return false;
        // The bounds tests must come before the slot is indexed; an empty slot is refused like an
        // index out of range.
        if (!self || !self->player || *index < 0 || static_cast<size_t>(*index) >= self->items.size() ||
            !self->items[static_cast<size_t>(*index)]) {
            if (error) *error = "ItemManager.PlaceAhead: no pickup " + std::to_string(*index);
            return false;
        }
        engine::Transform& item = *self->items[static_cast<size_t>(*index)];
        const engine::Vec3 runner = self->player->position();
        // x is an absolute track position, while height and z are relative to the runner: with the
        // runner at z 100 and a distance of 30, the pickup lands at z 130.
        item.SetPosition(engine::Vec3(*x, runner.y + kAboveRunner, runner.z + *distance));
        item.gameObject().SetActive(true);
        return true;
    });
    // Developer tooling: sets pickup i's placement chance (0 never places it,
    // 1 at every roll), so that a script's run meets only the pickups it places.
    engine::Operations::Register("ItemManager.SetSpawnChance", [self](const engine::Operations::Json& args,
                                                                      std::string* error) {
        if (!engine::ArgCount(args, 2, error)) return false;
        const auto index = engine::ArgInt(args, 0, error);
        // Read in the same chained way: a missing chance means that either argument failed, and
        // the error text is already set by the reader.
        const auto chance = index ? engine::ArgFloatIn(args, 1, error, {0.f, 1.f}) : std::nullopt;
        if (!chance) return false;
        if (!self || *index < 0 || static_cast<size_t>(*index) >= self->spawnChances.size()) {
            if (error) *error = "ItemManager.SetSpawnChance: no chance entry " + std::to_string(*index);
            return false;
        }
        self->spawnChances[static_cast<size_t>(*index)] = *chance;
        return true;
    });
}

void ItemManager::OnDestroy() {
    instance_.Release(*this);
    if (!registered_) return;
    registered_ = false;
    engine::Operations::UnregisterSection("pickups");
    engine::Operations::Unregister("ItemManager.PlaceAhead");
    engine::Operations::Unregister("ItemManager.SetSpawnChance");
}

void ItemManager::Start() {
    engine::Ref<ItemManager> self(this);
    for (size_t i = 0; i < items.size(); ++i) {
        // An empty slot still gets its routine, which keeps routine index and slot index equal;
        // PlaceItem simply does nothing for it.
        if (items[i]) items[i]->gameObject().SetActive(false);
        engine::StartRoutine(*this, PlacementRoutine(self, i));
    }
    engine::StartRoutine(*this, SweepRoutine(self));
}

// Static, with the Ref and the index taken by value, so that the suspended routine owns what it
// needs and does not rely on a raw this pointer.
engine::Routine ItemManager::PlacementRoutine(engine::Ref<ItemManager> self, size_t i) {
    while (self) {
        if (!IsPlaying()) {
            co_await engine::Seconds{kIdleSeconds};
            continue;
        }
        co_await engine::Seconds{engine::Random::Range(kRollWaitMin, kRollWaitMax)};
        // The loop condition is tested only at the top, so the manager must be tested again after
        // this wait before its chances are read.
        if (!self) co_return;
        // The comparison below is strict: a chance of 0.2 accepts a roll of 0.19 but not one of
        // 0.2, and a chance of 0 accepts none.
        const float roll = engine::Random::Value();
        // A pickup without a chance entry is never placed.
        if (i < self->spawnChances.size() && roll < self->spawnChances[i] && !self->PlaceItem(i)) {
            // A missed ray waits as long as any other outcome and then needs a new successful
            // roll; it is not retried at once.
            co_await engine::Seconds{kIdleSeconds};
            continue;
        }
        co_await engine::Seconds{kIdleSeconds};
    }
}

// False is kept for the missed ray alone, so an index out of range or an empty slot returns true
// although nothing was placed.
bool ItemManager::PlaceItem(size_t i) {
    engine::Transform* item = i < items.size() ? items[i].get() : nullptr;
    if (!item) return true;
    engine::Vec3 place(0.f);
    UFOBoss* ufo = uFOBoss.get();
    // The size test guarantees that index 5, the lower bound of the draw below, exists; with fewer
    // platforms the pickup goes to the ground instead.
    if (ufo && ufo->gameObject().activeSelf() && ufo->activePlatforms.size() >= kMinPlatforms) {
        const int count = static_cast<int>(ufo->activePlatforms.size());
        const int index = engine::Random::Range(static_cast<int>(kMinPlatforms) - 1, count);
        // A platform whose timer already destroyed it leaves the pickup at the
        // origin, far behind the run, where the next sweep hides it.
        if (engine::GameObject* platform = ufo->activePlatforms[static_cast<size_t>(index)].get())
            place = platform->transform().position() + engine::Vec3(0.f, kAbovePlatform, 0.f);
        const std::string number = std::to_string(index);
        engine::Log::Joined(engine::LogLevel::Info, {item->gameObject().name(), ": on UFO platform ", number});
    } else {
        const float runnerZ = player ? player->position().z : 0.f;
        const float x = engine::Random::Range(xMin, xMax);
        // With the runner at z 100 and the default offset of 60, the result lies between 100 + 60
        // + 10 = 170 and 100 + 60 + 60 = 220.
        const float z = runnerZ + spawnZOffset + engine::Random::Range(kBandMin, kBandMax);
        engine::RaycastHit hit;
        // The ray runs from y 10 down to y -10, so a surface outside that span counts as a miss.
        if (!engine::Physics::Raycast(engine::Vec3(x, kRayHeight, z), engine::Vec3(0.f, -1.f, 0.f), kRayLength,
                                      &hit)) {
            engine::Log::Joined(engine::LogLevel::Info, {item->gameObject().name(), " RAYCAST MISS — no surface below"});
            // Leaves before the object is touched, so after a miss the pickup keeps its former
            // position and visibility.
            return false;
        }
        place = hit.point + engine::Vec3(0.f, kAboveGround, 0.f);
        engine::Log::Joined(engine::LogLevel::Info, {item->gameObject().name(), ": on the ground"});
    }
    // The move comes before the activation so that the pickup does not become active at its old
    // place.
    item->SetPosition(place);
    item->gameObject().SetActive(true);
    // The kind is told by object name, not by slot, so renaming the object changes both its grow
    // scale and whether it is counted as born.
    const bool heart = NamesHeart(item->gameObject().name());
    if (ParticlesManager* effects = ParticlesManager::Instance())
        effects->PlayEffectByScaleWithParent("ItemGrow", place, engine::QuatIdentity(),
                                             engine::Vec3(heart ? kHeartGrowScale : kGrowScale), item, true);
    if (heart)
        if (FinishTrigger* record = FinishTrigger::Instance()) ++record->heartBorn;
    return true;
}

// Sweeps first and waits afterwards, so the first pass does not wait for the interval.
engine::Routine ItemManager::SweepRoutine(engine::Ref<ItemManager> self) {
    while (self) {
        self->Sweep();
        co_await engine::Seconds{kSweepSeconds};
    }
}

// Compares z only. With the runner at z 100 and a distance of 20, a pickup at 79 is hidden and one
// at exactly 80 stays.
void ItemManager::Sweep() {
    if (!player) return;
    const float runnerZ = player->position().z;
    for (const auto& item : items)
        if (item && item->gameObject().activeSelf() && runnerZ - item->position().z > recycleDistance)
            item->gameObject().SetActive(false);
}

}  // namespace game
