#pragma once
// A texture asset known by name and size; the desktop loads or synthesises
// its pixels from the name.
#include <memory>
#include <string>

namespace engine {

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

inline TexturePtr MakeTexture(std::string name, int width = 64, int height = 64) {
    return std::make_shared<Texture>(Texture{std::move(name), width, height});
}

}  // namespace engine
