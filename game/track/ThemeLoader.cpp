/*
 * Swaps the biome scene on show. LoadTheme turns the requested index into a valid one and starts a
 * coroutine that waits for the old scene to unload, loads the new one by name, gathers its segment
 * objects and passes them to segmentGen. While isLoading is set, further requests are turned away,
 * because the coroutine works on the component's own currentScene, roots_ and segments_.
 */
#include "game/track/ThemeLoader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/track/SegmentGen.h"

namespace game {

engine::SingleInstance<ThemeLoader> ThemeLoader::instance_;

namespace {

// The object is added before its children are visited, which gives the pre-order. A match does not
// end the descent, so a matching object nested in another match is listed as well.
void CollectInto(engine::GameObject& go, std::vector<engine::Ref<engine::GameObject>>& out) {
    if (go.name().find("Segment") != std::string::npos) out.emplace_back(&go);
    for (engine::Transform* child : go.transform().children()) CollectInto(child->gameObject(), out);
}

}  // namespace

void ThemeLoader::Awake() {
    if (!instance_.Claim(*this)) return;
}

void ThemeLoader::OnDestroy() {
    instance_.Release(*this);
}

std::vector<engine::Ref<engine::GameObject>> ThemeLoader::CollectSegments(const engine::Scene& scene) {
    std::vector<engine::Ref<engine::GameObject>> out;
    std::vector<engine::GameObject*> roots;
    CollectSegments(scene, roots, out);
    return out;
}

void ThemeLoader::CollectSegments(const engine::Scene& scene, std::vector<engine::GameObject*>& roots,
                                  std::vector<engine::Ref<engine::GameObject>>& out) {
    out.clear();
    scene.GetRootGameObjects(roots);
    for (engine::GameObject* root : roots)
        if (root) CollectInto(*root, out);
}

void ThemeLoader::LoadTheme(int themeIndex) {
    if (isLoading) return;
    if (biomeSegments.empty()) return;
    const int count = static_cast<int>(biomeSegments.size());
    // With three biomes, 7 becomes 2 and -1 becomes 0. The empty list was turned away above, as no
    // index would be valid for it.
    int index = themeIndex < count ? themeIndex : count - 1;
    if (index < 0) index = 0;
    engine::StartRoutine(*this, LoadThemeScene(this, index));
}

engine::Routine ThemeLoader::LoadThemeScene(engine::Ref<ThemeLoader> self, int index) {
    self->isLoading = true;
    // A copy, so the name stays usable across the waits below whatever happens to the list.
    const std::string name = self->biomeSegments[static_cast<size_t>(index)].biomeName;

    // After a failed load currentScene still refers to the scene unloaded before it; the isLoaded
    // test keeps that one from being unloaded twice.
    if (self->currentScene.IsValid() && self->currentScene.isLoaded()) {
        engine::AsyncOperationPtr unload = engine::SceneManager::UnloadSceneAsync(self->currentScene);
        while (unload && !unload->isDone) co_await engine::NextFrame{};
        // The component may be destroyed during the wait, so self is tested before it is used
        // again.
        if (!self) co_return;
    }

    engine::AsyncOperationPtr load = engine::SceneManager::LoadSceneAsync(name, engine::LoadSceneMode::Additive);
    if (!load) {
        // Without this the loading mark would stay set and no biome could load again.
        engine::Log::Error("biome scene '" + name + "' cannot be loaded; track pieces not changed");
        self->isLoading = false;
        co_return;
    }
    while (!load->isDone) co_await engine::NextFrame{};
    if (!self) co_return;

    self->currentScene = engine::SceneManager::GetSceneByName(name);
    if (!self->currentScene.isLoaded()) {
        engine::Log::Error("biome scene '" + name + "' not found after loading");
        self->isLoading = false;
        co_return;
    }
    CollectSegments(self->currentScene, self->roots_, self->segments_);
    if (self->segmentGen) self->segmentGen->SetSegments(self->segments_, name);
    self->isLoading = false;
}

}  // namespace game
