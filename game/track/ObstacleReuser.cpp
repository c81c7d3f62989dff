/*
 * Stocks a pool with the current biome's templates and decides where each copy taken from it
 * lands. Set-up clears the old obstacles, stocks the pool and refills the track, while a biome
 * change restocks without a refill. Update passes SpawnNext to the base pool's recycling step once
 * the run state and the boss scheduler allow it. indexFromPlayer and spawnMark carry the biome and
 * the last depth from one placement to the next.
 */
#include "game/track/ObstacleReuser.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/run/GameManager.h"
#include "game/bosses/BossManager.h"

namespace game {

engine::SingleInstance<ObstacleReuser> ObstacleReuser::instance_;

void ObstacleReuser::Awake() {
    // A component that fails to claim the single instance stops here, so the base pool's Awake
    // does not run for it.
    if (!instance_.Claim(*this)) return;
    ObstaclePool::Awake();
}

void ObstacleReuser::OnDestroy() {
    ObstaclePool::OnDestroy();
    instance_.Release(*this);
}

void ObstacleReuser::RegisterOperations() {
    RegisterIntOperation("ObstacleReuser.InitByLevelControls", [](int index, std::string* error) {
        ObstacleReuser* self = Instance();
        // With three templates in spread, 0 to 2 pass and 3 is refused; error may be null, so it
        // is tested before writing.
        if (!self || index < 0 || index >= static_cast<int>(self->spread.size())) {
            if (error) *error = "ObstacleReuser.InitByLevelControls: no pool or no biome " + std::to_string(index);
            return false;
        }
        self->InitByLevelControls(index);
        return true;
    });
    RegisterIntOperation("ObstacleReuser.changeBiome", [](int index, std::string* error) {
        ObstacleReuser* self = Instance();
        if (!self || index < 0 || index >= static_cast<int>(self->spread.size())) {
            if (error) *error = "ObstacleReuser.changeBiome: no pool or no biome " + std::to_string(index);
            return false;
        }
        self->changeBiome(index);
        return true;
    });
}

void ObstacleReuser::UnregisterOperations() {
    engine::Operations::Unregister("ObstacleReuser.InitByLevelControls");
    engine::Operations::Unregister("ObstacleReuser.changeBiome");
}

// Each list is checked against its own length, so index 2 with only two jump templates adds
// nothing from that list.
void ObstacleReuser::AddBiomeTemplates(int biomeIndex) {
    // Fixed order: it decides which copy a scripted draw picks.
    for (const auto* list : {&spread, &jumpObstacle, &slideObstacle, &ShakeFallObstacles})
        if (biomeIndex >= 0 && biomeIndex < static_cast<int>(list->size()))
            AddToPool((*list)[static_cast<size_t>(biomeIndex)], kCopiesPerTemplate);
}

void ObstacleReuser::InitByLevelControls(int mapIndex) {
    if (!CheckTemplate(spread, mapIndex, "spread")) return;
    maxActive = kMaxActiveAfterSetUp;
    // Biome and mark are set before the refill because SpawnNext reads both; a mark kept from
    // farther along would push the new placements past it.
    indexFromPlayer = mapIndex;
    spawnMark = 0.f;
    ClearAllObstacles();
    AddBiomeTemplates(mapIndex);
    RefillActiveObstacles();
    LogState("set up");
    engine::Log::Info("ObstacleReuser spawn gap " + std::to_string(spawnZGap));
}

void ObstacleReuser::changeBiome(int biomeIndex) {
    if (!CheckTemplate(spread, biomeIndex, "spread")) return;
    indexFromPlayer = biomeIndex;
    StartDeleteObstacles();
    AddBiomeTemplates(biomeIndex);
}

void ObstacleReuser::SpawnNext() {
    engine::GameObject* copy = TakeFromPool();
    if (!copy) return;
    const float runnerZ = PlayerZ();
    float z = runnerZ + kAhead + engine::Random::Range(0.f, spawnZGap);
    // With the runner at 0, a mark of 120 and a gap of 35, a draw of 100 falls short of the mark
    // and becomes 155, while a draw of 122 stays.
    if (z < spawnMark) z = spawnMark + spawnZGap;
    const float x = engine::Random::Range(xMin, xMax);
    copy->transform().SetPosition(engine::Vec3(x, kHeight, z));
    spawnMark = z;
    copy->SetActive(true);

    bool keepsRotation = false;
    if (indexFromPlayer >= 0 && indexFromPlayer < static_cast<int>(slideObstacle.size())) {
        const engine::PrefabPtr& slide = slideObstacle[static_cast<size_t>(indexFromPlayer)];
        // A substring match, so a copy whose name adds text to the template's still counts; an
        // unset template matches nothing.
        keepsRotation = slide && copy->name().find(slide->name) != std::string::npos;
    }
    if (!keepsRotation)
        copy->transform().SetRotation(
            glm::angleAxis(glm::radians(engine::Random::Range(0.f, 360.f)), engine::Vec3(0.f, 1.f, 0.f)));
    ActivateRandomModel(*copy);
    activeObstacles.emplace_back(copy);
}

void ObstacleReuser::Update() {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->CurrentState() != GameState::Playing) return;
    if (!BossManager::ObstaclesOn()) return;
    TakeBackPassed([](ObstaclePool& pool) { pool.SpawnNext(); });
}

}  // namespace game
