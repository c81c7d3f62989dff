#pragma once
// The game scene with a profile whose bag holds the given items, the hero
// (or another runner) shown, and helpers to read what is worn.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/outfit/BagSwitcher.h"
#include "game/profile/PlayerData.h"
#include "game/run/GunFxManager.h"
#include "game/run/PlayerInfo.h"
#include "game/run/RefHolder.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {

class OutfitTest : public RunCoreTest {
protected:
    void SetUp() override {
        RunCoreTest::SetUp();
        BuildGame();
        Step();
        bag = BagSwitcher::Instance();
        profile = PlayerData::Instance();
        context = RefHolder::Instance();
        ASSERT_NE(bag, nullptr);
        ASSERT_NE(profile, nullptr);
        ASSERT_NE(context, nullptr);
    }

    void Own(std::vector<int> hats, std::vector<int> tops, std::vector<int> bottoms, std::vector<int> wings,
             std::vector<int> guns) {
        profile->hat = std::move(hats);
        profile->top = std::move(tops);
        profile->bottom = std::move(bottoms);
        profile->wing = std::move(wings);
        profile->gun = std::move(guns);
    }
    void Equip(int id) {
        bag->currentItemId = id;
        bag->EqquipCloth(false);
    }
    // The character shown now, as the roster would leave it.
    void Show(const std::string& character) {
        if (PlayerInfo* info = PlayerInfo::Instance()) info->currentCharacter = character;
        context->ChangeModel(character);
        Step();  // the replaced model is gone
    }
    engine::GameObject* Worn(const std::string& slot) const { return bag->currentClothes.Get(slot); }
    std::string ParentName(const std::string& slot) const {
        engine::GameObject* worn = Worn(slot);
        return worn && worn->transform().parent() ? worn->transform().parent()->gameObject().name() : "";
    }
    std::string SelectedShot() const {
        auto* guns = context->gunFxManager.get();
        return guns && guns->selectedClip() ? guns->selectedClip()->name : "";
    }

    BagSwitcher* bag = nullptr;
    PlayerData* profile = nullptr;
    RefHolder* context = nullptr;
};

}  // namespace game::testing
