// Scene data of the outfits: the bag with its clothing templates (a shirt and
// trousers made for each runner, a template per hat, wings and gun), the 43
// bag tiles "ItemUIPrefab/<id>", the bag screen and its send dialog, the
// character roster, the shop's items and detail panel, and the visit view.
// The bag's preview, the roster's character image and the visit view are
// pictures of cameras that draw into render targets, each looking at its own
// spot far below the track.
#include <array>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/render/Camera.h"
#include "engine/render/Resources.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/GridLayoutGroup.h"
#include "game/outfit/BagSwitcher.h"
#include "game/outfit/CharacterSelectHandle.h"
#include "game/outfit/SendItemDialog.h"
#include "game/outfit/ShopExplain.h"
#include "game/outfit/VisiteHandle.h"
#include "game/run/CameraManager.h"
#include "game/run/GunFxManager.h"
#include "game/run/RefHolder.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"
#include "game/scenes/PlaceholderLooks.h"
#include "game/scenes/UiKit.h"
#include "game/tables/ItemTable.h"
#include "game/ui/UiShared.h"

namespace game {

namespace {

using namespace uikit;
using engine::Color;
using engine::Vec3;

// The order matters as well as the spelling: BuildRoster pairs each name by index with a button
// field of the roster, and buildOutfit uses the same strings as keys of the shirts and trousers
// and to look up a RunnerShape. A name moved here without moving its field would put the wrong
// runner's button there.
constexpr const char* kRunners[] = {"Tovik", "Dovrin", "Gulvane", "Feblo", "Okkado", "Zinnet"};

// The spots the three picture cameras look at, out of the run camera's sight.
constexpr Vec3 kBagPreviewSpot{0.f, -400.f, 0.f};
// Twenty units beside the bag's spot keeps the two previews out of each other's pictures. With a
// 30 degree view and a square target, half the picture's width is 60 * tan(15) = 16.1 units even
// at the far plane, so a piece 20 units away never comes into view.
constexpr Vec3 kShopPreviewSpot{20.f, -400.f, 0.f};
constexpr Vec3 kVisitSpot{0.f, -300.f, 0.f};
constexpr Color kPictureBackground{0.16f, 0.19f, 0.30f, 1.f};
// The previewed piece is seen a little from above and the side.
constexpr Vec3 kPreviewTurn{20.f, 35.f, 0.f};

// ---- clothing templates ----

// A piece of clothing on one bone: the body part it covers, a little larger.
struct ClothPart {
    // Must be spelled exactly as in the skeleton, since the name is all that links this copy to
    // the wearer's bone.
    const char* bone;
    const char* mesh;
    Vec3 at;    // in the bone's space, for a figure of height 1 and build 1
    // Both vectors are multiplied per axis by build, height and build again, so a taller runner
    // gets longer sleeves and a broader one gets wider sleeves.
    Vec3 size;
};

// The first entry also supplies the skin's root bone, so the torso has to stay at the front, ahead
// of the arms.
constexpr ClothPart kShirtParts[] = {
    {"mixamorig:Spine1", "Cube", {0.f, 0.08f, 0.f}, {0.41f, 0.44f, 0.27f}},
    {"mixamorig:RightArm", "Capsule", {0.f, -0.11f, 0.f}, {0.13f, 0.12f, 0.13f}},
    {"mixamorig:LeftArm", "Capsule", {0.f, -0.11f, 0.f}, {0.13f, 0.12f, 0.13f}},
};
// The hips come first for the same reason as the torso of the shirt: SkinnedCloth takes the first
// bone as the root.
constexpr ClothPart kTrousersParts[] = {
    {"mixamorig:Hips", "Cube", {0.f, 0.02f, 0.f}, {0.35f, 0.2f, 0.23f}},
    {"mixamorig:RightUpLeg", "Capsule", {0.f, -0.21f, 0.f}, {0.17f, 0.23f, 0.17f}},
    {"mixamorig:RightLeg", "Capsule", {0.f, -0.2f, 0.f}, {0.14f, 0.22f, 0.14f}},
    {"mixamorig:LeftUpLeg", "Capsule", {0.f, -0.21f, 0.f}, {0.17f, 0.23f, 0.17f}},
    {"mixamorig:LeftLeg", "Capsule", {0.f, -0.2f, 0.f}, {0.14f, 0.22f, 0.14f}},
};

// A skinned piece made for one runner: its own copies of the bones it uses
// (named as the skeleton's, so WearClothes can re-bind them) beside the mesh
// object, which the bag keeps while it discards the template's root.
template <size_t N>
engine::PrefabPtr SkinnedCloth(const std::string& name, const char* meshName, const ClothPart (&parts)[N],
                               RunnerShape shape) {
    // The table is captured by reference while the other values are copied. That holds because the
    // part tables are constants of static lifetime; a local array passed in here would be gone if
    // the builder ran after the caller returned.
    return engine::MakePrefab(name, [name, meshName, &parts, shape](engine::GameObject& root) {
        auto* mesh = engine::CreateGameObject(name + "Mesh", &root.transform());
        auto* skin = mesh->AddComponent<engine::SkinnedMeshRenderer>();
        skin->meshName = meshName;
        auto cloth = Paint(name + "Cloth", Color(0.9f, 0.9f, 0.9f, 1.f));
        cloth->SetFloat("_Mode", 0.f);  // opaque: a tint's alpha does not make it see-through
        skin->SetSharedMaterial(cloth);
        const Vec3 scale(shape.build, shape.height, shape.build);
        for (const ClothPart& part : parts) {
            // The bone copies all hang directly from the root with no offset set, not in the
            // skeleton's hierarchy. The template is therefore not posed by itself; the parts take
            // their places on a body once the bones are re-bound by name.
            auto* bone = engine::CreateGameObject(part.bone, &root.transform());
            skin->bones.emplace_back(&bone->transform());
            // The scale acts on the mesh first and the translation after it, so the offset is not
            // multiplied by the part's size. For the hips with build 0.9 and height 1.2, the
            // centre lies at y 0.02 * 1.2 = 0.024 and the box measures 0.315 by 0.24 by 0.207.
            const engine::Mat4 bind =
                glm::scale(glm::translate(engine::Mat4(1.f), part.at * scale), part.size * scale);
            // The bone was appended just above, so the last index is its own. Bones and parts grow
            // together, and part i follows bone i.
            skin->parts.push_back({static_cast<int>(skin->bones.size()) - 1, part.mesh, bind, 0});
        }
        skin->rootBone = skin->bones.front();
    });
}

// Hats, wings and guns: rigid pieces about one unit across, scaled by the
// attach offsets (a hat 0.2 to 0.75, wings 0.75 to 1, a gun 0.4 to 0.6).
struct RigidLook {
    // Serves as the key under which the bag stores the template, goes into the object's name, and
    // selects the shape of a hat or the glow of a wing.
    int id;
    Color main;
    Color trim;
};

constexpr RigidLook kHats[] = {
    {101, {0.85f, 0.1f, 0.12f, 1.f}, {0.2f, 0.6f, 0.15f, 1.f}},    // apple, with its leaf
    {102, {0.55f, 0.35f, 0.18f, 1.f}, {0.35f, 0.2f, 0.1f, 1.f}},   // cowboy
    {103, {0.97f, 0.97f, 0.93f, 1.f}, {1.f, 0.8f, 0.1f, 1.f}},     // fried egg and its yolk
    {104, {0.55f, 0.57f, 0.6f, 1.f}, {0.95f, 0.92f, 0.8f, 1.f}},   // viking, with horns
};
// The wings share one geometry and differ in their colours, so a new pair needs just a new row
// here.
constexpr RigidLook kWings[] = {
    {501, {1.f, 1.f, 0.95f, 1.f}, {1.f, 0.85f, 0.3f, 1.f}},
    {502, {0.25f, 0.05f, 0.08f, 1.f}, {0.6f, 0.05f, 0.1f, 1.f}},
    {503, {0.55f, 0.9f, 0.95f, 1.f}, {0.9f, 1.f, 1.f, 1.f}},
    {504, {0.75f, 0.78f, 0.82f, 1.f}, {0.95f, 0.8f, 0.3f, 1.f}},
    {505, {0.1f, 0.05f, 0.2f, 1.f}, {0.2f, 1.f, 0.9f, 1.f}},
};
// The second colour paints the muzzle and, dimmed, also makes it glow.
constexpr RigidLook kGuns[] = {
    {601, {0.45f, 0.45f, 0.48f, 1.f}, {0.1f, 0.8f, 0.2f, 1.f}},
    {602, {0.25f, 0.1f, 0.08f, 1.f}, {1.f, 0.5f, 0.05f, 1.f}},
    {603, {0.85f, 0.9f, 0.95f, 1.f}, {0.35f, 0.75f, 1.f, 1.f}},
    {604, {0.4f, 0.15f, 0.5f, 1.f}, {1.f, 0.6f, 0.75f, 1.f}},
};

engine::PrefabPtr HatTemplate(const RigidLook& look) {
    const std::string name = "Hat" + std::to_string(look.id);
    // The row is captured by value, so the builder does not depend on how long the caller's
    // reference lives.
    return engine::MakePrefab(name, [look, name](engine::GameObject& root) {
        auto main = Paint(name, look.main), trim = Paint(name + "Trim", look.trim);
        switch (look.id) {
            case 101:
                Shape("Apple", root, "Sphere", Vec3(0.f, -0.05f, 0.f), Vec3(0.75f, 0.65f, 0.75f), main);
                Shape("Leaf", root, "Cube", Vec3(0.12f, 0.35f, 0.f), Vec3(0.25f, 0.05f, 0.12f), trim);
                break;
            case 102:
                Shape("Brim", root, "Cylinder", Vec3(0.f, -0.25f, 0.f), Vec3(1.2f, 0.03f, 1.2f), main);
                Shape("Crown", root, "Cylinder", Vec3(0.f, -0.05f, 0.f), Vec3(0.6f, 0.2f, 0.6f), trim);
                break;
            case 103:
                Shape("White", root, "Cylinder", Vec3(0.f, -0.2f, 0.f), Vec3(0.95f, 0.03f, 0.8f), main);
                Shape("Yolk", root, "Sphere", Vec3(0.f, -0.15f, 0.f), Vec3(0.4f, 0.18f, 0.4f), trim);
                break;
            // Id 104 ends here, and so would any hat id without a case of its own: a new row in
            // kHats gets a horned dome until it has its own case.
            default:
                Shape("Dome", root, "Sphere", Vec3(0.f, -0.15f, 0.f), Vec3(0.8f, 0.6f, 0.8f), main);
                // A turn of -35 degrees about z leans the tip towards +x, away from the dome, by
                // sin(35) = 0.57 of the horn's length. The left horn mirrors both the x position
                // and the sign of the angle.
                Shape("HornRight", root, "Capsule", Vec3(0.45f, 0.05f, 0.f), Vec3(0.12f, 0.2f, 0.12f), trim)
                    ->transform()
                    .SetLocalEulerAngles(Vec3(0.f, 0.f, -35.f));
                Shape("HornLeft", root, "Capsule", Vec3(-0.45f, 0.05f, 0.f), Vec3(0.12f, 0.2f, 0.12f), trim)
                    ->transform()
                    .SetLocalEulerAngles(Vec3(0.f, 0.f, 35.f));
                break;
        }
    });
}

engine::PrefabPtr WingTemplate(const RigidLook& look) {
    const std::string name = "Wing" + std::to_string(look.id);
    return engine::MakePrefab(name, [look, name](engine::GameObject& root) {
        // Wing 505 alone gets a second colour that is not black: half its trim, which is 0.1, 0.5,
        // 0.45 in red, green and blue.
        auto main = Paint(name, look.main, look.id == 505 ? look.trim * 0.5f : Color(0.f, 0.f, 0.f));
        auto trim = Paint(name + "Trim", look.trim);
        // One pass per side. The x position, the yaw and the roll all change sign with it, which
        // makes the wings mirror images; the 18 degree roll lifts the outer end on both sides.
        for (float side : {-1.f, 1.f}) {
            engine::GameObject* wing =
                Shape(side < 0.f ? "WingLeft" : "WingRight", root, "Cube", Vec3(0.42f * side, 0.1f, -0.05f),
                      Vec3(0.75f, 0.42f, 0.05f), main);
            wing->transform().SetLocalEulerAngles(Vec3(0.f, -20.f * side, 18.f * side));
            // As a child of the scaled wing, the strip is measured in fractions of it. Its centre
            // at 0.5 lies on the upper edge, 0.5 * 0.42 = 0.21 above the wing's middle, and a
            // depth of 1.4 * 0.05 = 0.07 makes it stand out on both faces.
            Shape("Edge", *wing, "Cube", Vec3(0.f, 0.5f, 0.f), Vec3(1.f, 0.12f, 1.4f), trim);
        }
    });
}

engine::PrefabPtr GunTemplate(const RigidLook& look) {
    const std::string name = "Gun" + std::to_string(look.id);
    return engine::MakePrefab(name, [look, name](engine::GameObject& root) {
        // The trim glows at 60 percent of its own colour: for gun 601 that is 0.06, 0.48, 0.12.
        auto main = Paint(name, look.main), trim = Paint(name + "Glow", look.trim, look.trim * 0.6f);
        // Held in the hand, the barrel along the hand bone's length.
        Shape("Body", root, "Cube", Vec3(0.f, -0.1f, 0.f), Vec3(0.28f, 0.7f, 0.22f), main);
        Shape("Grip", root, "Cube", Vec3(0.f, 0.08f, 0.18f), Vec3(0.16f, 0.14f, 0.3f), main);
        // The body ends at y -0.1 - 0.35 = -0.45, so a muzzle centred on -0.5 shows beyond it.
        Shape("Muzzle", root, "Cylinder", Vec3(0.f, -0.5f, 0.f), Vec3(0.16f, 0.1f, 0.16f), trim);
    });
}

// ---- bag tiles ----

Color CategoryColour(int id) {
    // Integer division leaves the hundreds digit as the category: 101 gives 1 and 505 gives 5.
    // Hundreds without a case, 4 among them, fall to the neutral grey.
    switch (id / 100) {
        case 1: return {0.95f, 0.6f, 0.2f, 1.f};
        case 2: return {0.3f, 0.6f, 0.95f, 1.f};
        case 3: return {0.35f, 0.4f, 0.7f, 1.f};
        case 5: return {0.9f, 0.9f, 0.95f, 1.f};
        case 6: return {0.55f, 0.55f, 0.6f, 1.f};
        default: return {0.7f, 0.7f, 0.7f, 1.f};
    }
}

// A tile: the rarity frame (its first image), the copy count (its first
// label, in the top-right corner above the picture), the item's picture, its
// id and the button.
engine::PrefabPtr TileTemplate(int id) {
    const std::string name = "Tile" + std::to_string(id);
    return engine::MakePrefab(name, [id](engine::GameObject& root) {
        auto* rt = root.AddComponent<engine::RectTransform>();
        rt->sizeDelta = engine::Vec2(150.f, 150.f);
        // The frame has to be on the root itself: the shop asks the tile's root for its Image when
        // it applies the rarity colour, and the button uses the same image as its target graphic.
        auto* frame = root.AddComponent<engine::Image>();
        auto* button = root.AddComponent<engine::Button>();
        button->targetGraphic = frame;
        // Created before the id caption on purpose, because the count is looked up as the first
        // label among the children. With the order reversed, BuildShop would hide the item's id
        // instead of the count.
        auto* count = engine::CreateGameObject("Count", &root.transform());
        Place(count, {{1.f, 1.f}, {-8.f, -4.f}, {70.f, 44.f}});
        auto* countLabel = count->AddComponent<engine::Label>();
        countLabel->fontSize = 34.f;
        countLabel->alignment = engine::TextAnchor::MiddleRight;
        // The count, the picture and the caption all ignore raycasts, so a press anywhere on the
        // tile reaches the frame and its button.
        countLabel->raycastTarget = false;
        auto* picture = engine::CreateGameObject("Picture", &root.transform());
        Place(picture, {{0.5f, 0.5f}, {0.f, -4.f}, {88.f, 88.f}});
        auto* image = picture->AddComponent<engine::Image>();
        const Color c = CategoryColour(id);
        image->color = Vec4(c.r, c.g, c.b, c.a);
        image->raycastTarget = false;
        auto* caption = engine::CreateGameObject("Id", &root.transform());
        Place(caption, {{0.5f, 0.f}, {0.f, 4.f}, {140.f, 36.f}});
        auto* idLabel = caption->AddComponent<engine::Label>();
        idLabel->fontSize = 28.f;
        idLabel->alignment = engine::TextAnchor::MiddleCenter;
        idLabel->color = colour::kDarkText;
        idLabel->raycastTarget = false;
        idLabel->SetText(std::to_string(id));
    });
}

void RegisterTiles() {
    for (const ItemRow& row : ItemTable::Rows()) {
        // The path is built from BagSwitcher's own format constant, which keeps the registered
        // name and the one the bag works with from drifting apart.
        const std::string path = engine::Format::Composite(BagSwitcher::kTilePathFormat, row.itemId);
        // A path that is already registered keeps its prefab, so building the scene again does not
        // register the same tile twice.
        if (!engine::Resources::Contains(path)) engine::Resources::Register<const engine::Prefab>(path, TileTemplate(row.itemId));
    }
}

// A camera drawing into a render target, looking at `spot` from `distance` ahead of it.
engine::TexturePtr PictureCamera(engine::GameObject* holder, const std::string& name, Vec3 spot, float height,
                                 float distance, int width, int heightPx) {
    auto* camera = holder->GetComponent<engine::Camera>();
    // The menu cameras handed in may already carry a Camera, which is then reconfigured; the
    // shop's holder is a fresh object and gets its component here.
    if (!camera) camera = holder->AddComponent<engine::Camera>();
    camera->targetTexture = engine::MakeRenderTexture(name, width, heightPx);
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = kPictureBackground;
    // The narrow angle makes distance decide the framing. At 3.2 units the picture covers 2 * 3.2
    // * tan(15) = 1.71 units of height at the spot, and at 6 units it covers 3.22.
    camera->fieldOfView = 30.f;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 60.f;
    // In front of the spot, facing back at it (-z).
    holder->transform().SetPosition(spot + Vec3(0.f, height, distance));
    // There is no pitch, so `height` shifts the framed area up and does not tilt the view. For the
    // visit view, height 1.1 at distance 6 shows from about 0.5 below the spot to 2.7 above it.
    holder->transform().SetRotation(engine::QuatFromEuler(Vec3(0.f, 180.f, 0.f)));
    return camera->targetTexture;
}

engine::Image* Picture(Kit& kit, GameObject* parent, const std::string& name, const Spot& s,
                       const engine::TexturePtr& texture) {
    GameObject* go = kit.Panel(parent, name, s, colour::kText);
    auto* image = go->GetComponent<engine::Image>();
    image->texture = texture;
    // The picture is only for display and must not swallow presses meant for what lies behind it.
    image->raycastTarget = false;
    return image;
}

// A panel laying out 150-unit tiles in rows of `columns`.
GameObject* TileGrid(Kit& kit, GameObject* parent, const std::string& name, const Spot& s, int columns) {
    GameObject* grid = kit.Panel(parent, name, s, colour::kShade);
    auto* layout = grid->AddComponent<engine::GridLayoutGroup>();
    layout->cellSize = engine::Vec2(150.f, 150.f);
    layout->spacing = engine::Vec2(12.f, 12.f);
    // The column count is fixed, so further tiles add rows and never widen the grid. The shop's
    // eight columns need 8 * 150 + 7 * 12 + 20 = 1304 units of its 1420.
    layout->constraint = engine::GridConstraint::FixedColumnCount;
    layout->constraintCount = columns;
    layout->padding = {10.f, 10.f, 10.f, 10.f};
    return grid;
}

using StatLabels = std::array<engine::Ref<engine::Label>*, 8>;
// The index ties a caption to its value: every StatLabels list must name its fields in this order,
// or numbers appear under the wrong caption.
constexpr const char* kStatKeys[] = {"stat.heart",  "stat.jump",  "stat.shield",   "stat.damage",
                                     "stat.bullet", "stat.speed", "stat.critical", "stat.dodge"};

// Eight captioned values in two columns.
void StatGrid(Kit& kit, GameObject* parent, const std::string& prefix, float x, float y, float columnWidth,
              const StatLabels& labels) {
    // Fills the grid row by row and writes each new label through the pointer into the caller's
    // component. With x 20, y 390 and column width 240, index 5 (speed) lands in the right column
    // of the third row: its caption starts at 260, 494 and its value at 404, 86 units wide.
    for (size_t i = 0; i < labels.size(); ++i) {
        const float cx = x + static_cast<float>(i % 2) * columnWidth;
        const float cy = y + static_cast<float>(i / 2) * 52.f;
        kit.Text(parent, prefix + "Caption" + std::to_string(i), TopLeft(cx, cy, columnWidth * 0.6f, 48.f),
                 kStatKeys[i], 32.f, Anchor::MiddleLeft);
        *labels[i] = kit.Value(parent, prefix + "Value" + std::to_string(i),
                               TopLeft(cx + columnWidth * 0.6f, cy, columnWidth * 0.4f - 10.f, 48.f), "-", 34.f,
                               Anchor::MiddleRight);
    }
}

void BuildBagScreen(Kit& kit, UIManager& m, BagSwitcher& bag, engine::GameObject* previewCamera) {
    GameObject* root = m.bagRoot.get();
    // The button callbacks hold this reference and test it before use, so a press after the bag is
    // gone does nothing.
    engine::Ref<BagSwitcher> self(&bag);
    // The first word of each pair is the category passed to the bag and part of the button's name;
    // the second is the text key of its label.
    const std::pair<const char*, const char*> categories[] = {
        {"hat", "bag.hat"},   {"top", "bag.top"},   {"bottom", "bag.bottom"},
        {"shoes", "bag.shoes"}, {"wing", "bag.wing"}, {"gun", "bag.gun"},
    };
    float y = 130.f;
    for (const auto& [word, key] : categories) {
        // The lambda needs its own string: a structured binding cannot be captured before C++20,
        // and the loop variable ends with each pass.
        const std::string cat = word;
        kit.Button(root, std::string("Category_") + word, TopLeft(30.f, y, 220.f, 90.f), key, colour::kButton,
                   [self, cat] {
                       if (self) self->SwitchCatogary(cat);
                   },
                   36.f);
        y += 105.f;
    }
    GameObject* grid = TileGrid(kit, root, "Content", TopLeft(275.f, 130.f, 650.f, 560.f), 4);
    // The bag gets the transform that carries the layout group, so tiles parented to it are
    // arranged without positions of their own.
    bag.contentParent = &grid->transform();

    // The hero's run statistics under the grid.
    GameObject* status = kit.Panel(root, "Status", TopLeft(275.f, 705.f, 650.f, 140.f), colour::kShade);
    const StatLabels statusLabels{&bag.heartStatus,   &bag.JumpStatus,   &bag.shieldStatus,   &bag.DamageStatus,
                                  &bag.BulletSatus,   &bag.speedStatus,  &bag.criticalStatus, &bag.dodgeStatus};
    // The same eight values as in the detail sheet, but four to a row. Index 6 (critical) lands at
    // 8 + 2 * 160 = 328, 8 + 64 = 72; the last column ends at 644 of the panel's 650 units.
    for (size_t i = 0; i < statusLabels.size(); ++i) {
        const float cx = 8.f + static_cast<float>(i % 4) * 160.f;
        const float cy = 8.f + static_cast<float>(i / 4) * 64.f;
        kit.Text(status, "StatusCaption" + std::to_string(i), TopLeft(cx, cy, 84.f, 60.f), kStatKeys[i], 22.f,
                 Anchor::MiddleLeft);
        *statusLabels[i] = kit.Value(status, "StatusValue" + std::to_string(i), TopLeft(cx + 84.f, cy, 72.f, 60.f),
                                     "-", 28.f, Anchor::MiddleRight, colour::kGold);
    }

    GameObject* explain = kit.Panel(root, "ExplainPanel", TopLeft(945.f, 120.f, 525.f, 725.f), colour::kShade, false);
    bag.explainPanel = explain;
    Picture(kit, explain, "Preview", TopLeft(130.f, 15.f, 265.f, 265.f),
            PictureCamera(previewCamera, "BagPreview", kBagPreviewSpot, 0.f, 3.2f, 256, 256));
    bag.Title = kit.Value(explain, "Title", TopLeft(15.f, 285.f, 495.f, 60.f), "", 42.f, Anchor::MiddleCenter);
    bag.RarityText = kit.Value(explain, "RarityText", TopLeft(15.f, 340.f, 495.f, 44.f), "", 34.f,
                               Anchor::MiddleCenter);
    StatGrid(kit, explain, "Stat", 20.f, 390.f, 240.f,
             {&bag.heartText, &bag.jumpText, &bag.shieldText, &bag.DamageText, &bag.BulletText, &bag.speedText,
              &bag.criticalText, &bag.dodgeText});
    engine::Button* equip = kit.Button(explain, "EquipButton", TopLeft(15.f, 610.f, 160.f, 95.f), "", colour::kGreen,
                                       [self] {
                                           if (self) self->EqquipCloth(false);
                                       },
                                       34.f);
    // The button was made with an empty text key, and its label goes to the bag, which can then
    // set the wording itself.
    bag.buttonText = equip->GetComponentInChildren<engine::Label>(true);
    bag.sellButton = kit.Button(explain, "SellButton", TopLeft(183.f, 610.f, 160.f, 95.f), "bag.sell",
                                colour::kPrimary,
                                [self] {
                                    if (self) self->OnClickSellItem();
                                },
                                34.f);
    kit.Button(explain, "SendButton", TopLeft(351.f, 610.f, 160.f, 95.f), "bag.send", colour::kButton,
               [self] {
                   if (self) self->sendItems();
               },
               34.f);

    // What the preview shows: out of the run camera's sight, seen by its own camera.
    GameObject* spot = kit.Object(nullptr, "BagPreviewSpot");
    spot->transform().SetPosition(kBagPreviewSpot);
    spot->transform().SetRotation(engine::QuatFromEuler(kPreviewTurn));
    // A piece about one unit across becomes 1.1 units of the 1.71 that the camera sees, which
    // leaves a margin for the turned corners.
    spot->transform().SetLocalScale(Vec3(1.1f));
    bag.previewSpawnPoint = &spot->transform();
}

void BuildSendDialog(Kit& kit, GameObject* canvas) {
    GameObject* root = kit.Group(canvas, "SendItemDialog");
    // The component sits on the outer group, not on the panel it controls, so hiding the panel
    // leaves the dialog's own object active.
    auto* dialog = root->AddComponent<SendItemDialog>();
    GameObject* panel =
        kit.Panel(root, "DialogPanel", {{0.5f, 0.5f}, {0.f, 0.f}, {1000.f, 640.f}}, colour::kWindow);
    kit.Text(panel, "Title", {{0.5f, 1.f}, {0.f, -24.f}, {900.f, 80.f}}, "send.title", 50.f);
    dialog->itemNameText =
        kit.Value(panel, "ItemNameText", {{0.5f, 1.f}, {0.f, -110.f}, {900.f, 70.f}}, "", 42.f, Anchor::MiddleCenter,
                  colour::kGold);
    dialog->playerNameInput =
        kit.Input(panel, "PlayerNameInput", {{0.5f, 1.f}, {0.f, -200.f}, {800.f, 100.f}}, "send.recipient");
    dialog->amountInput = kit.Input(panel, "AmountInput", {{0.5f, 1.f}, {0.f, -320.f}, {800.f, 100.f}},
                                    "send.amount", engine::ContentType::IntegerNumber);
    // Confirm and cancel get no action here. The dialog receives both buttons, and whatever they
    // do has to be attached through these fields.
    dialog->confirmButton = kit.Button(panel, "ConfirmButton", {{0.5f, 0.f}, {-210.f, 50.f}, {360.f, 110.f}},
                                       "dialog.confirm", colour::kGreen, nullptr);
    dialog->cancelButton = kit.Button(panel, "CancelButton", {{0.5f, 0.f}, {210.f, 50.f}, {360.f, 110.f}},
                                      "dialog.cancel", colour::kDanger, nullptr);
    dialog->dialogPanel = panel;
}

void BuildRoster(Kit& kit, UIManager& m, engine::GameObject* characterCamera, const RefHolder& context) {
    GameObject* roster = m.characterSelect.get();
    auto* handle = roster->AddComponent<CharacterSelectHandle>();
    engine::Ref<CharacterSelectHandle> self(handle);
    // Must follow the order of kRunners, since the loop below assigns by index.
    engine::Ref<engine::Button>* fields[] = {&handle->TovikButton, &handle->DovrinButton, &handle->GulvaneButton,
                                            &handle->FebloButton, &handle->Okkado,       &handle->ZinnetButton};
    float x = 40.f;
    for (size_t i = 0; i < std::size(kRunners); ++i) {
        const std::string id = kRunners[i];
        kit.Button(roster, id + "Preview", TopLeft(x, 130.f, 220.f, 90.f), "", colour::kShade,
                   [self, id] {
                       if (self) self->showCharacter(id);
                   },
                   36.f)
            ->GetComponentInChildren<engine::Label>(true)
            ->SetText(id);
        // The choose or buy button is named by the character id.
        *fields[i] = kit.Button(roster, id, TopLeft(x, 230.f, 220.f, 90.f), "", colour::kText, nullptr, 34.f,
                                colour::kDarkText);
        // A button of 220 and a gap of 17. The sixth starts at 40 + 5 * 237 = 1225 and ends at
        // 1445.
        x += 237.f;
    }
    // The render of the character shown now, beside its stat sheet.
    engine::Image* render = Picture(kit, roster, "CharacterImage", {{0.f, 0.f}, {340.3f, 63.2f}, {460.f, 460.f}},
                                    PictureCamera(characterCamera, "CharacterRender", Vec3(0.f), 0.f, 0.f, 512, 512));
    handle->imageFromCamera = render->gameObject().GetComponent<engine::RectTransform>();
    // The roster camera frames the hero's model where the menu shows it.
    if (context.thePlayer) {
        // Has to come after PictureCamera, which was called with a zero spot and distance just for
        // the target and settings, and which also sets the position. Its half turn stays in force,
        // so from 8 units along +z the camera looks back at the player. Without a player it stays
        // at the origin.
        const Vec3 at = context.thePlayer->transform().position();
        characterCamera->transform().SetPosition(at + Vec3(0.f, 1.5f, 8.f));
    }
    StatGrid(kit, roster, "Sheet", 870.f, 360.f, 300.f,
             {&handle->heart, &handle->jump, &handle->shield, &handle->damage, &handle->bullet, &handle->speed,
              &handle->critical, &handle->dodge});
}

void BuildShop(Kit& kit, UIManager& m, engine::GameObject* previewCamera) {
    GameObject* shop = m.shopPanel.get();
    auto* detail = shop->AddComponent<ShopExplain>();
    engine::Ref<ShopExplain> self(detail);
    engine::Ref<UIManager> shell(&m);
    GameObject* grid = TileGrid(kit, shop, "Items", TopLeft(40.f, 120.f, 1420.f, 560.f), 8);
    // One tile per item of the catalog; a press opens its detail panel.
    for (const ItemRow& row : ItemTable::Rows()) {
        // The shop instantiates a template of its own and does not go through the registered tile
        // paths, so it works whether or not those are registered.
        engine::GameObject* tile = engine::Instantiate(TileTemplate(row.itemId), &grid->transform(), false);
        if (!tile) continue;
        tile->SetName("Item" + std::to_string(row.itemId));
        if (auto* frame = tile->GetComponent<engine::Image>())
            frame->color = ui::ToVec4(BagSwitcher::handleItemFrameColor(row.itemId));
        // Hides the copy count, relying on it being the first label of the tile; the caption with
        // the id stays visible.
        if (auto* count = tile->GetComponentInChildren<engine::Label>(true)) count->gameObject().SetActive(false);
        // Copied so that the callback holds a plain number and not a reference to the table row.
        const int id = row.itemId;
        tile->GetComponent<engine::Button>()->onClick.AddListener([self, id] {
            if (self) self->ExplainText(id);
        });
    }
    kit.Button(shop, "BuyDovrinButton", {{1.f, 1.f}, {-120.f, -30.f}, {420.f, 80.f}}, "shop.buydovrin",
               colour::kPrimary, [shell] {
                   if (shell) shell->onBuyCharacterClick("Dovrin");
               },
               34.f);

    // Despite the shared name, this member of the UIManager is the detail panel's object, while
    // the ShopExplain component sits on the shop panel around it and so does not depend on the
    // detail panel being shown.
    GameObject* panel = m.ShopExplain.get();
    detail->explainPanel = panel;
    Picture(kit, panel, "Preview", TopLeft(40.f, 120.f, 300.f, 300.f),
            PictureCamera(previewCamera, "ShopPreview", kShopPreviewSpot, 0.f, 3.2f, 256, 256));
    detail->Title = kit.Value(panel, "ItemTitle", TopLeft(370.f, 120.f, 600.f, 60.f), "", 42.f);
    detail->rarityText = kit.Value(panel, "RarityText", TopLeft(370.f, 180.f, 600.f, 44.f), "", 34.f);
    StatGrid(kit, panel, "Stat", 370.f, 240.f, 300.f,
             {&detail->heartText, &detail->jumpText, &detail->shieldText, &detail->DamageText, &detail->BulletText,
              &detail->speedText, &detail->criticalText, &detail->dodgeText});
    kit.Button(panel, "BuyButton", {{0.5f, 0.f}, {0.f, 40.f}, {420.f, 100.f}}, "shop.buy", colour::kPrimary,
               [shell, self] {
                   // The id is read at the moment of the press, so one button serves whichever
                   // item the panel shows then.
                   if (shell && self) shell->BuyItem(self->shownItemId);
               });
    GameObject* spot = kit.Object(nullptr, "ShopPreviewSpot");
    spot->transform().SetPosition(kShopPreviewSpot);
    spot->transform().SetRotation(engine::QuatFromEuler(kPreviewTurn));
    spot->transform().SetLocalScale(Vec3(1.1f));
    detail->previewSpawnPoint = &spot->transform();
}

}  // namespace

// Expects the managers object with its RefHolder and the canvas with its UIManager to exist
// already, along with the menu panels that the UIManager refers to. Clothing templates and tiles
// are made first, as they need no cameras; the screens follow once the menu cameras are found. The
// closing checks run last because BuildBagScreen fills some of the fields they test.
void buildOutfit(GameSceneBuilder& b) {
    RefHolder* context = b.managers ? b.managers->GetComponent<RefHolder>() : nullptr;
    UIManager* shell = b.canvas ? b.canvas->GetComponent<UIManager>() : nullptr;
    b.Require(context != nullptr, "RefHolder on Managers (outfits)");
    b.Require(shell != nullptr, "UIManager on the canvas (outfits)");
    // The missing parts have been reported by the checks above; this return keeps the code below
    // from using null pointers.
    if (!context || !shell) return;

    auto* bag = b.Create("Bag")->AddComponent<BagSwitcher>();
    bag->gunFxManager = context->gunFxManager;
    for (const char* runner : kRunners) {
        // The runner's build and height are baked into the bind matrices, which is why each runner
        // needs a shirt and trousers of their own while hats, wings and guns are shared.
        const RunnerShape shape = RunnerShapeOf(runner);
        bag->shirtPairsList.push_back(
            {runner, SkinnedCloth(std::string("Shirt") + runner, "Cube", kShirtParts, shape)});
        bag->bottomPairsList.push_back(
            {runner, SkinnedCloth(std::string("Trousers") + runner, "Capsule", kTrousersParts, shape)});
    }
    for (const RigidLook& look : kHats) bag->clothTemplates.push_back({look.id, HatTemplate(look)});
    for (const RigidLook& look : kWings) bag->clothTemplates.push_back({look.id, WingTemplate(look)});
    for (const RigidLook& look : kGuns) bag->clothTemplates.push_back({look.id, GunTemplate(look)});
    // Done ahead of the camera check, so the tiles are registered even if that check ends the
    // function early.
    RegisterTiles();

    // The three picture cameras of the menu (CameraManager switches them with the menu).
    auto* cameras = b.world.FindObjectOfType<CameraManager>(true);
    b.Require(cameras && cameras->clothCamera && cameras->visitCamera && cameras->characterCamera,
              "CameraManager's menu cameras (outfit pictures)");
    if (!cameras || !cameras->clothCamera || !cameras->visitCamera || !cameras->characterCamera) return;
    // Placed beside the cloth camera, so that switching or moving their common parent acts on
    // both. If the cloth camera has no parent, the new one gets none either.
    engine::GameObject* shopCamera = b.Create("ShopCamera", cameras->clothCamera->transform().parent()
                                                                 ? &cameras->clothCamera->transform().parent()->gameObject()
                                                                 : nullptr);

    Kit kit(b, engine::Ref<UIManager>(shell));
    BuildBagScreen(kit, *shell, *bag, cameras->clothCamera.get());
    BuildRoster(kit, *shell, cameras->characterCamera.get(), *context);
    BuildShop(kit, *shell, shopCamera);
    BuildSendDialog(kit, b.canvas);
    // Among the dialogs: the error box stays the last thing drawn.
    if (shell->errorMessagePanel) shell->errorMessagePanel->transform().SetAsLastSibling();

    GameObject* view = b.Create("VisitView");
    view->transform().SetPosition(kVisitSpot);
    auto* visit = view->AddComponent<VisiteHandle>();
    GameObject* spawn = b.Create("SpawnPosition", view);
    // Zero relative to the view, so the spawn point lies exactly on kVisitSpot, where the visit
    // camera is aimed.
    spawn->transform().SetLocalPosition(Vec3(0.f));
    visit->spawnPosition = &spawn->transform();
    // The panel is optional here. Without it the view and its spawn point still exist, but the
    // visit camera gets no render target, because PictureCamera is called as an argument of
    // Picture. The 384 by 512 target and the 420 by 560 image are both 3 to 4, so nothing is
    // stretched.
    if (shell->visitPanel)
        Picture(kit, shell->visitPanel.get(), "VisitImage", {{1.f, 0.5f}, {-40.f, -20.f}, {420.f, 560.f}},
                PictureCamera(cameras->visitCamera.get(), "VisitView", kVisitSpot, 1.1f, 6.f, 384, 512));

    // The six is the length of kRunners written out, so adding a runner means changing it here
    // too.
    b.Require(bag->shirtPairsList.size() == 6 && bag->bottomPairsList.size() == 6, "BagSwitcher clothing pairs");
    b.Require(bag->contentParent.get() != nullptr, "BagSwitcher.contentParent");
    b.Require(bag->previewSpawnPoint.get() != nullptr, "BagSwitcher.previewSpawnPoint");
    b.Require(bag->gunFxManager.get() != nullptr, "BagSwitcher.gunFxManager");
}

}  // namespace game
