// UIManager: the script operations ("UIManager.<operation>") and the dump
// section "ui".
#include <functional>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Operations.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

using Json = engine::Operations::Json;
using Member = void (UIManager::*)();

// The operations without arguments: every button of the shell.
const std::pair<const char*, Member> kPlainOperations[] = {
    {"OpenMainMenu", &UIManager::OpenMainMenu},
    {"TurnOffLogin", &UIManager::TurnOffLogin},
    {"UpdateVersion", &UIManager::UpdateVersion},
    {"HideError", &UIManager::HideError},
    {"updateAllCoin", &UIManager::updateAllCoin},
    {"OnGoogleLoginClicked", &UIManager::OnGoogleLoginClicked},
    {"bypassLogin", &UIManager::bypassLogin},
    {"OnLogoutGoogleClicked", &UIManager::OnLogoutGoogleClicked},
    {"OpenRegister", &UIManager::OpenRegister},
    {"CloseRegister", &UIManager::CloseRegister},
    {"toggleSettings", &UIManager::toggleSettings},
    {"toggleSoundSettings", &UIManager::toggleSoundSettings},
    {"toggleUISettings", &UIManager::toggleUISettings},
    {"toggleShop", &UIManager::toggleShop},
    {"ToggleInsertInputAmount", &UIManager::ToggleInsertInputAmount},
    {"ToggleCharacterSelcet", &UIManager::ToggleCharacterSelcet},
    {"ToggleHowToPlay", &UIManager::ToggleHowToPlay},
    {"ToggleLeaderBoard", &UIManager::ToggleLeaderBoard},
    {"ToggleMapPanel", &UIManager::ToggleMapPanel},
    {"ToggleSkillPannel", &UIManager::ToggleSkillPannel},
    {"toggleBagRoot", &UIManager::toggleBagRoot},
    {"togleExplainShop", &UIManager::togleExplainShop},
    {"toggleVideoSetting", &UIManager::toggleVideoSetting},
    {"togglelanguage", &UIManager::togglelanguage},
    {"IncreaseHeartInput", &UIManager::IncreaseHeartInput},
    {"DecreaseHeartInput", &UIManager::DecreaseHeartInput},
    {"OnUISetting", &UIManager::OnUISetting},
    {"closeEditMode", &UIManager::closeEditMode},
    {"ResetAllButtons", &UIManager::ResetAllButtons},
    {"CloseBossHealthBar", &UIManager::CloseBossHealthBar},
    {"toggleCheckPoint", &UIManager::toggleCheckPoint},
    {"StartRedScreen", &UIManager::StartRedScreen},
    {"CallPlayFunction", &UIManager::CallPlayFunction},
    {"StartGameButton", &UIManager::StartGameButton},
    {"onUseCreditClick", &UIManager::onUseCreditClick},
    {"DisplayLeaderboard", &UIManager::DisplayLeaderboard},
    {"openVisitPanel", &UIManager::openVisitPanel},
    {"closeVisitPanel", &UIManager::closeVisitPanel},
};

// The shown row at `index`, in list order (rows of an earlier build that are
// still pending their destruction do not count); null when there is none.
engine::GameObject* LeaderboardRow(const UIManager& m, int index) {
    // The index comes straight from a script and may be negative. Rows renamed by
    // DisplayLeaderboard no longer match "Row" plus a number, which is how the old ones drop out.
    if (!m.leaderboardContent || index < 0) return nullptr;
    const std::string name = "Row" + std::to_string(index);
    engine::Transform* row = m.leaderboardContent->Find(name);
    return row ? &row->gameObject() : nullptr;
}

// An operation body that receives the live shell and the arguments.
using Body = std::function<bool(UIManager&, const Json&, std::string*)>;

// One operation with arguments. RegisterOperations checks count before it calls body, so a body
// may index the arguments up to count - 1 without testing the size. The count must therefore cover
// every index its body reads.
struct ArgOperation {
    const char* name;
    size_t count;
    Body body;
};

// Builds a new table on each call. That lets RegisterOperations move the bodies out of its own
// copy, while UnregisterOperations makes another one just for the names.
std::vector<ArgOperation> ArgOperations() {
    using engine::ArgFloat;
    using engine::ArgInt;
    using engine::ArgString;
    // The bodies share one pattern: parse the arguments in order, call the method only when all of
    // them parsed, and return whether they did. True thus means that the arguments were accepted,
    // not that the method reached its goal; BuyItem, for one, reports nothing back here.
    return {
        {"BuyItem", 1,
         [](UIManager& m, const Json& a, std::string* e) {
             auto id = ArgInt(a, 0, e);
             // This tests whether a value was parsed, not the value itself, so an id of 0 is still
             // passed on.
             if (id) m.BuyItem(*id);
             return id.has_value();
         }},
        {"SellItem", 1,
         [](UIManager& m, const Json& a, std::string* e) {
             auto id = ArgInt(a, 0, e);
             if (id) m.SellItem(*id);
             return id.has_value();
         }},
        {"onBuyCharacterClick", 1,
         [](UIManager& m, const Json& a, std::string* e) {
             auto name = ArgString(a, 0, e);
             if (name) m.onBuyCharacterClick(*name);
             return name.has_value();
         }},
        {"ShowError", 1,
         [](UIManager& m, const Json& a, std::string* e) {
             auto text = ArgString(a, 0, e);
             if (text) m.ShowError(*text);
             return text.has_value();
         }},
        {"ShowRewardedAd", 1,
         [](UIManager& m, const Json& a, std::string* e) {
             auto type = ArgString(a, 0, e);
             if (type) m.ShowRewardedAd(*type);
             return type.has_value();
         }},
        {"SetLanguage", 1,
         [](UIManager& m, const Json& a, std::string* e) {
             auto code = ArgString(a, 0, e);
             // Goes through the player's path, so a script that uses this operation also changes
             // the stored language preference.
             if (code) m.SetLanguage(*code);
             return code.has_value();
         }},
        {"SetLocale", 1,
         [](UIManager& m, const Json& a, std::string* e) {
             auto code = ArgString(a, 0, e);
             // Changes the locale without storing it. An unknown code still returns true, because
             // the lookup runs in a routine and ends in a logged warning.
             if (code) m.SetLocale(*code);
             return code.has_value();
         }},
        {"UpdateRankingOverall", 1,
         [](UIManager& m, const Json& a, std::string* e) {
             auto value = ArgInt(a, 0, e);
             if (value) m.UpdateRankingOverall(*value);
             return value.has_value();
         }},
        {"updateBullets", 2,
         [](UIManager& m, const Json& a, std::string* e) {
             auto amount = ArgInt(a, 0, e);
             // The second argument is read only if the first one parsed, so the error text stays
             // that of the first bad argument. With ["x", 30], amount is empty, max becomes
             // nullopt and the counter is not touched.
             auto max = amount ? ArgInt(a, 1, e) : std::nullopt;
             if (max) m.updateBullets(*amount, *max);
             return max.has_value();
         }},
        {"OpenBossHealthBar", 1,
         [](UIManager& m, const Json& a, std::string* e) {
             auto name = ArgString(a, 0, e);
             if (name) m.OpenBossHealthBar(*name);
             return name.has_value();
         }},
        {"BossHeathBarUpdate", 2,
         [](UIManager& m, const Json& a, std::string* e) {
             auto health = ArgFloat(a, 0, e);
             auto max = health ? ArgFloat(a, 1, e) : std::nullopt;
             // A maximum of 0 is accepted here; BossHeathBarUpdate turns it into an empty bar.
             if (max) m.BossHeathBarUpdate(*health, *max);
             return max.has_value();
         }},
        {"ShowBossDamage", 3,
         [](UIManager& m, const Json& a, std::string* e) {
             // The position is checked by hand, array and length before the elements: [1, 2] and
             // [1, "up", 3] are both refused before a number is read out of them.
             if (!a[0].is_array() || a[0].size() != 3 || !a[0][0].is_number() || !a[0][1].is_number() ||
                 !a[0][2].is_number()) {
                 // The caller may pass no error string, so e is tested before it is written.
                 if (e) *e = "argument 0 of UIManager.ShowBossDamage must be a position [x, y, z]";
                 return false;
             }
             auto damage = ArgInt(a, 1, e);
             auto critical = damage ? engine::ArgBool(a, 2, e) : std::nullopt;
             // critical is parsed only after damage, so this one test covers both, and both may be
             // dereferenced below.
             if (!critical) return false;
             m.ShowBossDamage(engine::Vec3(a[0][0].get<float>(), a[0][1].get<float>(), a[0][2].get<float>()),
                              *damage, *critical);
             return true;
         }},
        {"borrowCheckPoint", 1,
         [](UIManager& m, const Json& a, std::string* e) {
             auto text = ArgString(a, 0, e);
             if (text) m.borrowCheckPoint(*text);
             return text.has_value();
         }},
        {"ShowRewardBoss", 3,
         [](UIManager& m, const Json& a, std::string* e) {
             auto coin = ArgInt(a, 0, e);
             auto item = coin ? ArgInt(a, 1, e) : std::nullopt;
             auto credit = item ? ArgInt(a, 2, e) : std::nullopt;
             // Zeros are real values here: [50, 0, 0] shows "+50 Coins" without an item, while
             // [50, 0, 2] shows "2 Diamonds".
             if (credit) m.ShowRewardBoss(*coin, *item, *credit);
             return credit.has_value();
         }},
        {"fadeInAndOut", 1,
         [](UIManager& m, const Json& a, std::string* e) {
             // Unlike the plain float arguments, the duration must also lie within kArgSeconds,
             // since the routine waits for that long.
             auto seconds = engine::ArgFloatIn(a, 0, e, engine::kArgSeconds);
             // fadeInAndOut only hands back a routine, so it is started here with m as its owner.
             // The operation returns without waiting for the fade to end.
             if (seconds) engine::StartRoutine(m, m.fadeInAndOut(*seconds));
             return seconds.has_value();
         }},
        // Presses the button of the leaderboard's row at that index, as a
        // player opens a visit from it.
        {"VisitLeaderboardRow", 1,
         [](UIManager& m, const Json& a, std::string* e) {
             auto index = ArgInt(a, 0, e);
             if (!index) return false;
             engine::GameObject* row = LeaderboardRow(m, *index);
             auto* button = row ? row->GetComponentInChildren<engine::Button>(true) : nullptr;
             // A row that does not exist and a row without a button give the same error.
             if (!button) {
                 if (e) *e = "UIManager.VisitLeaderboardRow: no leaderboard row " + std::to_string(*index);
                 return false;
             }
             // Runs the listener that DisplayLeaderboard attached, so the panel opens, the clicks
             // sound and the entry captured at that build is shown, just as for a press.
             button->onClick.Invoke();
             return true;
         }},
        {"UpdateText", 7,
         [](UIManager& m, const Json& a, std::string* e) {
             auto heart = ArgInt(a, 0, e);
             auto coin = heart ? ArgInt(a, 1, e) : std::nullopt;
             auto rankStr = coin ? ArgString(a, 2, e) : std::nullopt;
             auto name = rankStr ? ArgString(a, 3, e) : std::nullopt;
             auto distance = name ? ArgFloat(a, 4, e) : std::nullopt;
             auto maxHeart = distance ? ArgInt(a, 5, e) : std::nullopt;
             auto ranking = maxHeart ? ArgInt(a, 6, e) : std::nullopt;
             // Each value is parsed only if the one before it was, so ranking alone proves all
             // seven. If distance is bad, maxHeart and ranking stay empty and no text changes.
             if (ranking) m.UpdateText(*heart, *coin, *rankStr, *name, *distance, *maxHeart, *ranking);
             return ranking.has_value();
         }},
    };
}

// A label that is not assigned is dumped as null and an empty one as "", so the two can be told
// apart.
Json LabelText(const engine::Ref<engine::Label>& label) { return label ? Json(label->text()) : Json(nullptr); }
// Takes the parents into account: a panel that is switched on under a hidden parent counts as not
// shown.
bool Shown(const engine::Ref<engine::GameObject>& panel) { return panel && panel->activeInHierarchy(); }

}  // namespace

// Wraps every table entry in a closure that checks the argument count, then that the UIManager
// still exists, and only then runs it. UnregisterOperations is the counterpart and has to cover
// the same names.
void UIManager::RegisterOperations() {
    using engine::Operations;
    registered_ = true;
    // The closures are kept by Operations and can be called after this object is gone. Each holds
    // this reference instead of the bare pointer and tests it on every call.
    engine::Ref<UIManager> self(this);
    for (const auto& entry : kPlainOperations) {
        // A plain copy: a structured binding cannot be captured (clang 14).
        const Member member = entry.second;
        const std::string full = std::string("UIManager.") + entry.first;
        Operations::Register(full, [self, member, full](const Json& args, std::string* err) {
            // The plain operations refuse any argument instead of ignoring it.
            if (!engine::ArgCount(args, 0, err)) return false;
            if (!self) {
                if (err) *err = full + ": no UI shell";
                return false;
            }
            ((*self).*member)();
            return true;
        });
    }
    // The loop keeps the temporary table alive until it ends. The entries are taken by non-const
    // reference so that their bodies can be moved out.
    for (ArgOperation& op : ArgOperations()) {
        const std::string full = std::string("UIManager.") + op.name;
        // The closure owns all it needs: the full name, the count and the moved body. Nothing in
        // it points back into the table, which is destroyed after the loop.
        Operations::Register(full, [self, full, count = op.count, body = std::move(op.body)](const Json& args,
                                                                                              std::string* err) {
            if (!engine::ArgCount(args, count, err)) return false;
            if (!self) {
                if (err) *err = full + ": no UI shell";
                return false;
            }
            return body(*self, args, err);
        });
    }
    // The values are read anew at each dump, so the section shows the state of that moment.
    // Without a UIManager it is an empty object, not an error.
    Operations::RegisterSection("ui", [self]() -> Json {
        if (!self) return Json::object();
        const UIManager& m = *self;
        Json out;
        out["activePanel"] = m.ActivePanelName();
        out["login"] = Shown(m.loginPanel);
        out["blackScreen"] = Shown(m.blackScreen);
        out["isEditMode"] = m.isEditMode;
        out["isInProcess"] = m.isInProcess;
        out["error"] = {{"shown", Shown(m.errorMessagePanel)}, {"text", LabelText(m.errorMessageText)}};
        // bossFill is null when there is no bar and 0 when the bar is empty.
        out["hud"] = {{"bullets", LabelText(m.BulletText)},
                      {"bossBar", Shown(m.BossHealthBarRoot)},
                      {"bossName", LabelText(m.BossNameText)},
                      {"bossFill", m.BossHealthBar ? Json(m.BossHealthBar->fillAmount()) : Json(nullptr)},
                      {"checkpoint", Shown(m.checkPointPannel)},
                      {"checkPointText", LabelText(m.checkPointText)},
                      {"redScreen", Shown(m.redScreen)}};
        // text holds coins or diamonds, since ShowRewardBoss writes both into coinText. It is
        // dumped whether or not the popup is up, so read it together with shown.
        out["reward"] = {{"shown", Shown(m.rewardPanel)},
                         {"text", LabelText(m.coinText)},
                         {"item", Shown(m.itemRewardPanel)},
                         {"itemText", LabelText(m.itemDropText)}};
        out["menu"] = {{"username", LabelText(m.username)},   {"coin", LabelText(m.coinAmount)},
                       {"credit", LabelText(m.creditText)},   {"maxDistance", LabelText(m.maxDistanceText)},
                       {"maxHeart", LabelText(m.maxHeartText)}, {"rankingAll", LabelText(m.rankingAllText)},
                       {"rank", LabelText(m.rank)},           {"heartInput", LabelText(m.heartInput)}};
        // Stays an empty array when there is no container. Otherwise the rows are looked up by
        // index from 0 until the first one that is not found.
        Json rows = Json::array();
        if (m.leaderboardContent)
            for (int i = 0; engine::GameObject* row = LeaderboardRow(m, i); ++i) {
                engine::Transform* text = row->transform().Find("rank");
                auto* label = text ? text->gameObject().GetComponent<engine::Label>() : nullptr;
                // Dumps the text without markup, so the escape tags around a name do not show up.
                // A row without its label adds null rather than being skipped, which keeps array
                // positions equal to the row indices that VisitLeaderboardRow takes.
                rows.push_back(label ? Json(label->PlainText()) : Json(nullptr));
            }
        out["leaderboard"] = {{"shown", Shown(m.leaderboardPanel)}, {"rows", rows}};
        out["visit"] = {{"shown", Shown(m.visitPanel)},
                        {"name", LabelText(m.visit_name)},
                        {"level", LabelText(m.visit_level)},
                        {"highScore", LabelText(m.visit_highScore)}};
        out["gameOver"] = {{"respawn", LabelText(m.respawnButtonText)},
                           {"coins", LabelText(m.coin_gov)},
                           {"total", LabelText(m.totalCoin_gov)},
                           {"credit", LabelText(m.creditAmountGOV)}};
        return out;
    });
}

// Rebuilds the names from the same two tables and the same prefix, so an entry added to either
// table is removed here without further work. A name registered by other means would have to be
// removed separately.
void UIManager::UnregisterOperations() {
    using engine::Operations;
    registered_ = false;
    for (const auto& entry : kPlainOperations) Operations::Unregister(std::string("UIManager.") + entry.first);
    for (const ArgOperation& op : ArgOperations()) Operations::Unregister(std::string("UIManager.") + op.name);
    Operations::UnregisterSection("ui");
}

}  // namespace game
