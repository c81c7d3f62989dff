#pragma once
// A sprite (or a plain colour when it has none) filling its rectangle.
// The sprite is held by its asset name ("Textures/Hero/601"); the renderer
// resolves the name. With a texture set the image shows that texture tinted
// by its colour, a camera's render target among them.
#include <string>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    std::string spriteName;
    TexturePtr texture;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1]; a value that is not a number gives 0.
    void SetFillAmount(float v);

private:
    float fillAmount_ = 1.f;
};

}  // namespace engine
