/*
 * Turns the runner's touch on the chest into its payout. OnTriggerEnter adds the coins that the
 * dying boss stored in reawrd, then draws against kItemChance for one extra item. That item's
 * choice goes from calBossLevel to DropTable, which collects the bands open at the level, and on
 * to Pick, which walks the weights. The result goes to FinishTrigger's record and to
 * ShowRewardBoss before the chest is destroyed.
 */
#include "game/bosses/GoldItem.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/bosses/BossBase.h"
#include "game/effects/AudioManager.h"
#include "game/effects/ParticlesManager.h"
#include "game/progress/FinishTrigger.h"
#include "game/progress/PointInfo.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

struct DropBand {
    int fromLevel;
    // Counts for each id, not for the whole band: eight ids at 20 weigh 160 together.
    int weight;
    std::vector<int> ids;
};

// Entries in draw order; a band is in the table from its level on.
const std::vector<DropBand>& Bands() {
    static const std::vector<DropBand> bands{
        {0, 80, {101}},
        {0, 20, {201, 202, 203, 204, 205, 206, 207, 208}},
        {0, 20, {301, 302, 303, 304, 305, 306, 307, 308}},
        {40, 80, {601}},
        {50, 25, {501, 502, 102, 103, 104}},
        {50, 30, {209, 210, 211, 212, 213, 214, 215}},
        {50, 30, {309, 310, 311, 312, 313, 314, 315}},
        {60, 30, {603, 604}},
        {75, 10, {503, 504, 602}},
        {100, 10, {505}},
    };
    return bands;
}

}  // namespace

std::vector<ItemDrop> GoldItem::DropTable(int level) {
    std::vector<ItemDrop> table;
    for (const DropBand& band : Bands())
        if (level >= band.fromLevel)
            for (int id : band.ids) table.push_back({id, band.weight});
    return table;
}

// The first running sum above n wins. At level 5 the table weighs 400: n = 79 gives 101 (80 > 79),
// n = 80 gives 201 (100 > 80). An n past the total falls back to the first entry, an empty table
// to 0.
int GoldItem::Pick(const std::vector<ItemDrop>& table, int n) {
    int sum = 0;
    for (const ItemDrop& entry : table) {
        sum += entry.weight;
        if (sum > n) return entry.itemId;
    }
    return table.empty() ? 0 : table.front().itemId;
}

int GoldItem::calBossLevel() {
    PointInfo* points = PointInfo::Instance();
    // Uses the score at the moment of pickup, so the item level can be above the level that set
    // reawrd.
    bossLevel = BossBase::LevelOf(points ? points->totalScore : 0.f);
    return bossLevel;
}

int GoldItem::GetRandomItemId() {
    const std::vector<ItemDrop> table = DropTable(calBossLevel());
    int total = 0;
    for (const ItemDrop& entry : table) total += entry.weight;
    return Pick(table, engine::Random::Range(0, total));
}

void GoldItem::Start() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFXByName("Ding");
}

void GoldItem::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& toucher = other.gameObject();
    // One contact pays once, even if two of the runner's volumes touch in one step.
    if (collected_ || !toucher.CompareTag("Player")) return;
    collected_ = true;
    // Attached to the runner and not to the chest, which is destroyed below.
    if (ParticlesManager* effects = ParticlesManager::Instance())
        effects->PlayEffectByScaleWithParent("FireWork", toucher.transform().position(), engine::QuatIdentity(),
                                             engine::Vec3(2.f), &toucher.transform(), false);
    engine::Log::Info("🎁 ผู้เล่นได้รับรางวัลจากบอส");
    PointInfo::coinCount += reawrd;
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySFXByName("coins");
        audio->PlayMagnet();
        audio->PlaySFXByName("RewardBoss");
    }
    // Stays 0 when the draw fails; no id in the bands is 0.
    int item = 0;
    if (engine::Random::Value() <= kItemChance) {
        item = GetRandomItemId();
        if (FinishTrigger* record = FinishTrigger::Instance()) record->itemsDrop.push_back(item);
        engine::Log::Info("🎁 ไอเทมที่ดรอป: " + std::to_string(item));
    }
    if (UIManager* ui = UIManager::Instance()) ui->ShowRewardBoss(reawrd, item, 0);
    engine::Destroy(&gameObject());
}

}  // namespace game
