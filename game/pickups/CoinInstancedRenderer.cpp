/*
 * Start lays the coin positions along the track, and Update then moves, tests, re-lays and draws
 * them in one pass per frame. lastZPos is the shared front of the ring: a coin that is collected
 * or left behind takes that place and pushes it forward. The runner's z picks a band, which sets
 * both the value counted by coinPointer and the material of the whole draw, so the coins on screen
 * change look together. Awake adds a script switch for the magnet and a state section, which
 * OnDestroy removes.
 */
#include "game/pickups/CoinInstancedRenderer.h"

#include <algorithm>
#include <iterator>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Operations.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "game/effects/AudioManager.h"
#include "game/pickups/CollectableRotate.h"
#include "game/progress/FinishTrigger.h"
#include "game/progress/PointInfo.h"
#include "game/progress/music.h"
#include "game/run/PlayerMovement.h"
#include "game/run/RefHolder.h"

namespace game {

namespace {

constexpr const char* kSetMagnet = "CollectableRotate.MagnetEnable";

// A missing context, player or movement component counts as not flying.
bool RunnerOnWings() {
    RefHolder* context = RefHolder::Instance();
    if (!context || !context->thePlayer) return false;
    const PlayerMovement* movement = context->thePlayer->GetComponent<PlayerMovement>();
    return movement && movement->useWing;
}

}  // namespace

const CoinInstancedRenderer::Band& CoinInstancedRenderer::BandAt(float playerZ) {
    // The first match wins, so the bands must stay sorted from high to low. The test is strict: at
    // z 8000 the first band fails and the second gives 3, while 8000.5 gives 5.
    for (const Band& band : kBands)
        if (playerZ > band.above) return band;
    return kBands[std::size(kBands) - 1];
}

const engine::MaterialPtr& CoinInstancedRenderer::MaterialAt(float playerZ) const {
    const engine::MaterialPtr* chosen = &coinMaterial;
    switch (BandAt(playerZ).tier) {
        case Tier::White: chosen = &coinMaterial4; break;
        case Tier::Red: chosen = &coinMaterial3; break;
        case Tier::Yellow: chosen = &coinMaterial2; break;
        case Tier::Green: break;
    }
    // The scene sets all four; a missing band look falls back to the first.
    return *chosen ? *chosen : coinMaterial;
}

void CoinInstancedRenderer::coinPointer(float playerZ) {
    const Band& band = BandAt(playerZ);
    // The coin total grows even when there is no run record. At z 6000 the total and coinEnd each
    // grow by 3, while coinRed and coinRun grow by 1.
    PointInfo::coinCount += band.value;
    FinishTrigger* record = FinishTrigger::Instance();
    if (!record) return;
    switch (band.tier) {
        case Tier::White: ++record->coinWhite; break;
        case Tier::Red: ++record->coinRed; break;
        case Tier::Yellow: ++record->coinYellow; break;
        case Tier::Green: ++record->coinGreen; break;
    }
    record->coinEnd += band.value;
    ++record->coinRun;
}

void CoinInstancedRenderer::Awake() { RegisterOperations(); }

void CoinInstancedRenderer::Start() {
    coinPositions.clear();
    coinPositions.reserve(static_cast<size_t>(std::max(maxCoins, 0)));
    matrices.reserve(static_cast<size_t>(std::max(maxCoins, 0)));
    // The first coin lies 5 units ahead of the runner. Each later gap is coinSpacing plus the
    // jitter, so with the default 12 it lies between 2 and 22 and the track positions keep rising.
    lastZPos = (player ? player->position().z : 0.f) + kFirstCoinAhead;
    for (int i = 0; i < maxCoins; ++i) {
        const float x = engine::Random::Range(0.f, 2.f);
        const float y = engine::Random::Range(1.5f, 4.f);
        coinPositions.emplace_back(x, y, lastZPos);
        lastZPos += coinSpacing + engine::Random::Range(-kStartJitter, kStartJitter);
    }
}

void CoinInstancedRenderer::Update() {
    // Cleared before the player check, so that a frame without a player leaves no old placements
    // for the state section to count.
    matrices.clear();
    const float dt = engine::Time::deltaTime();
    currentRotation += rotationSpeed * dt;
    if (!player) return;
    const engine::Vec3 runner = player->position();
    const bool flying = RunnerOnWings();
    const float pull = kPullSpeed * dt;
    const engine::Quat spin = glm::angleAxis(glm::radians(currentRotation), engine::Vec3(0.f, 1.f, 0.f));
    const engine::Vec3 scale(coinScale, coinScale, kDepthScale);

    for (engine::Vec3& coin : coinPositions) {
        // The position before this frame's movement is kept, because the reach test, the plain
        // collect test and the left-behind test all use it.
        const engine::Vec3 start = coin;
        const float distance = glm::distance(start, runner);
        if (flying) coin = engine::MoveTowards(coin, engine::Vec3(start.x, kFlightHeight, start.z), pull);
        bool collected = false;
        // A pulled coin is tested again after its move, so it can be collected in the same frame.
        // With a frame of 0.02 s the pull is 2 units: a coin 4 units away ends 2 units away,
        // inside the default collectDistance of 2.2. In flight the rise comes first and the pull
        // starts from the raised position.
        if (distance < kMagnetReach && CollectableRotate::MagnetEnable) {
            coin = engine::MoveTowards(coin, runner, pull);
            collected = glm::distance(coin, runner) < collectDistance;
        } else {
            collected = distance < collectDistance;
        }
        if (collected || start.z < runner.z - despawnBehindDistance) {
            if (collected) {
                if (AudioManager* audio = AudioManager::Instance()) audio->PlayCoinWithIncreasingPitch();
                coinPointer(runner.z);
                if (music* accumulator = music::Instanace()) accumulator->musicPlay();
            }
            // The coin is reused in place, so the list keeps its length. Re-laid coins follow at
            // exactly coinSpacing, without the jitter of the first ring, and the continue leaves
            // the coin out of this frame's draw.
            coin = engine::Vec3(engine::Random::Range(-5.f, 5.f), engine::Random::Range(1.5f, 3.f), lastZPos);
            lastZPos += coinSpacing;
            continue;
        }
        // The matrices apply right to left: scale, then spin about the up axis, then move to the
        // track position. The flattened depth therefore turns with the coin.
        matrices.push_back(glm::scale(glm::translate(engine::Mat4(1.f), coin) * glm::mat4_cast(spin), scale));
    }

    // coinMaterial is required in every band, because MaterialAt falls back to it when a band's
    // own material is unset.
    if (!matrices.empty() && coinMesh && coinMaterial)
        engine::Graphics::DrawMeshInstanced(coinMesh, MaterialAt(runner.z), matrices.data(),
                                            static_cast<int>(matrices.size()));
}

void CoinInstancedRenderer::OnDestroy() {
    if (!registered_) return;
    registered_ = false;
    engine::Operations::Unregister(kSetMagnet);
    engine::Operations::UnregisterSection("coins");
}

void CoinInstancedRenderer::RegisterOperations() {
    using engine::Operations;
    registered_ = true;
    // A script switch for the magnet flag, standing in for the magnet pickup.
    Operations::Register(kSetMagnet, [](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 1, err)) return false;
        auto on = engine::ArgBool(args, 0, err);
        if (!on) return false;
        CollectableRotate::MagnetEnable = *on;
        return true;
    });
    // The section holds a Ref instead of a bare pointer, so it can tell when the component is gone
    // and return an empty object.
    engine::Ref<CoinInstancedRenderer> self(this);
    Operations::RegisterSection("coins", [self]() -> Operations::Json {
        if (!self) return Operations::Json::object();
        const float runnerZ = self->player ? self->player->position().z : 0.f;
        // One value serves the whole list, since a coin's worth depends on where the runner is and
        // not on where the coin lies.
        const int value = BandAt(runnerZ).value;
        Operations::Json road = Operations::Json::array();
        for (const engine::Vec3& p : self->coinPositions)
            road.push_back({{"position", {p.x, p.y, p.z}}, {"value", value}});
        return {{"MagnetEnable", CollectableRotate::MagnetEnable},
                {"lastZPos", self->lastZPos},
                {"drawn", self->matrices.size()},
                {"road", road}};
    });
}

}  // namespace game
