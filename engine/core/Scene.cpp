/*
 * Answers questions about scenes through the World and keeps the table of builders that load
 * requests are checked against. A Scene holds just a World pointer and an id and looks its record
 * up on every call, so one whose record is gone reads as invalid. SceneManager validates a request
 * and hands it to the current World; no builder runs here. Scenes must therefore be registered
 * before they are loaded.
 */
#include "engine/core/Scene.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {
// ByIndex and ByName return pointers into this vector; registering a new name or clearing can
// leave them dangling, so don't keep them.
std::vector<SceneRegistry::Entry>& Entries() {
    static std::vector<SceneRegistry::Entry> e;
    return e;
}
}  // namespace

bool Scene::IsValid() const { return world_ && world_->sceneRecord(id_) != nullptr; }
// Stricter than IsValid: a record may exist while its loaded flag is still false.
bool Scene::isLoaded() const {
    auto* r = world_ ? world_->sceneRecord(id_) : nullptr;
    return r && r->loaded;
}
std::string Scene::name() const {
    auto* r = world_ ? world_->sceneRecord(id_) : nullptr;
    return r ? r->name : std::string();
}
int Scene::buildIndex() const {
    auto* r = world_ ? world_->sceneRecord(id_) : nullptr;
    // -1 also belongs to scenes registered by name only, so it does not prove that the scene is
    // invalid.
    return r ? r->buildIndex : -1;
}
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    return world_ ? world_->RootObjectsOf(id_) : std::vector<GameObject*>{};
}
void Scene::GetRootGameObjects(std::vector<GameObject*>& out) const {
    if (world_)
        world_->RootObjectsOf(id_, out);
    else
        out.clear();
}

void SceneRegistry::Register(int buildIndex, std::string name, SceneBuilder builder) {
    auto& e = Entries();
    // The name is the key: registering it again replaces index and builder in place. Indexes are
    // not compared, and when two names share one, ByIndex returns the earlier entry.
    for (auto& x : e)
        if (x.name == name) {
            x.buildIndex = buildIndex;
            x.builder = std::move(builder);
            return;
        }
    e.push_back({buildIndex, std::move(name), std::move(builder)});
}

void SceneRegistry::Clear() { Entries().clear(); }

const SceneRegistry::Entry* SceneRegistry::ByIndex(int buildIndex) {
    // Without this, -1 would match the first scene registered by name only.
    if (buildIndex < 0) return nullptr;
    for (auto& x : Entries())
        if (x.buildIndex == buildIndex) return &x;
    return nullptr;
}

const SceneRegistry::Entry* SceneRegistry::ByName(const std::string& name) {
    for (auto& x : Entries())
        if (x.name == name) return &x;
    return nullptr;
}

void SceneManager::LoadScene(int buildIndex) {
    if (!SceneRegistry::ByIndex(buildIndex)) {
        Log::Error("LoadScene: no scene with build index " + std::to_string(buildIndex));
        return;
    }
    // A request names its scene by index or by name; the unused one is empty here and -1 in the
    // overload below.
    World::current().RequestLoad(buildIndex, {}, LoadSceneMode::Single, nullptr);
}

void SceneManager::LoadScene(const std::string& name) {
    if (!SceneRegistry::ByName(name)) {
        Log::Error("LoadScene: no scene named '" + name + "'");
        return;
    }
    World::current().RequestLoad(-1, name, LoadSceneMode::Single, nullptr);
}

AsyncOperationPtr SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    if (!SceneRegistry::ByName(name)) {
        Log::Error("LoadSceneAsync: no scene named '" + name + "'");
        // Callers must expect null for an unknown name. Otherwise the operation returned is the
        // one passed along with the request.
        return nullptr;
    }
    auto op = World::current().NewAsyncOperation();
    World::current().RequestLoad(-1, name, mode, op);
    return op;
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(const Scene& scene) {
    if (!scene.isLoaded()) return nullptr;
    auto op = World::current().NewAsyncOperation();
    World::current().RequestUnload(scene.handle(), op);
    return op;
}

void SceneManager::ReloadActiveScene() {
    Scene s = GetActiveScene();
    // Scenes without a build index can only be found again by name.
    if (s.buildIndex() >= 0)
        World::current().RequestLoad(s.buildIndex(), {}, LoadSceneMode::Single, nullptr);
    else
        World::current().RequestLoad(-1, s.name(), LoadSceneMode::Single, nullptr);
}

Scene SceneManager::GetActiveScene() { return World::current().activeScene(); }
Scene SceneManager::GetSceneByName(const std::string& name) { return World::current().sceneByName(name); }
int SceneManager::sceneCount() { return World::current().loadedSceneCount(); }

}  // namespace engine
