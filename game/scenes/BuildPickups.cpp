// Scene data of the power-ups and skills: the seven pickups, each a spinning
// model with a trigger sphere and a look of its own (a red heart, an ammunition
// box with three cartridges, a gold star, a red horseshoe magnet with silver
// tips, a blue boot, a bundle of red TNT sticks, a pair of white wings), the
// placement manager with the scene's chances, the warp plane in front of the
// run camera, the HUD strip of timed effects, and the skill manager wired to
// the HUD's skill, run, shield and fire buttons with their count texts.
#include <array>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/bosses/UFOBoss.h"
#include "game/pickups/BulletItem.h"
#include "game/pickups/EffectUI.h"
#include "game/pickups/HeartPickup.h"
#include "game/pickups/ImmortalStarItem.h"
#include "game/pickups/ItemManager.h"
#include "game/pickups/MagnetManager.h"
#include "game/pickups/RainbowEffectUI.h"
#include "game/pickups/RotateHandle.h"
#include "game/pickups/SkillManager.h"
#include "game/pickups/SuperJumpItem.h"
#include "game/pickups/TNTItem.h"
#include "game/pickups/WingItem.h"
#include "game/run/FollowCamera.h"
#include "game/run/RefHolder.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"
#include "game/ui/LocalizedLabel.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// Every pickup gets this same trigger radius in Pickup, whatever the size or shape of its model,
// so changing it changes the reach of all seven.
constexpr float kPickupRadius = 1.3f;
// Scene chances, in the order of the pickups below (the heart first).
const std::vector<float> kSpawnChances{0.2f, 0.4f, 0.25f, 0.3f, 0.25f, 0.3f, 0.15f};

// The emission is the base colour scaled by glow, with alpha held at 1: the heart's (0.92, 0.12,
// 0.2) at 0.5 glows (0.46, 0.06, 0.1). A glow of 0 gives black emission, as the TNT band uses.
// Each call makes a new material, so callers keep the result in a local when several parts should
// share it.
engine::MaterialPtr Look(const std::string& name, const Color& c, float glow = 0.35f) {
    auto m = engine::Material::Make(engine::Material::kStandardShader, name);
    m->SetColor(c);
    // A glow of its own colour keeps a pickup readable in the fog and at night.
    m->SetColor("_EmissionColor", Color(c.r * glow, c.g * glow, c.b * glow, 1.f));
    m->globalIlluminationFlags = engine::MaterialGlobalIlluminationFlags::RealtimeEmissive;
    return m;
}

// Position, size and angles are local to the pickup's root, so the root's spin carries the parts
// along. Parts get no collider; the root's sphere alone does the touching. They are all named
// "Model", so they can't be told apart by name. The material is set as shared, which lets parts of
// one colour use a single instance.
void Part(GameSceneBuilder& b, GameObject* root, const char* mesh, Vec3 at, Vec3 size, const engine::MaterialPtr& look,
          Vec3 euler = Vec3(0.f)) {
    GameObject* part = b.Create("Model", root);
    part->transform().SetLocalPosition(at);
    part->transform().SetLocalScale(size);
    part->transform().SetLocalEulerAngles(euler);
    part->AddComponent<engine::MeshFilter>()->meshName = mesh;
    part->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(look);
}

// Collider, spinner and T all go on one root object, so the caller can reach the root through the
// returned component's gameObject() and hang the model under it.
template <class T>
T* Pickup(GameSceneBuilder& b, GameObject* parent, const char* name, float spin = 120.f) {
    GameObject* root = b.Create(name, parent);
    auto* volume = root->AddComponent<engine::SphereCollider>();
    // As a trigger the sphere reports the overlap without blocking the runner.
    volume->SetIsTrigger(true);
    volume->SetRadius(kPickupRadius);
    root->AddComponent<RotateHandle>()->rotateSpeed = spin;
    return root->AddComponent<T>();
}

// Two flattened spheres make the lobes, and a cube turned 45 degrees puts a corner downwards as
// the tip. With a unit cube that corner lies at -0.12 - 0.7 * 0.707, about -0.61.
void HeartLook(GameSceneBuilder& b, GameObject* root) {
    const auto red = Look("PickupHeart", Color(0.92f, 0.12f, 0.2f, 1.f), 0.5f);
    Part(b, root, "Sphere", Vec3(-0.3f, 0.25f, 0.f), Vec3(0.75f, 0.75f, 0.45f), red);
    Part(b, root, "Sphere", Vec3(0.3f, 0.25f, 0.f), Vec3(0.75f, 0.75f, 0.45f), red);
    Part(b, root, "Cube", Vec3(0.f, -0.12f, 0.f), Vec3(0.7f, 0.7f, 0.4f), red, Vec3(0.f, 0.f, 45.f));
}

void AmmoLook(GameSceneBuilder& b, GameObject* root) {
    Part(b, root, "Cube", Vec3(0.f, -0.3f, 0.f), Vec3(1.3f, 0.6f, 0.8f), Look("PickupAmmoBox", Color(0.25f, 0.4f, 0.2f)));
    const auto brass = Look("PickupCartridge", Color(0.85f, 0.65f, 0.2f), 0.45f);
    for (float x : {-0.4f, 0.f, 0.4f}) Part(b, root, "Capsule", Vec3(x, 0.35f, 0.f), Vec3(0.25f, 0.35f, 0.25f), brass);
}

void StarLook(GameSceneBuilder& b, GameObject* root) {
    const auto gold = Look("PickupStar", Color(1.f, 0.86f, 0.1f), 0.7f);
    // Two square slabs on the same centre, one turned by 45 degrees, give an eight-pointed
    // outline. The paler core is thicker (0.45 against 0.3), so it bulges out at the front and
    // back.
    for (float angle : {0.f, 45.f}) Part(b, root, "Cube", Vec3(0.f), Vec3(1.f, 1.f, 0.3f), gold, Vec3(0.f, 0.f, angle));
    Part(b, root, "Sphere", Vec3(0.f), Vec3(0.75f, 0.75f, 0.45f), Look("PickupStarCore", Color(1.f, 1.f, 0.7f), 0.8f));
}

void MagnetLook(GameSceneBuilder& b, GameObject* root) {
    const auto red = Look("PickupMagnet", Color(0.85f, 0.1f, 0.1f));
    const auto silver = Look("PickupMagnetTip", Color(0.85f, 0.88f, 0.92f), 0.5f);
    // The crossbar is 1.2 wide, so it ends at x = 0.6, flush with the outer side of the arms: 0.45
    // + 0.3 / 2 = 0.6.
    Part(b, root, "Cube", Vec3(0.f, -0.45f, 0.f), Vec3(1.2f, 0.3f, 0.3f), red);
    for (float x : {-0.45f, 0.45f}) {
        Part(b, root, "Cube", Vec3(x, 0.f, 0.f), Vec3(0.3f, 0.8f, 0.3f), red);
        // The tips are 0.32 across against the arms' 0.3 and start at 0.375, below the arms' top
        // at 0.4. The overlap leaves no gap, and the extra width keeps the two colours' faces from
        // lying in the same plane and flickering.
        Part(b, root, "Cube", Vec3(x, 0.5f, 0.f), Vec3(0.32f, 0.25f, 0.32f), silver);
    }
}

void BootLook(GameSceneBuilder& b, GameObject* root) {
    const auto blue = Look("PickupBoot", Color(0.15f, 0.45f, 0.95f));
    // The shaft and the foot below share a back edge at z = -0.25, and the foot runs forward to z
    // = 0.75, so +z is the toe side. The small wing sits behind the shaft at negative z.
    Part(b, root, "Cube", Vec3(0.f, 0.15f, 0.f), Vec3(0.5f, 0.9f, 0.5f), blue);
    Part(b, root, "Cube", Vec3(0.f, -0.35f, 0.25f), Vec3(0.55f, 0.35f, 1.f), blue);
    Part(b, root, "Cube", Vec3(0.f, -0.56f, 0.25f), Vec3(0.6f, 0.1f, 1.05f), Look("PickupSole", Color(0.95f, 0.95f, 0.95f)));
    Part(b, root, "Cube", Vec3(0.f, 0.55f, -0.3f), Vec3(0.1f, 0.4f, 0.5f), Look("PickupBootWing", Color(1.f, 0.9f, 0.3f), 0.5f));
}

void TntLook(GameSceneBuilder& b, GameObject* root) {
    const auto red = Look("PickupTnt", Color(0.8f, 0.12f, 0.08f));
    for (float x : {-0.32f, 0.f, 0.32f}) Part(b, root, "Cylinder", Vec3(x, 0.f, 0.f), Vec3(0.3f, 0.5f, 0.3f), red);
    // The band is deeper than the sticks (0.34 against 0.3) and a little wider than the row, so it
    // shows all round them. It has no glow, which keeps it dark against the lit red.
    Part(b, root, "Cube", Vec3(0.f, 0.f, 0.f), Vec3(1.f, 0.18f, 0.34f), Look("PickupTntBand", Color(0.1f, 0.1f, 0.1f), 0.f));
    Part(b, root, "Cylinder", Vec3(0.f, 0.65f, 0.f), Vec3(0.05f, 0.2f, 0.05f), Look("PickupFuse", Color(1.f, 0.7f, 0.2f), 0.9f));
}

void WingLook(GameSceneBuilder& b, GameObject* root) {
    const auto white = Look("PickupWing", Color(0.97f, 0.97f, 1.f), 0.45f);
    // The two wings mirror each other: both x and the tilt change sign, so an edit to one needs
    // the opposite edit to the other.
    Part(b, root, "Sphere", Vec3(-0.55f, 0.15f, 0.f), Vec3(1.f, 0.45f, 0.15f), white, Vec3(0.f, 0.f, 25.f));
    Part(b, root, "Sphere", Vec3(0.55f, 0.15f, 0.f), Vec3(1.f, 0.45f, 0.15f), white, Vec3(0.f, 0.f, -25.f));
    Part(b, root, "Sphere", Vec3(0.f), Vec3(0.35f, 0.5f, 0.35f), Look("PickupWingBody", Color(0.55f, 0.8f, 0.95f), 0.5f));
}

// Both anchors and the pivot take the same point, so size is the element's real size and pos is
// the offset between matching points of element and parent. For example, anchor (1, 1) with pos
// (-4, -4) puts the top right corner 4 left of and 4 below the parent's.
void PlaceUi(GameObject* go, Vec2 anchor, Vec2 pos, Vec2 size) {
    auto* rt = go->GetComponent<engine::RectTransform>();
    // An object that already has a RectTransform keeps it and is only moved, so a second one is
    // never added.
    if (!rt) rt = go->AddComponent<engine::RectTransform>();
    rt->anchorMin = anchor;
    rt->anchorMax = anchor;
    rt->pivot = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
}

engine::Label* UiText(GameSceneBuilder& b, GameObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                      Vec2 size, float fontSize, const std::string& key = "") {
    GameObject* go = b.Create(name, parent);
    PlaceUi(go, anchor, pos, size);
    auto* label = go->AddComponent<engine::Label>();
    label->fontSize = fontSize;
    label->alignment = engine::TextAnchor::MiddleCenter;
    // The text lies on top of buttons and must not take the press meant for them.
    label->raycastTarget = false;
    // Without a key the label gets no text here; that is the case for timers and skill counts,
    // which are handed on to be filled at run time.
    if (!key.empty()) LocalizeLabel(*label, key);
    return label;
}

// The colour's alpha is ignored and the icon is fully opaque. The object is returned instead of
// the Image, because the effect strip stores the object and parents the name label to it.
GameObject* UiIcon(GameSceneBuilder& b, GameObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                   const Color& c) {
    GameObject* go = b.Create(name, parent);
    PlaceUi(go, anchor, pos, size);
    auto* image = go->AddComponent<engine::Image>();
    image->color = engine::Vec4(c.r, c.g, c.b, 1.f);
    image->raycastTarget = false;
    return go;
}

// One row of the strip: name goes into the EffectUI entry and prefixes the row's object names,
// while key is the localization key of the visible text.
struct EffectEntry {
    const char* name;
    const char* key;
    Color color;
};

// The strip of timed effects, down the left edge under the ammunition count.
void BuildEffectStrip(GameSceneBuilder& b, GameObject* hud, EffectUI& strip) {
    const EffectEntry entries[] = {
        {"Immortal", "effect.immortal", Color(1.f, 0.86f, 0.1f)},
        {"Magnet", "effect.magnet", Color(0.85f, 0.1f, 0.1f)},
        {"SuperJump", "effect.superjump", Color(0.15f, 0.45f, 0.95f)},
        {"TNT", "effect.tnt", Color(0.8f, 0.12f, 0.08f)},
        {"Wing", "effect.wing", Color(0.55f, 0.8f, 0.95f)},
    };
    GameObject* group = b.Create("EffectUI", hud);
    // The height is five rows of 84. A new entry needs this count raised along with the table.
    PlaceUi(group, Vec2(0.f, 1.f), Vec2(30.f, -170.f), Vec2(420.f, 5 * 84.f));
    // Rows hang down from the group's top: each is 72 high with a gap of 12, so they start at 0,
    // -84, -168, -252 and -336.
    float y = 0.f;
    for (const EffectEntry& e : entries) {
        NamedEffectUI entry;
        entry.name = e.name;
        GameObject* icon = UiIcon(b, group, std::string(e.name) + "Icon", Vec2(0.f, 1.f), Vec2(0.f, y),
                                  Vec2(220.f, 72.f), e.color);
        // The name is a child of the icon, so it disappears with it when the icon is switched off.
        // The timer is the icon's sibling and does not follow, which is why the entry carries
        // both.
        UiText(b, icon, "Name", Vec2(0.5f, 0.5f), Vec2(0.f), Vec2(210.f, 72.f), 34.f, e.key)->color =
            engine::Vec4(0.05f, 0.05f, 0.08f, 1.f);
        entry.iconImage = icon;
        entry.timerText = UiText(b, group, std::string(e.name) + "Timer", Vec2(0.f, 1.f), Vec2(236.f, y),
                                 Vec2(150.f, 72.f), 44.f);
        strip.effects.push_back(entry);
        y -= 84.f;
    }
}

// Gives null when the canvas, the path or the Button component is missing. Callers skip a null
// button, and the checks at the end of buildPickups cover it.
engine::Button* HudButton(GameSceneBuilder& b, const std::string& path) {
    engine::Transform* t = b.canvas ? b.canvas->transform().Find(path) : nullptr;
    return t ? t->gameObject().GetComponent<engine::Button>() : nullptr;
}

// A consumable skill button: its icon colour and name, its count in the corner.
engine::Label* DressSkillButton(GameSceneBuilder& b, engine::Button& button, const char* key, const Color& c,
                                void (SkillManager::*op)(), SkillManager& skills) {
    GameObject& go = button.gameObject();
    button.interactable = true;
    UiIcon(b, &go, "Icon", Vec2(0.5f, 1.f), Vec2(0.f, -12.f), Vec2(84.f, 84.f), c);
    UiText(b, &go, "Name", Vec2(0.5f, 0.f), Vec2(0.f, 6.f), Vec2(150.f, 44.f), 30.f, key);
    // The count is returned without text, for the caller to store in the SkillManager field that
    // belongs to this button.
    engine::Label* amount = UiText(b, &go, "AmountText", Vec2(1.f, 1.f), Vec2(-4.f, -4.f), Vec2(64.f, 48.f), 36.f);
    amount->color = engine::Vec4(1.f, 0.82f, 0.2f, 1.f);
    // The button and the manager sit on different objects, so the listener keeps a Ref and tests
    // it on every click; a raw pointer would dangle if the manager went first.
    engine::Ref<SkillManager> self(&skills);
    button.onClick.AddListener([self, op] {
        if (self) ((*self).*op)();
    });
    return amount;
}

void BuildWarpPlane(GameSceneBuilder& b) {
    GameObject* plane = b.Create("WarpPlane", b.mainCamera);
    // Just beyond the camera's near plane, wide enough to fill the view.
    plane->transform().SetLocalPosition(Vec3(0.f, 0.f, 0.5f));
    // With a unit quad 0.5 ahead of the camera, 2 by 1.2 covers a view up to about 127 degrees
    // wide (2 * atan(1 / 0.5)) and 100 high. A wider view or a greater distance needs a larger
    // scale.
    plane->transform().SetLocalScale(Vec3(2.f, 1.2f, 1.f));
    plane->AddComponent<engine::MeshFilter>()->meshName = "Quad";
    auto* renderer = plane->AddComponent<engine::MeshRenderer>();
    auto look = engine::Material::Make("WarpPattern", "WarpPlane");
    look->SetColor("_Color1", WingItem::kWarpColor1);
    look->SetColor("_Color2", WingItem::kWarpColor2);
    look->SetFloat("_RotateSpeed", WingItem::kWarpRotateSpeed);
    // The plane starts both fully transparent and, further down, inactive, so nothing covers the
    // view until a warp begins.
    look->SetFloat("_Alpha", 0.f);
    look->renderQueue = 3000;
    // Its own material (the fades change it), not one shared and cloned at the first warp.
    renderer->SetMaterial(look);
    plane->SetActive(false);
    // The RefHolder has to be on the managers by now, as the plane is handed over only here.
    if (RefHolder* context = b.managers->GetComponent<RefHolder>()) context->warpPlane = plane;
}

}  // namespace

// Runs after the steps that make the managers, the player, the main camera and the canvas. The
// boss, the camera's FollowCamera and the HUD's buttons are also looked up just once here, so they
// must exist already.
void buildPickups(GameSceneBuilder& b) {
    b.Require(b.managers != nullptr, "Managers (pickups)");
    b.Require(b.playerRoot != nullptr, "player root (pickups)");
    b.Require(b.mainCamera != nullptr, "main camera (warp plane)");
    b.Require(b.canvas != nullptr, "canvas (skill buttons)");
    // Leaves before anything is created, so a missing base object never results in half a set of
    // pickups.
    if (!b.managers || !b.playerRoot || !b.mainCamera || !b.canvas) return;

    GameObject* root = b.Create("Pickups");
    auto* heart = Pickup<HeartPickup>(b, root, "HeartPickup");
    HeartLook(b, &heart->gameObject());
    auto* ammo = Pickup<BulletItem>(b, root, "BulletItem");
    AmmoLook(b, &ammo->gameObject());
    auto* star = Pickup<ImmortalStarItem>(b, root, "ImmortalStarItem", 200.f);
    StarLook(b, &star->gameObject());
    auto* magnet = Pickup<MagnetManager>(b, root, "MagnetItem");
    MagnetLook(b, &magnet->gameObject());
    auto* boots = Pickup<SuperJumpItem>(b, root, "SuperJumpItem");
    BootLook(b, &boots->gameObject());
    auto* tnt = Pickup<TNTItem>(b, root, "TNTItem");
    TntLook(b, &tnt->gameObject());
    auto* wings = Pickup<WingItem>(b, root, "WingItem");
    WingLook(b, &wings->gameObject());
    wings->cameraFollow = b.mainCamera->GetComponent<FollowCamera>();

    auto* placement = root->AddComponent<ItemManager>();
    placement->player = &b.playerRoot->transform();
    // This order must match kSpawnChances, which pairs with it by index: heart 0.2, ammunition
    // 0.4, down to wings 0.15. A new pickup needs an entry in both and a larger array size; a size
    // larger than the list would leave a null pointer that the loop dereferences.
    for (PickupItem* item : std::array<PickupItem*, 7>{heart, ammo, star, magnet, boots, tnt, wings})
        placement->items.emplace_back(&item->transform());
    // The chances add up to 1.85, so they are not shares of a single whole and one can be changed
    // without rebalancing the others.
    placement->spawnChances = kSpawnChances;
    placement->uFOBoss = b.world.FindObjectOfType<UFOBoss>(true);

    BuildWarpPlane(b);

    auto* strip = b.managers->AddComponent<EffectUI>();
    engine::Transform* hud = b.canvas->transform().Find("PlayingPanel");
    // Without the HUD panel the EffectUI component still exists, but with an empty effects list.
    if (hud) BuildEffectStrip(b, &hud->gameObject(), *strip);

    auto* skills = b.managers->AddComponent<SkillManager>();
    skills->wingItem = wings;
    skills->immortalStarItem = star;
    skills->tNTItem = tnt;
    skills->bulletItem = ammo;
    skills->heartPickup = heart;
    // Paths are relative to the canvas, so renaming or moving a button in the HUD breaks the
    // lookup at run time, not at compile time.
    const std::string buttons = "PlayingPanel/SkillButtons/";
    skills->wingButton = HudButton(b, buttons + "Skill1");
    skills->immortalButton = HudButton(b, buttons + "Skill2");
    skills->tntButton = HudButton(b, buttons + "Skill3");
    skills->heartButton = HudButton(b, buttons + "Skill4");
    skills->runX2Button = HudButton(b, buttons + "RunX2Button");
    skills->shieldButton = HudButton(b, buttons + "ShieldButton");
    // The fire button shoots while held (its own component); it is the shot
    // button the boss tutorial waits for.
    skills->shootButton = HudButton(b, "PlayingPanel/FireButton");
    // Each of the four consumables is dressed only if its button was found; otherwise its count
    // text stays unset and the remaining buttons are still wired.
    if (skills->wingButton)
        skills->wingAmountText = DressSkillButton(b, *skills->wingButton, "hud.wings", Color(0.55f, 0.8f, 0.95f),
                                                  &SkillManager::skillWings, *skills);
    if (skills->immortalButton)
        skills->starAmountText = DressSkillButton(b, *skills->immortalButton, "hud.star", Color(1.f, 0.86f, 0.1f),
                                                  &SkillManager::skillImmortal, *skills);
    if (skills->tntButton)
        skills->tntAmountText = DressSkillButton(b, *skills->tntButton, "hud.ammo", Color(0.85f, 0.65f, 0.2f),
                                                 &SkillManager::skillTNT, *skills);
    if (skills->heartButton)
        skills->heartAmountText = DressSkillButton(b, *skills->heartButton, "hud.heart", Color(0.92f, 0.12f, 0.2f),
                                                   &SkillManager::skillHeart, *skills);
    engine::Ref<SkillManager> self(skills);
    // The two passive buttons keep the look they have and get no count; they are only enabled and
    // wired. Both pairs must have the same type for the list to compile, hence get() and methods
    // of one signature.
    for (auto [button, op] : {std::pair{skills->runX2Button.get(), &SkillManager::passiveRun},
                              std::pair{skills->shieldButton.get(), &SkillManager::passiveShield}}) {
        if (!button) continue;
        button->interactable = true;
        // The op = op capture makes a copy of the structured binding, since C++17 does not allow a
        // lambda to capture one by its plain name.
        button->onClick.AddListener([self, op = op] {
            if (self) ((*self).*op)();
        });
    }

    // The skill-upgrade panel's special mode cycles its window through the
    // colour wheel; the panel switches it on.
    if (UIManager* ui = b.canvas->GetComponent<UIManager>(); ui && ui->skillUIPanel) {
        auto* rainbow = ui->skillUIPanel->AddComponent<RainbowEffectUI>();
        rainbow->panelImage = ui->skillUIPanel->GetComponent<engine::Image>();
        rainbow->SetEnabled(false);
    }

    // These checks come last, once everything that could be wired has been, so a missing link is
    // named by its field while the rest of the scene data is in place.
    b.Require(placement->uFOBoss.get() != nullptr, "ItemManager.uFOBoss");
    b.Require(wings->cameraFollow.get() != nullptr, "WingItem.cameraFollow");
    b.Require(hud != nullptr, "the HUD (EffectUI)");
    b.Require(skills->wingButton && skills->immortalButton && skills->tntButton && skills->heartButton,
              "SkillManager consumable buttons");
    b.Require(skills->runX2Button && skills->shieldButton && skills->shootButton, "SkillManager passive buttons");
}

}  // namespace game
