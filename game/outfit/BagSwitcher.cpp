/*
 * Turns item ids into looks and placements, and holds the lookup tables that equipping reads. The
 * constructor fills the offset tables, and Awake turns the scene's template lists into maps before
 * it claims the single instance. To dress an object, TextureHandler finds its renderer, then takes
 * one of two paths: ApplyColor when TintFor has a row for the id, otherwise ApplyCharacterTexture.
 * The shot colour takes a separate way, from the item id through BulletColorFor into the run
 * context.
 */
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

// Row order is the mapping: TintFor reads row index - 1, so 201 and 301 share RED, and 207 reads
// row 6, BLACK. Moving a row recolours both the shirt and the trousers with that index.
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
    // For 305 the shirt base gives 105, which is rejected, and the trousers base gives 5. The
    // round ids 200 and 300 give 0 or 100 and match neither base.
    for (int base : {kShirtBase, kTrousersBase}) {
        const int index = itemId - base;
        if (index >= 1 && index <= 99) return index;
    }
    return 0;
}

}  // namespace

engine::SingleInstance<BagSwitcher> BagSwitcher::instance_;

std::optional<BagSwitcher::ClothTint> BagSwitcher::TintFor(int itemId) {
    const int index = ClothIndex(itemId);
    // Rejects the 0 of a foreign id as well as 9 to 99, which keeps index - 1 within the rows 0 to
    // 7.
    if (index < 1 || index > kTintedCount) return std::nullopt;
    return kTints[static_cast<size_t>(index - 1)];
}

engine::Color BagSwitcher::BulletColorFor(int itemId) {
    switch (itemId) {
        case 601: return engine::Color::green();
        case 602: return {1.f, 0.9215686f, 0.0156863f, 1.f};
        case 603: return {0.5294118f, 0.8078432f, 0.9215687f, 1.f};
        case 604: return {1.f, 0.7529413f, 0.7960785f, 1.f};
        // Also the colour of a gun id without its own case, such as 605.
        default: return engine::Color::red();
    }
}

std::string BagSwitcher::TexturePath(std::string_view character, int itemId) {
    // For "Tovik" and 209 this gives "Textures/Tovik/209".
    return engine::Format::Composite(kTexturePathFormat, std::string(character), itemId);
}

BagSwitcher::BagSwitcher() {
    using V = engine::Vec3;
    // Each row takes one scale number and uses it for all three axes.
    auto row = [](V position, V rotation, float scale) { return TransformData{position, rotation, V(scale)}; };
    hatOffsets.emplace("Tovik", row({0.f, 0.35f, 0.f}, {0.f, 0.f, 0.f}, 0.33f));
    hatOffsets.emplace("Gulvane", row({0.f, 0.55f, 0.045f}, {0.f, 0.f, 0.f}, 0.55f));
    hatOffsets.emplace("Feblo", row({0.f, 0.9f, 0.f}, {0.f, 0.f, 0.f}, 0.75f));
    hatOffsets.emplace("Dovrin", row({0.f, 0.658f, -0.116f}, {-21.596f, 0.f, 0.f}, 0.6f));
    hatOffsets.emplace("Zinnet", row({0.f, 0.43f, -0.048f}, {0.f, 0.f, 0.f}, 0.4f));
    hatOffsets.emplace("Okkado", row({0.f, 0.38f, 0.072f}, {0.f, 0.f, 0.f}, 0.4f));

    // Zinnet has a hat row but none here or among the guns, so OffsetFor returns the caller's
    // default for her wings and gun.
    wingOffsets.emplace("Gulvane", row({0.f, 0.3f, -0.3f}, {0.f, 0.f, 0.f}, 1.f));
    wingOffsets.emplace("Okkado", row({0.f, 0.32f, -0.28f}, {0.f, 0.f, 0.f}, 0.75f));
    wingOffsets.emplace("Feblo", row({0.f, 0.28f, -0.22f}, {0.f, 0.f, 0.f}, 0.8f));
    wingOffsets.emplace("Tovik", row({0.f, 0.3f, -0.25f}, {0.f, 0.f, 0.f}, 0.75f));
    wingOffsets.emplace("Dovrin", row({0.f, 0.32f, -0.26f}, {0.f, 0.f, 0.f}, 0.75f));

    gunOffsets.emplace("Gulvane", row({0.f, 0.2f, 0.f}, {0.f, 0.f, 90.f}, 0.6f));
    gunOffsets.emplace("Okkado", row({0.f, 0.18f, 0.f}, {0.f, 0.f, 90.f}, 0.5f));
    gunOffsets.emplace("Feblo", row({0.f, 0.15f, 0.f}, {0.f, 0.f, 90.f}, 0.5f));
    gunOffsets.emplace("Tovik", row({0.f, 0.2f, 0.f}, {0.f, 0.f, 90.f}, 0.4f));
    gunOffsets.emplace("Dovrin", row({0.f, 0.18f, 0.f}, {0.f, 0.f, 90.f}, 0.4f));
}

void BagSwitcher::BuildLookups() {
    // emplace keeps the first entry of a duplicate key.
    idToClothTemplate.clear();
    modelShirtDict.clear();
    modelBottomDict.clear();
    // A first entry with a null template still occupies its key; the getters then treat that key
    // as missing.
    for (const ClothTemplate& t : clothTemplates) idToClothTemplate.emplace(t.clothID, t.clothTemplate);
    for (const ModelPairShirt& p : shirtPairsList) modelShirtDict.emplace(p.characterName, p.ShirtTemplate);
    for (const ModelPairBottom& p : bottomPairsList) modelBottomDict.emplace(p.characterName, p.BottomTemplate);
}

void BagSwitcher::Awake() {
    BuildLookups();
    // A copy whose claim is refused leaves before RegisterOperations, so the operations belong to
    // the claiming instance.
    if (!instance_.Claim(*this)) return;
    RegisterOperations();
}

void BagSwitcher::OnDestroy() {
    // The flag starts false and a refused copy never gets to registering, so it stops here without
    // releasing the instance held by another.
    if (!registered_) return;
    UnregisterOperations();
    instance_.Release(*this);
}

engine::PrefabPtr BagSwitcher::GetShirtModelTemplate(std::string_view character) const {
    auto it = modelShirtDict.find(character);
    // A key with a null template counts as missing. EqquipCloth turns the null result into an
    // error.
    if (it != modelShirtDict.end() && it->second) return it->second;
    engine::Log::Warning("No shirt template for the character " + std::string(character));
    return nullptr;
}

engine::PrefabPtr BagSwitcher::GetBottomModelTemplate(std::string_view character) const {
    auto it = modelBottomDict.find(character);
    if (it != modelBottomDict.end() && it->second) return it->second;
    engine::Log::Warning("No trousers template for the character " + std::string(character));
    return nullptr;
}

engine::PrefabPtr BagSwitcher::GetClothTemplate(int id) const {
    auto it = idToClothTemplate.find(id);
    if (it != idToClothTemplate.end() && it->second) return it->second;
    engine::Log::Warning("No clothing template for item " + std::to_string(id));
    return nullptr;
}

BagSwitcher::TransformData BagSwitcher::OffsetFor(const OffsetTable& table, std::string_view character,
                                                  TransformData fallback) {
    auto it = table.find(character);
    return it == table.end() ? fallback : it->second;
}

void BagSwitcher::ApplyTransformData(engine::Transform& t, const TransformData& d) {
    // All three values are local, so the transform must already be under its bone for them to mean
    // an offset from it.
    t.SetLocalPosition(d.position);
    t.SetLocalEulerAngles(d.rotation);
    t.SetLocalScale(d.scale);
}

void BagSwitcher::TextureHandler(engine::GameObject* object, int itemId, const std::string& character) {
    engine::Renderer* renderer = nullptr;
    if (object) {
        // A skinned mesh is preferred; the plain mesh renderer is looked for when no skinned one
        // is found.
        renderer = object->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
        if (!renderer) renderer = object->GetComponentInChildren<engine::MeshRenderer>(true);
    }
    if (!renderer) {
        engine::Log::Warning("No renderer to dress for item " + std::to_string(itemId));
        return;
    }
    // A tint ends the work here: 203 becomes GREEN and loads no texture, while 212 has no tint and
    // goes on to the texture path.
    if (std::optional<ClothTint> tint = TintFor(itemId)) {
        ApplyColor(renderer, tint->baseColor, tint->label, itemId, tint->metallic);
        return;
    }
    // Index 9 means 209 and 309. An id outside both ranges has index 0 and is logged too.
    if (ClothIndex(itemId) != kQuietTexturedIndex)
        engine::Log::Info("Applying the texture of item " + std::to_string(itemId));
    ApplyCharacterTexture(renderer, itemId, character);
}

void BagSwitcher::ApplyColor(engine::Renderer* renderer, engine::Color baseColor, const std::string& label,
                             int itemId, float metallic) {
    if (!renderer) return;
    // The renderer's own instance: other wearers of the shared material keep their look.
    engine::MaterialPtr material = renderer->material();
    // ORANGE (1, 0.5, 0, 1) becomes (0.6, 0.3, 0, 0.6). The same value serves as surface and
    // emission colour.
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
    // The test comes before renderer->material() is requested, so a failed load changes nothing on
    // the renderer.
    if (!texture) {
        engine::Log::Warning("No texture at " + path);
        return;
    }
    engine::MaterialPtr material = renderer->material();
    material->SetMainTexture(texture);
    // White replaces the colour the material had, so that colour does not tint the painted
    // texture.
    material->SetColor(engine::Color::white());
    material->EnableKeyword("_EMISSION");
    // The texture is also the emission map, so the clothing glows in its own painted colours,
    // dimmed by kTextureEmission.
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
    // The colour is kept in the run context and not on the gun object, so destroying a gun does
    // not reset it; TakeOffSlot does that by passing -1.
    context->bulletColor = BulletColorFor(itemId);
}

}  // namespace game
