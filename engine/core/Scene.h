#pragma once
// Scenes: builders registered by build index and name; loading, reloading and
// additive loads apply at the end of the frame. A builder creates every object
// and sets every field; no hook runs until the whole scene is built.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class World;

enum class LoadSceneMode { Single, Additive };

struct AsyncOperation {
    bool isDone = false;
    float progress = 0.f;
    std::function<void()> completed;
};
using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

// A value naming a loaded (or once loaded) scene.
class Scene {
public:
    Scene() = default;
    Scene(World* w, int id) : world_(w), id_(id) {}
    bool IsValid() const;
    bool isLoaded() const;
    std::string name() const;
    int buildIndex() const;
    int handle() const { return id_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    // Into a list the caller keeps (cleared first), so that it keeps its capacity.
    void GetRootGameObjects(std::vector<GameObject*>& out) const;
    bool operator==(const Scene& o) const { return world_ == o.world_ && id_ == o.id_; }

private:
    World* world_ = nullptr;
    int id_ = -1;
};

using SceneBuilder = std::function<void(World&)>;

class SceneRegistry {
public:
    // buildIndex -1 for scenes loaded only by name (the biome scenes).
    static void Register(int buildIndex, std::string name, SceneBuilder builder);
    static void Clear();
    struct Entry {
        int buildIndex;
        std::string name;
        SceneBuilder builder;
    };
    static const Entry* ByIndex(int buildIndex);
    static const Entry* ByName(const std::string& name);
};

// The static face used by game code; acts on World::current().
class SceneManager {
public:
    static void LoadScene(int buildIndex);
    static void LoadScene(const std::string& name);
    static AsyncOperationPtr LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperationPtr UnloadSceneAsync(const Scene& scene);
    static void ReloadActiveScene();
    static Scene GetActiveScene();
    static Scene GetSceneByName(const std::string& name);
    static int sceneCount();
};

}  // namespace engine
