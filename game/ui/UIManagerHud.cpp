// UIManager: the run's displays and popups — ammunition counter, boss bar and
// damage numbers, checkpoint banner, red flash, reward popup, the fade that
// lifts the black start-up cover.
#include <cctype>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UITrace.h"
#include "game/profile/ItemData.h"
#include "game/effects/AudioManager.h"
#include "game/progress/PointInfo.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiShared.h"

namespace game {

namespace {

// The reward popup's item line: the catalog's localised name, the id when the
// catalog has no such item.
std::string DropName(int itemId) {
    // The catalog may be missing as well as the item. Both cases leave info null and end at the
    // id, so item 42 without an entry reads "42".
    const ItemData* catalog = ItemData::Instance();
    const ItemInfo* info = catalog ? catalog->GetItemInfo(itemId) : nullptr;
    return info ? info->GetLocalizeName() : std::to_string(itemId);
}

// (255, 235, 4), fully opaque.
constexpr engine::Vec4 kCriticalColor{1.f, 235.f / 255.f, 4.f / 255.f, 1.f};
// ShowRewardBoss puts the item id in place of {0}: item 12 loads "ItemUIPrefab/12", so a tile has
// to be stored under its plain id.
constexpr const char* kItemTilePath = "ItemUIPrefab/{0}";

// Picks the image that depicts the item from those of a tile. Decoration is known by "frame",
// "border" or "bg" anywhere in the object's name, in any letter case: "ItemFrame" is refused,
// "Icon" passes. The name is a copy because it is lowercased in place.
bool IsPictureName(std::string name) {
    // tolower is undefined for negative values, which the bytes of a non-ASCII name have where
    // char is signed; hence the cast.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("frame") == std::string::npos && name.find("border") == std::string::npos &&
           name.find("bg") == std::string::npos;
}

}  // namespace

void UIManager::updateBullets(int amount, int maxBullets) {
    ui::SetText(BulletText, std::to_string(amount) + "/" + std::to_string(maxBullets));
}

// Sets the name and visibility only. The fill stays as the last BossHeathBarUpdate left it, so a
// new boss needs an update of its own.
void UIManager::OpenBossHealthBar(const std::string& bossName) {
    ui::Show(BossHealthBarRoot, true);
    ui::SetText(BossNameText, bossName);
}

void UIManager::BossHeathBarUpdate(float health, float maxHealth) {
    if (!BossHealthBar) return;
    // A boss with no health total shows an empty bar rather than NaN.
    const float fraction = health / maxHealth;
    // Catches the infinity of 50 / 0 as well as the NaN of 0 / 0. A finite fraction is passed on
    // unclamped: 30 of 120 gives 0.25.
    BossHealthBar->SetFillAmount(std::isfinite(fraction) ? fraction : 0.f);
}

void UIManager::CloseBossHealthBar() { ui::Show(BossHealthBarRoot, false); }

// Makes a separate copy of the template for every hit. No member keeps track of it, so numbers may
// overlap in time and each one goes by its own timer.
void UIManager::ShowBossDamage(engine::Vec3 worldPos, int damage, bool isCritical) {
    if (!damageTextPrefab || !damageTextCanvas) {
        engine::Log::Warning("UIManager.ShowBossDamage: no damage-number template or container");
        return;
    }
    // Three draws in this order: x, y, z.
    const float x = engine::Random::Range(-1.f, 1.f);
    // Separate statements fix the order, which constructor arguments would leave unspecified. y is
    // at least 1, so the number starts above worldPos; x and z spread it to either side, so that
    // hits on one point do not cover each other.
    const float y = engine::Random::Range(1.f, 3.f);
    const float z = engine::Random::Range(-0.5f, 0.5f);
    engine::GameObject* copy = engine::Instantiate(damageTextPrefab, damageTextCanvas.get());
    if (!copy) return;
    copy->transform().SetPosition(worldPos + engine::Vec3(x, y, z));
    if (auto* label = copy->GetComponentInChildren<engine::Label>(true)) {
        if (isCritical) {
            label->SetText("<b>" + std::to_string(damage) + "</b>");
            if (auto* audio = AudioManager::Instance()) audio->PlaySFXByName("CriticalFx");
            label->color = kCriticalColor;
            // Scales the copy's size, not the template's, so the factor does not build up from one
            // critical hit to the next.
            label->fontSize *= kCriticalFontScale;
        } else {
            label->SetText(std::to_string(damage));
        }
    }
    // Set outside the label branch, so a copy without a label is removed too.
    engine::Destroy(copy, kDamageNumberSeconds);
}

// The common timer of the banner, the red flash and the reward popup. The panel is taken by value
// because the routine resumes after its caller has returned, and no member is used after the wait.
engine::Routine UIManager::HideAfter(engine::Ref<engine::GameObject> panel, float seconds) {
    co_await engine::Seconds{seconds};
    ui::Show(panel, false);
}

void UIManager::toggleCheckPoint() {
    ui::Show(checkPointPannel, true);
    engine::StartRoutine(*this, HideAfter(checkPointPannel, kBannerSeconds));
    // Without a PointInfo the score counts as 0. The text is built in a member string, whose
    // storage can be reused by the next banner.
    CheckpointTextInto(PointInfo::Instance() ? PointInfo::Instance()->totalScore : 0.f, checkpointText_);
    if (checkPointText) checkPointText->AssignText(checkpointText_);
}

std::string UIManager::CheckpointText(float totalScore) {
    std::string text;
    CheckpointTextInto(totalScore, text);
    return text;
}

// Cuts the score to whole hundreds, towards zero: 1234.5 has the remainder 34.5 and shows 1200,
// while -250 has the remainder -50 and shows -200. Whatever out held before is replaced.
void UIManager::CheckpointTextInto(float totalScore, std::string& out) {
    // The remainder keeps the total's sign, as the banner has always shown it.
    const int shown = static_cast<int>(std::floor(totalScore - std::fmod(totalScore, 100.f)));
    out.assign("CHECKPOINT\n").append(engine::IntText(shown).view());
}

// Shows any text on the checkpoint banner for the same time; the score is not read.
void UIManager::borrowCheckPoint(const std::string& text) {
    ui::Show(checkPointPannel, true);
    engine::StartRoutine(*this, HideAfter(checkPointPannel, kBannerSeconds));
    ui::SetText(checkPointText, text);
}

void UIManager::StartRedScreen() {
    // Every flash is one "ui" show record, also while the overlay is still up.
    if (redScreen && redScreen->activeSelf() && engine::UITrace::Enabled()) engine::UITrace::Shown(*redScreen);
    ui::Show(redScreen, true);
    engine::StartRoutine(*this, HideAfter(redScreen, kRedScreenSeconds));
}

// Only displays a reward; nothing is credited to the player here. A non-zero creditDrop takes the
// place of the coins in both text and icon: (50, 0, 1) reads "1 Diamond" and the 50 coins are not
// mentioned.
void UIManager::ShowRewardBoss(int coinDrop, int itemIdDrop, int creditDrop) {
    ui::SetText(coinText, std::string("+").append(std::to_string(coinDrop)).append(" Coins"));
    const bool creditMode = creditDrop != 0;
    if (creditMode) ui::SetText(coinText, std::to_string(creditDrop) + (creditDrop == 1 ? " Diamond" : " Diamonds"));
    ui::Show(UICredit, creditMode);
    ui::Show(UIGold, !creditMode);
    ui::Show(rewardPanel, true);
    if (rewardPanel)
        if (auto* animator = rewardPanel->GetComponent<engine::Animator>()) animator->Play("RewardUI", 0, 0.f);

    if (!imageRoot) {
        engine::Log::Error("UIManager.ShowRewardBoss: no imageRoot in the scene");
        return;
    }
    // Id 0 means that no item dropped: the popup then uses the plain background and hides the item
    // panel.
    if (itemIdDrop != 0) {
        ui::Show(itemRewardPanel, true);
        ui::Show(backgroundWithItem, true);
        ui::Show(background, false);
        engine::Log::Info("ไอเทมรางวัล: " + std::to_string(itemIdDrop));
        auto tile = engine::Resources::Load<engine::Prefab>(engine::Format::Composite(kItemTilePath, itemIdDrop));
        if (!tile) {
            engine::Log::Error("❌ ไม่พบไอเทม UI ของ id " + std::to_string(itemIdDrop));
            return;
        }
        // The tile is instantiated just to read its picture. Sprite and colour are copied to
        // imageRoot, then the copy is destroyed.
        engine::GameObject* copy = engine::Instantiate(tile);
        engine::Image* picture = nullptr;
        if (copy)
            for (engine::Image* image : copy->GetComponentsInChildren<engine::Image>(false))
                if (image->gameObject().activeInHierarchy() && IsPictureName(image->gameObject().name())) {
                    // The first match wins, so the order of the images in the tile decides when
                    // several names pass.
                    picture = image;
                    break;
                }
        if (picture) {
            imageRoot->spriteName = picture->spriteName;
            imageRoot->color = picture->color;
            imageRoot->preserveAspect = true;
        } else {
            engine::Log::Warning("⚠️ ไอเทม " + std::to_string(itemIdDrop) + " ไม่มีรูปที่ใช้ได้");
        }
        if (copy) engine::Destroy(copy);
        ui::SetText(itemDropText, std::string("+").append(DropName(itemIdDrop)));
    } else {
        ui::Show(background, true);
        ui::Show(backgroundWithItem, false);
        ui::Show(itemRewardPanel, false);
    }
    // A timer left from an earlier reward would close this popup too soon, so it is stopped before
    // the new one starts.
    engine::StopRoutine(rewardClose_);
    rewardClose_ = engine::StartRoutine(*this, HideAfter(rewardPanel, kRewardSeconds));
}

// Shows fadeOut for the given seconds, then drops the black cover and swaps to fadeIn. It has to
// be run through StartRoutine, as the script operation does.
engine::Routine UIManager::fadeInAndOut(float duration) {
    engine::Ref<UIManager> self(this);
    engine::Log::Info("fadeInAndOut");
    ui::Show(fadeOut, true);
    ui::Show(fadeIn, false);
    co_await engine::Seconds{duration};
    // The UIManager may be destroyed during the wait, so from here on members are reached through
    // self, not this.
    if (!self) co_return;
    ui::Show(self->blackScreen, false);
    ui::Show(self->fadeOut, false);
    ui::Show(self->fadeIn, true);
}

}  // namespace game
