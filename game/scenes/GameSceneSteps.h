#pragma once
// The build steps of the game scene, one per subsystem (see Scenes.cpp for the order).
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class GameSceneBuilder;

void buildRunCore(GameSceneBuilder& b);       // game states, run context, run statistics, character models
void buildPlayerMotion(GameSceneBuilder& b);  // input map, player motion, cameras, curved-world bend
void buildEffects(GameSceneBuilder& b);       // sound hub and its clips, particle-effects service and templates
void linkRunCore(GameSceneBuilder& b);        // run core references to the cameras and PlayerMovement
void buildTrack(GameSceneBuilder& b);         // level start, biome loader, segment track, day-night lighting
void buildHits(GameSceneBuilder& b);          // hit handler, shield, crash camera state, fade overlay, safety volume
void buildObstacles(GameSceneBuilder& b);     // ground, running and flying pools, enemies, roadside events
void buildShooting(GameSceneBuilder& b);      // shot template and origin, gun sounds, clothing textures
void buildOutfit(GameSceneBuilder& b);        // the bag and its clothing, bag screen, roster, shop items, visit view
void buildProgress(GameSceneBuilder& b);      // point counter and HUD texts, checkpoint gate, progress bar, continue price
void buildCoins(GameSceneBuilder& b);         // road coins and their looks, extra coin groups
void buildProfile(GameSceneBuilder& b);       // item catalog, player profile, online services
void buildBosses(GameSceneBuilder& b);        // boss scheduler, the four bosses, minions, missiles, lava, chest
void buildPickups(GameSceneBuilder& b);        // the seven pickups and their placement, warp plane, effect strip, skill buttons
void buildRunRecord(GameSceneBuilder& b);     // run record and finish line, its two accumulators
void buildUi(GameSceneBuilder& b);            // the canvas: panels, HUD, popups, dialogs, settings; the mascot
void linkUi(GameSceneBuilder& b);             // the settings' sun and post-processing, the map's grade buttons

// A runner figure's proportions: its height (of the 1.73-unit figure) and
// the width of its body and limbs; clothing made for a runner follows them.
struct RunnerShape {
    float height = 1.f;
    float build = 1.f;
};
RunnerShape RunnerShapeOf(std::string_view id);

// Obstacle templates call these on their parts: a trigger volume that hits
// the runner (WalkableSideKill), an obstacle that falls as the runner nears.
void attachObstacleHit(engine::GameObject& triggerVolume);
void attachFallTrigger(engine::GameObject& obstacle);

// The biome scenes, loaded additively by name; index order is the biome index.
void RegisterBiomeScenes();
const std::vector<std::string>& BiomeSceneNames();

}  // namespace game
