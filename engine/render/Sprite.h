#pragma once
// A UI image: a named region of a texture (the whole texture when rect is empty).
#include <memory>
#include <string>

#include "engine/core/Transform.h"
#include "engine/render/Texture.h"

namespace engine {

struct Sprite {
    std::string name;
    TexturePtr texture;
    Vec4 rect{0.f};  // x, y, width, height in texture pixels
};

using SpritePtr = std::shared_ptr<Sprite>;

inline SpritePtr MakeSprite(std::string name, TexturePtr texture) {
    return std::make_shared<Sprite>(Sprite{std::move(name), std::move(texture), Vec4(0.f)});
}

}  // namespace engine
