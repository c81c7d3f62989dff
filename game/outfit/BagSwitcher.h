#pragma once
// The bag's dressing of the hero (and of a visited player's character): how a
// shirt or a pair of trousers looks for its item id, and the shot colour the
// worn gun gives. The first eight shirts and trousers get a fixed tint on the
// clothing's own lit material; every other id a texture painted for the
// character and item, "Textures/<character>/<id>" in the game's resources.
// Called when clothes are put on, previewed in the bag or the shop, when a
// visited character is dressed and when a worn gun is taken off or sold.
// Equipping itself (slots, offsets, the saved outfit) builds on these.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"

namespace engine {
class GameObject;
class Renderer;
}  // namespace engine

namespace game {

class BagSwitcher : public engine::Component {
public:
    struct ClothTint {
        const char* label;
        engine::Color baseColor;
        float metallic;  // 0 leaves the material's own value
    };

    static constexpr const char* kTexturePathFormat = "Textures/{0}/{1}";
    static constexpr float kTintStrength = 0.6f;  // of the base colour, alpha included
    static constexpr float kTintGlossiness = 0.5f;
    static constexpr float kTextureGlossiness = 0.4f;
    // 169 of 255 in each colour channel.
    static constexpr engine::Color kTextureEmission{0.6627451f, 0.6627451f, 0.6627451f, 1.f};

    // Null before one is created and once it is destroyed.
    static BagSwitcher* Instance() { return instance_.get(); }

    // The fixed tint of ids 201-208 and 301-308; none for every other id.
    static std::optional<ClothTint> TintFor(int itemId);
    // The shot colour of a worn gun; red for an id that is no gun (-1: nothing worn).
    static engine::Color BulletColorFor(int itemId);
    static std::string TexturePath(std::string_view character, int itemId);

    // Dresses the first skinned mesh renderer in `object` or its descendants,
    // else the first plain mesh renderer; a warning when there is neither.
    void TextureHandler(engine::GameObject* object, int itemId, const std::string& character);
    void ApplyColor(engine::Renderer* renderer, engine::Color baseColor, const std::string& label, int itemId,
                    float metallic);
    // A missing texture is a warning and leaves the material as it was.
    void ApplyCharacterTexture(engine::Renderer* renderer, int itemId, const std::string& character);
    // Writes RefHolder.bulletColor.
    void SetBulletColor(int itemId);

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Ref<BagSwitcher> instance_;
    bool registered_ = false;
};

}  // namespace game
