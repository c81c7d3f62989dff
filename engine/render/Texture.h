#pragma once
// A texture asset known by name and size; the desktop loads or synthesises
// its pixels from the name. A render target (MakeRenderTexture) is the
// picture a camera draws into instead of the screen: the desktop renders it
// each frame its camera is active; headless it exists and nothing is drawn.
#include <memory>
#include <string>

namespace engine {

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    bool renderTarget = false;
};

using TexturePtr = std::shared_ptr<Texture>;

inline TexturePtr MakeTexture(std::string name, int width = 64, int height = 64) {
    return std::make_shared<Texture>(Texture{std::move(name), width, height, false});
}

inline TexturePtr MakeRenderTexture(std::string name, int width, int height) {
    return std::make_shared<Texture>(Texture{std::move(name), width, height, true});
}

}  // namespace engine
