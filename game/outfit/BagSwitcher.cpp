#include "game/outfit/BagSwitcher.h"

#include <array>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Resources.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/run/RefHolder.h"

namespace game {

namespace {

constexpr int kShirtBase = 200;
constexpr int kTrousersBase = 300;
constexpr int kTintedCount = 8;
// The pyjama pair takes its texture without the log line of the other textured ids.
constexpr int kQuietTexturedIndex = 9;

constexpr std::array<BagSwitcher::ClothTint, kTintedCount> kTints{{
    {"RED", {1.f, 0.f, 0.f, 1.f}, 0.f},
    {"BLUE", {0.f, 0.f, 1.f, 1.f}, 0.f},
    {"GREEN", {0.f, 1.f, 0.f, 1.f}, 0.f},
    {"YELLOW", {1.f, 0.92156863f, 0.015686275f, 1.f}, 0.f},
    {"PURPLE", {0.5f, 0.f, 1.f, 1.f}, 0.f},
    {"ORANGE", {1.f, 0.5f, 0.f, 1.f}, 0.f},
    {"BLACK", {0.f, 0.f, 0.f, 1.f}, 0.7f},
    {"WHITE", {1.f, 1.f, 1.f, 1.f}, 0.7f},
}};

// Index within the shirt or trousers range (201 -> 1), or 0 for any other id.
int ClothIndex(int itemId) {
    for (int base : {kShirtBase, kTrousersBase}) {
        const int index = itemId - base;
        if (index >= 1 && index <= 99) return index;
    }
    return 0;
}

}  // namespace

engine::Ref<BagSwitcher> BagSwitcher::instance_;

std::optional<BagSwitcher::ClothTint> BagSwitcher::TintFor(int itemId) {
    const int index = ClothIndex(itemId);
    if (index < 1 || index > kTintedCount) return std::nullopt;
    return kTints[static_cast<size_t>(index - 1)];
}

engine::Color BagSwitcher::BulletColorFor(int itemId) {
    switch (itemId) {
        case 601: return engine::Color::green();
        case 602: return {1.f, 0.9215686f, 0.0156863f, 1.f};
        case 603: return {0.5294118f, 0.8078432f, 0.9215687f, 1.f};
        case 604: return {1.f, 0.7529413f, 0.7960785f, 1.f};
        default: return engine::Color::red();
    }
}

std::string BagSwitcher::TexturePath(std::string_view character, int itemId) {
    return engine::Format::Composite(kTexturePathFormat, std::string(character), itemId);
}

void BagSwitcher::Awake() {
    if (instance_ && instance_.get() != this) {
        engine::Destroy(&gameObject());
        return;
    }
    instance_ = this;
    using engine::Operations;
    registered_ = true;
    engine::Ref<BagSwitcher> self(this);
    Operations::Register("BagSwitcher.SetBulletColor", [self](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 1, err)) return false;
        auto id = engine::ArgInt(args, 0, err);
        if (!id) return false;
        if (!self) {
            if (err) *err = "BagSwitcher.SetBulletColor: no bag";
            return false;
        }
        self->SetBulletColor(*id);
        return true;
    });
}

void BagSwitcher::OnDestroy() {
    if (!registered_) return;
    registered_ = false;
    engine::Operations::Unregister("BagSwitcher.SetBulletColor");
    if (instance_.get() == this) instance_.Reset();
}

void BagSwitcher::TextureHandler(engine::GameObject* object, int itemId, const std::string& character) {
    engine::Renderer* renderer = nullptr;
    if (object) {
        renderer = object->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
        if (!renderer) renderer = object->GetComponentInChildren<engine::MeshRenderer>(true);
    }
    if (!renderer) {
        engine::Log::Warning("No renderer to dress for item " + std::to_string(itemId));
        return;
    }
    if (std::optional<ClothTint> tint = TintFor(itemId)) {
        ApplyColor(renderer, tint->baseColor, tint->label, itemId, tint->metallic);
        return;
    }
    if (ClothIndex(itemId) != kQuietTexturedIndex)
        engine::Log::Info("Applying the texture of item " + std::to_string(itemId));
    ApplyCharacterTexture(renderer, itemId, character);
}

void BagSwitcher::ApplyColor(engine::Renderer* renderer, engine::Color baseColor, const std::string& label,
                             int itemId, float metallic) {
    if (!renderer) return;
    // The renderer's own instance: other wearers of the shared material keep their look.
    engine::MaterialPtr material = renderer->material();
    const engine::Color c = baseColor * kTintStrength;
    material->SetColor(c);
    material->SetColor("_EmissionColor", c);
    material->EnableKeyword("_EMISSION");
    material->globalIlluminationFlags = engine::MaterialGlobalIlluminationFlags::RealtimeEmissive;
    material->SetFloat("_Glossiness", kTintGlossiness);
    if (metallic > 0.f) material->SetFloat("_Metallic", metallic);
    engine::Log::Info("Tint " + label + " for item " + std::to_string(itemId));
}

void BagSwitcher::ApplyCharacterTexture(engine::Renderer* renderer, int itemId, const std::string& character) {
    if (!renderer) return;
    const std::string path = TexturePath(character, itemId);
    engine::TexturePtr texture = engine::Resources::Load<engine::Texture>(path);
    if (!texture) {
        engine::Log::Warning("No texture at " + path);
        return;
    }
    engine::MaterialPtr material = renderer->material();
    material->SetMainTexture(texture);
    material->SetColor(engine::Color::white());
    material->EnableKeyword("_EMISSION");
    material->SetTexture("_EmissionMap", texture);
    material->SetColor("_EmissionColor", kTextureEmission);
    material->SetFloat("_Glossiness", kTextureGlossiness);
    engine::Log::Info("Texture " + path);
}

void BagSwitcher::SetBulletColor(int itemId) {
    RefHolder* context = RefHolder::Instance();
    if (!context) {
        engine::Log::Warning("SetBulletColor: no run context");
        return;
    }
    context->bulletColor = BulletColorFor(itemId);
}

}  // namespace game
