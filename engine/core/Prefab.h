#pragma once
// A template: a named factory that builds an object tree under a root it is
// handed. Instantiate names the root "<name>(Clone)" and runs Awake/OnEnable
// on the new tree at once; Start comes before its first Update.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class GameObject;
class World;

struct Prefab {
    std::string name;
    std::function<void(GameObject& root)> build;
};
using PrefabPtr = std::shared_ptr<const Prefab>;

inline PrefabPtr MakePrefab(std::string name, std::function<void(GameObject& root)> build) {
    return std::make_shared<const Prefab>(Prefab{std::move(name), std::move(build)});
}

}  // namespace engine
