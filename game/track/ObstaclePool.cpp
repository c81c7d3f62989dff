/*
 * Circulates obstacle copies between a hidden pool and the track. AddToPool fills the pool, a
 * derived pool's SpawnNext places copies, and TakeBackPassed returns them, destroying those that a
 * biome change has marked. StartDeleteObstacles must run before the new biome's copies are added,
 * because it destroys whatever is pooled at that moment. References in the lists turn null when a
 * copy is destroyed elsewhere, so they are tested before use.
 */
#include "game/track/ObstaclePool.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/effects/ParticlesManager.h"
#include "game/run/RefHolder.h"

namespace game {

namespace {

constexpr float kNoDirection = 0.00001f;  // closer than this to the runner: neither ahead nor behind

// Every pool of the scene, for the "pools" dump section.
std::vector<engine::Ref<ObstaclePool>>& LivePools() {
    // A function-local static is built on first use, so it does not depend on the initialisation
    // order of other files.
    static std::vector<engine::Ref<ObstaclePool>> pools;
    return pools;
}

engine::Operations::Json PoolsSection() {
    engine::Operations::Json out = engine::Operations::Json::object();
    for (const auto& pool : LivePools()) {
        ObstaclePool* p = pool.get();
        if (!p) continue;
        out[p->PoolKey()] = {
            {"placed", p->placedCount()}, {"pooled", p->pooledCount()}, {"marked", p->markedCount()}};
    }
    return out;
}

}  // namespace

bool ObstaclePool::NameContainsShakeFall(const std::string& name) {
    static constexpr std::string_view kWord = "shakefall";
    if (name.size() < kWord.size()) return false;
    for (size_t i = 0; i + kWord.size() <= name.size(); ++i) {
        size_t k = 0;
        // Only the name is folded to lower case, so kWord has to stay lower case. The cast is
        // needed because tolower is undefined for negative char values. "BigShakeFall01" matches
        // at i = 3.
        while (k < kWord.size() &&
               std::tolower(static_cast<unsigned char>(name[i + k])) == static_cast<unsigned char>(kWord[k]))
            ++k;
        if (k == kWord.size()) return true;
    }
    return false;
}

void ObstaclePool::Awake() {
    auto& pools = LivePools();
    std::erase_if(pools, [](const engine::Ref<ObstaclePool>& p) { return !p; });
    pools.emplace_back(this);
    engine::Operations::RegisterSection("pools", &PoolsSection);
    // Reserved up front so that usual clears and biome changes do not allocate during a run.
    candidates_.reserve(16);
    deletingObstacles.reserve(32);  // everything placed, at a biome change
    RegisterOperations();
    registered_ = true;
}

void ObstaclePool::OnDestroy() {
    if (!registered_) return;
    UnregisterOperations();
    registered_ = false;
    auto& pools = LivePools();
    std::erase_if(pools, [this](const engine::Ref<ObstaclePool>& p) { return !p || p.get() == this; });
    // The section is shared by the pools, so the last one to go removes it.
    if (pools.empty()) engine::Operations::UnregisterSection("pools");
}

void ObstaclePool::AddToPool(const engine::PrefabPtr& source, int count) {
    if (!source) {
        engine::Log::Warning(gameObject().name() + ": obstacle template missing, nothing added");
        return;
    }
    for (int i = 0; i < count; ++i) {
        engine::GameObject* copy = engine::Instantiate(source, nullptr, false);
        // Hidden before it is listed, as inactivePool holds hidden copies; a count of zero or less
        // adds nothing.
        copy->SetActive(false);
        inactivePool.emplace_back(copy);
    }
}

// The loop ends only because SpawnNext takes at least one copy out of the pool each time; an
// override that left both lists unchanged would never return. With maxActive 4, one placed and two
// pooled, it stops at three placed.
void ObstaclePool::RefillActiveObstacles() {
    while (static_cast<int>(activeObstacles.size()) < maxActive && !inactivePool.empty()) SpawnNext();
}

engine::GameObject* ObstaclePool::TakeFromPool() {
    while (!inactivePool.empty()) {
        const int index = engine::Random::Range(0, static_cast<int>(inactivePool.size()));
        engine::GameObject* copy = inactivePool[static_cast<size_t>(index)].get();
        inactivePool.erase(inactivePool.begin() + index);
        // A copy destroyed by something else leaves the pool for good.
        if (copy && !copy->destroyPending()) return copy;
    }
    // Also reached when the pool held nothing but destroyed copies, so callers must test for null
    // even after seeing a non-empty pool.
    return nullptr;
}

void ObstaclePool::ActivateRandomModel(engine::GameObject& obstacle) {
    engine::Transform* holder =
        obstacle.transform().Find(NameContainsShakeFall(obstacle.name()) ? "Root/Model" : "Model");
    if (!holder || holder->childCount() == 0) {
        // Every template of the scene has its variants; a copy without them keeps its looks.
        engine::Log::Warning(obstacle.name() + " has no model variants");
        return;
    }
    // Copies are reused, so the variant shown last time has to be hidden before a new one is
    // drawn.
    for (engine::Transform* child : holder->children()) child->gameObject().SetActive(false);
    const int pick = engine::Random::Range(0, holder->childCount());
    holder->GetChild(pick)->gameObject().SetActive(true);
}

bool ObstaclePool::IsMarked(const engine::GameObject* copy) const {
    for (const auto& marked : deletingObstacles)
        if (marked.get() == copy) return true;
    return false;
}

void ObstaclePool::StartDeleteObstacles() {
    // A copy from an even earlier biome may still be on the track and already marked. The test
    // keeps one mark per copy, since TakeBack removes just one. Marked copies stay in
    // activeObstacles and keep their place until passed.
    for (const auto& placed : activeObstacles)
        if (placed && !IsMarked(placed.get())) deletingObstacles.push_back(placed);
    for (const auto& pooled : inactivePool)
        if (pooled) engine::Destroy(pooled.get());
    inactivePool.clear();
}

void ObstaclePool::ClearAllObstacles() {
    // The placed and marked lists overlap, so they are merged without repeats first and each copy
    // is destroyed once.
    for (const auto& placed : activeObstacles)
        if (placed && !IsMarked(placed.get())) deletingObstacles.push_back(placed);
    for (const auto& marked : deletingObstacles)
        if (marked) engine::Destroy(marked.get());
    for (const auto& pooled : inactivePool)
        if (pooled) engine::Destroy(pooled.get());
    activeObstacles.clear();
    deletingObstacles.clear();
    inactivePool.clear();
}

float ObstaclePool::PlayerZ() const {
    engine::GameObject* runner = player.get();
    return runner ? runner->transform().position().z : 0.f;
}

void ObstaclePool::TakeBack(size_t index) {
    // The pointer is read before the entry is erased. A null one was destroyed elsewhere, and
    // dropping its entry is enough.
    engine::GameObject* copy = activeObstacles[index].get();
    activeObstacles.erase(activeObstacles.begin() + static_cast<std::ptrdiff_t>(index));
    if (!copy) return;
    copy->SetActive(false);
    for (size_t i = 0; i < deletingObstacles.size(); ++i) {
        if (deletingObstacles[i].get() != copy) continue;
        deletingObstacles.erase(deletingObstacles.begin() + static_cast<std::ptrdiff_t>(i));
        engine::Destroy(copy);
        return;
    }
    // Not marked, so it belongs to the current biome and can be placed again.
    inactivePool.emplace_back(copy);
}

void ObstaclePool::TakeBackPassed(void (*replace)(ObstaclePool&)) {
    // Without this test PlayerZ would give 0 and copies would be judged against the world origin.
    if (!player) return;
    const float runnerZ = PlayerZ();
    // Runs backwards because TakeBack erases at i and a replacement is appended at the end: the
    // entries still to be visited keep their indices, and new placements are not examined in this
    // pass.
    for (size_t i = activeObstacles.size(); i-- > 0;) {
        engine::GameObject* copy = activeObstacles[i].get();
        // With recycleDistance 6 and the runner at z 100, a copy at 94 stays and one at 93.9 is
        // taken back.
        if (copy && runnerZ - copy->transform().position().z <= recycleDistance) continue;
        TakeBack(i);
        // Called after the copy is back, so there is a free place to fill and the same copy may be
        // drawn again at once.
        if (replace) replace(*this);
    }
    std::erase_if(deletingObstacles, [](const Copy& c) { return !c; });
}

int ObstaclePool::ClearClosestObstacles(int maxToClear) {
    engine::GameObject* runner = player.get();
    if (!runner || maxToClear <= 0) return 0;
    const engine::Vec3 p = runner->transform().position();
    const engine::Vec3 f = runner->transform().forward();
    candidates_.clear();
    for (const auto& placed : activeObstacles) {
        engine::GameObject* copy = placed.get();
        // Copies hidden by an earlier clear are still listed as placed; skipping them keeps them
        // from using up the count.
        if (!copy || !copy->activeSelf()) continue;
        const engine::Vec3 toCopy = copy->transform().position() - p;
        const float distance = glm::length(toCopy);
        // The distance test comes first, so the division never meets zero. Facing +z, an offset of
        // (3, 0, 4) has length 5 and dot 0.8 and is kept, while (3, 0, -4) gives -0.8 and is
        // skipped.
        if (distance < kNoDirection || glm::dot(f, toCopy / distance) <= 0.f) continue;
        candidates_.emplace_back(distance, copy);
    }
    std::sort(candidates_.begin(), candidates_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const int count = std::min(maxToClear, static_cast<int>(candidates_.size()));
    ParticlesManager* effects = ParticlesManager::Instance();
    RefHolder* context = RefHolder::Instance();
    engine::GameObject* contextPlayer = context ? context->thePlayer.get() : nullptr;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* copy = candidates_[static_cast<size_t>(i)].second;
        if (effects) {
            if (!ExplodeAtRunner())
                effects->PlayEffect("Explosion", copy->transform().position());
            else if (contextPlayer)
                effects->PlayEffect("Explosion", contextPlayer->transform().position());
        }
        // Hidden but left in activeObstacles, so no replacement appears until the runner has
        // passed its place.
        copy->SetActive(false);
    }
    // The raw pointers must not outlive this call, as the copies can be destroyed later; clearing
    // keeps the reserved memory.
    candidates_.clear();
    return count;
}

void ObstaclePool::SpawnFacingBack(float& markX, float height, float ahead, float depthRange) {
    static constexpr float kMinSideStep = 1.5f;
    static constexpr int kMaxRedraws = 10;
    engine::GameObject* copy = TakeFromPool();
    if (!copy) return;
    copy->transform().SetRotation(glm::angleAxis(glm::radians(180.f), engine::Vec3(0.f, 1.f, 0.f)));
    float x = engine::Random::Range(xMin, xMax);
    // With markX at 2, draws between 0.5 and 3.5 are refused. The limit of ten redraws ends the
    // loop even when the range is too narrow for the step, and the last draw is then used.
    for (int i = 0; i < kMaxRedraws && std::fabs(x - markX) < kMinSideStep; ++i) x = engine::Random::Range(xMin, xMax);
    markX = x;
    // With the runner at 100, ahead 60 and a depthRange of 20, z falls between 160 and 180.
    const float z = PlayerZ() + ahead + engine::Random::Range(0.f, depthRange);
    copy->transform().SetPosition(engine::Vec3(x, height, z));
    ActivateRandomModel(*copy);
    // Shown only after pose and variant are set, so it never appears at its old place or with its
    // old looks.
    copy->SetActive(true);
    activeObstacles.emplace_back(copy);
}

void ObstaclePool::RegisterIntOperation(const std::string& name, std::function<bool(int, std::string*)> act) {
    engine::Operations::Register(name, [act = std::move(act)](const engine::Operations::Json& args, std::string* error) {
        // The count and type are checked first, so act runs only with a valid whole number.
        if (!engine::ArgCount(args, 1, error)) return false;
        auto value = engine::ArgInt(args, 0, error);
        if (!value) return false;
        return act(*value, error);
    });
}

bool ObstaclePool::CheckTemplate(const std::vector<engine::PrefabPtr>& list, int index, const char* listName) const {
    // The range is tested before the entry is read; an empty entry inside the range counts as
    // missing too.
    if (index >= 0 && index < static_cast<int>(list.size()) && list[static_cast<size_t>(index)]) return true;
    engine::Log::Error(gameObject().name() + ": no template " + std::to_string(index) + " in " + listName);
    return false;
}

void ObstaclePool::LogState(const char* what) const {
    // The placed figure includes cleared and marked copies, which stay listed until passed.
    engine::Log::Info(gameObject().name() + " " + what + ": max " + std::to_string(maxActive) + ", placed " +
                      std::to_string(activeObstacles.size()) + ", pooled " + std::to_string(inactivePool.size()));
}

}  // namespace game
