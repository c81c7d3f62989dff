#pragma once
// Owns the biome scenes: unloads the one on show, loads the next one
// additively by name, collects its track pieces (every object whose name
// contains "Segment", at any depth, active or not) and hands them to the
// segment track. Asked by the level start and by both biome changes.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SingleInstance.h"

namespace engine {
class GameObject;
}

namespace game {

class SegmentGen;

struct BiomeSegments {
    std::string biomeName;  // the biome scene's registered name
};

class ThemeLoader : public engine::Component {
public:
    static ThemeLoader* Instance() { return instance_.get(); }

    std::vector<BiomeSegments> biomeSegments;  // one per biome, in index order
    engine::Ref<SegmentGen> segmentGen;
    engine::Scene currentScene;  // the biome scene loaded last
    // From the start of a load until its pieces are handed over.
    bool isLoading = false;

    // Returns at once; a request while a load runs is dropped. An index past
    // the list loads the last biome, a negative one the first.
    void LoadTheme(int themeIndex);

    // The pieces of a loaded scene in hierarchy order (roots, then each
    // subtree pre-order, inactive objects included).
    static std::vector<engine::Ref<engine::GameObject>> CollectSegments(const engine::Scene& scene);
    // The same into lists the caller keeps (both cleared first).
    static void CollectSegments(const engine::Scene& scene, std::vector<engine::GameObject*>& roots,
                                std::vector<engine::Ref<engine::GameObject>>& out);

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Routine LoadThemeScene(engine::Ref<ThemeLoader> self, int index);

    static engine::SingleInstance<ThemeLoader> instance_;
    // Kept from one biome load to the next, with their capacity.
    std::vector<engine::GameObject*> roots_;
    std::vector<engine::Ref<engine::GameObject>> segments_;
};

}  // namespace game
