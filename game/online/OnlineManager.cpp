/*
 * Joins the game to the hosted account, document and function services. An account result sets the
 * signed-in user, document reads fill PlayerData and its leaderboard rows, and function replies
 * that carry data are read through JsonHelper before the caller's callback gets them. Results
 * arrive in callbacks that may outlive the manager, so those that touch it hold a Ref and test it
 * first. A new player goes round a loop: a missing player document opens the name dialog, the name
 * goes to CreatePlayerData, and its success reads the document again.
 */
#include "game/online/OnlineManager.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/World.h"
#include "engine/l10n/Localization.h"
#include "engine/services/DependencyCheck.h"
#include "engine/services/HostedServices.h"
#include "engine/ui/Button.h"
#include "game/effects/AudioManager.h"
#include "game/online/DeveloperChecks.h"
#include "game/online/JsonHelper.h"
#include "game/online/LoopbackTokenListener.h"
#include "game/profile/PlayerData.h"
#include "game/run/GameManager.h"
#include "game/run/RefHolder.h"
#include "game/run/PlayerInfo.h"
#include "game/ui/InputDialog.h"
#include "game/ui/SkillPanelManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiShared.h"

namespace game {

engine::SingleInstance<OnlineManager> OnlineManager::instance_;

namespace {

using Json = OnlineManager::Json;
using Result = engine::ServiceResult<Json>;

void PlayMagnet() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayMagnet();
}

const engine::ServiceError* FirstUnderlying(const Result& r) { return r.error ? r.error->FirstUnderlying() : nullptr; }

// Cancellation is asked first because a cancelled result need not carry an error to print.
std::string FailureText(const Result& r) {
    if (r.canceled()) return "the call was cancelled";
    return r.error ? r.error->FullText() : std::string("the call failed without an error");
}

// The function's own refusal text, else `fallback`.
std::string FunctionMessageOr(const Result& r, const std::string& fallback) {
    // Only an error of kind Function supplies its own text for the player; for any other kind, or
    // no error at all, the caller's fallback is shown.
    const engine::ServiceError* first = FirstUnderlying(r);
    return first && first->kind == engine::ServiceErrorKind::Function ? first->message : fallback;
}

// None covers both a null value and a value that is not an object, so callers choose whether that
// is a failure (NeedReplyMap) or a case for defaults.
std::optional<Json> ReplyMap(const Result& r) {
    if (r.value.is_null()) return std::nullopt;
    return JsonHelper::ParseToDictionary(r.value);
}

// The reply map or MalformedReply: for handlers that read keys from it.
Json NeedReplyMap(const Result& r) {
    auto reply = ReplyMap(r);
    if (!reply) throw MalformedReply("the reply is not a map");
    return *reply;
}

// The fallback stands in for an absent key only. A key that is present with null goes to the
// reader, where ReadInteger gives 0 but ReadText throws MalformedReply.
template <class F>
auto Optional(const Json& map, const char* key, F read, decltype(read(Json(), key)) fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : read(*it, key);
}

// The answer of the four shop calls: (success, message, number) from the reply's own flag.
struct ShopReply {
    bool success;
    std::string message;
    int number;
};
// The flag and the message are required and the flag must be a real boolean, so 1 or "true" is
// malformed. The number is optional, and a null numberKey means the call has none to read.
ShopReply ReadShopReply(const Result& r, const char* numberKey, int numberDefault) {
    const Json reply = NeedReplyMap(r);
    ShopReply out;
    out.success = JsonHelper::ReadStrictFlag(JsonHelper::Required(reply, "success"), "success");
    out.message = JsonHelper::ReadText(JsonHelper::Required(reply, "message"), "message");
    out.number = numberKey ? Optional(reply, numberKey, JsonHelper::ReadInteger, numberDefault) : numberDefault;
    return out;
}

// Calling an empty std::function would throw, and callers may pass nullptr as the callback.
template <class Cb, class... A>
void Answer(const Cb& callback, A&&... args) {
    if (callback) callback(std::forward<A>(args)...);
}

}  // namespace

// The text is logged first, so it leaves a trace even when no UIManager exists to show it.
void OnlineManager::ShowError(const std::string& text) {
    engine::Log::Info("Error box: " + text);
    if (UIManager* shell = UIManager::Instance()) shell->ShowError(text);
}

std::optional<std::string> OnlineManager::UID() const {
    if (!user) return std::nullopt;
    return user->userId;
}

void OnlineManager::Awake() {
    // A second manager whose claim is refused leaves here, so it neither outlives its scene nor
    // registers the operations again.
    if (!instance_.Claim(*this)) return;
    engine::DontDestroyOnLoad(&gameObject());
    RegisterOperations();
}

void OnlineManager::Start() {
    if (engine::Application::platform() != engine::Application::Platform::Phone) {
        engine::Log::Info("Sign-in restore skipped on the desktop");
        return;
    }
    // The check may answer after this object is destroyed; the Ref then tests false, where a
    // captured `this` would dangle.
    engine::Ref<OnlineManager> self(this);
    WhenServicesReady([self] {
        if (!self) return;
        self->user = engine::HostedServices::accounts().CurrentUser();
        // No remembered user is an ordinary outcome: the login screen is left as it is.
        if (!self->user) {
            engine::Log::Info("Nobody is signed in");
            return;
        }
        self->signInPath = "restore";
        engine::Log::Info("Signed in again: " + self->user->userId);
        UIManager* shell = UIManager::Instance();
        if (shell) shell->TurnOffLogin();
        if (GameManager* manager = GameManager::Instance()) manager->SetGameState(GameState::MainMenu);
        if (shell) shell->OpenMainMenu();
    });
}

OnlineManager::~OnlineManager() = default;

void OnlineManager::OnDestroy() {
    // Goes first: the listener's destructor joins its threads, so none of them still runs while
    // the rest is taken down, and its onDone is no longer called.
    tokenListener_.reset();
    // The operation names belong to the class, not to one object. Without this test, destroying a
    // refused duplicate would unregister the names that the living manager serves. A name added to
    // the registration needs its entry in this list too.
    if (registered_) {
        registered_ = false;
        for (const char* name : {"Login", "LoadPlayerDataFromStore", "CreatePlayerData", "CallPlayFunction",
                                 "CallGetMyRank", "SubmitRunData", "SubmitCreditChange", "SendUpgradeRequest",
                                 "BuyCharacterOnServer", "SellItemOnServer", "BuyItemOnServer", "SendItemOnServer",
                                 "Register", "Logout", "LoadLeaderboard", "UseLeaderboardDocument", "LoadHighestScore", "ShowInputDialog",
                                 "LoginWithGoogleMobile", "LoginWithGooglePC", "LoginWithGooglePC_Popup",
                                 "LogoutGoogleMobile", "LogoutGooglePC"})
            engine::Operations::Unregister(std::string("OnlineManager.") + name);
        UnregisterDeveloperTests();
        engine::Operations::UnregisterSection("online");
        engine::Operations::UnregisterSection("leaderboard");
    }
    instance_.Release(*this);
}

// --- account ------------------------------------------------------------------

void OnlineManager::Login(const std::string& email, const std::string& password, Callback callback) {
    // The callback is answered whether or not the manager still exists; only the recording of the
    // user depends on `self`.
    engine::Ref<OnlineManager> self(this);
    engine::HostedServices::accounts().SignInWithEmailAndPassword(
        email, password, [self, callback](const engine::ServiceResult<engine::AccountUser>& r) {
            if (!r.ok()) {
                Answer(callback, false, std::string("เข้าสู่ระบบไม่สำเร็จ"));
                return;
            }
            if (self) {
                // SignedInAs has to run before the log line, which reads `user` through the
                // optional.
                self->SignedInAs(r.value, "email");
                engine::Log::Info("Signed in: " + self->user->userId);
            }
            Answer(callback, true, std::string("เข้าสู่ระบบสำเร็จ"));
        });
}

std::string OnlineManager::RegisterFailureReason(const engine::ServiceResult<engine::AccountUser>& r) {
    const engine::ServiceError* first = r.error ? r.error->FirstUnderlying() : nullptr;
    // authCode is read only from an error of kind Account; a failure of another kind gets the text
    // for an unknown cause.
    if (!first || first->kind != engine::ServiceErrorKind::Account) return "ไม่ทราบสาเหตุ";
    switch (first->authCode) {
        case engine::AuthError::WeakPassword: return "รหัสผ่านอ่อนเกินไป (อย่างน้อย 6 ตัวอักษร)";
        case engine::AuthError::InvalidEmail: return "อีเมลไม่ถูกต้อง";
        case engine::AuthError::EmailAlreadyInUse: return "อีเมลนี้ถูกใช้ไปแล้ว";
        // Codes without a text of their own still show their name, so the player's report can tell
        // them apart.
        default: return std::string("เกิดข้อผิดพลาด: ") + engine::AuthErrorName(first->authCode);
    }
}

void OnlineManager::Register(const std::string& email, const std::string& password, Callback callback) {
    engine::Ref<OnlineManager> self(this);
    engine::HostedServices::accounts().CreateUserWithEmailAndPassword(
        email, password, [self, email, callback](const engine::ServiceResult<engine::AccountUser>& r) {
            if (!r.ok()) {
                Answer(callback, false, "สมัครสมาชิกไม่สำเร็จ: " + RegisterFailureReason(r));
                return;
            }
            if (self) {
                // The user comes first, since the profile call leads to LoadPlayerDataFromStore,
                // which needs a UID. The name sent is the part of the email before the first '@';
                // without one, find gives npos and substr takes the whole text.
                self->SignedInAs(r.value, "register");
                // The profile is asked for at once; the callback does not wait for it.
                self->CreatePlayerData(email.substr(0, email.find('@')), nullptr);
                engine::Log::Info("Registered: " + self->user->userId);
            }
            Answer(callback, true, std::string("สมัครสมาชิกสำเร็จ"));
        });
}

// Both names end the session in the same way as an email sign-out, so there is no separate path to
// keep in step.
void OnlineManager::LogoutGoogleMobile() { Logout(); }
void OnlineManager::LogoutGooglePC() { Logout(); }

void OnlineManager::Logout() {
    engine::HostedServices::accounts().SignOut();
    user.reset();
    signInPath.clear();
    // The profile is cleared with the session, so that the next player to sign in does not start
    // with the last one's values.
    if (PlayerData* profile = PlayerData::Instance()) profile->ClearProfile();
    engine::Log::Info("Signed out");
}

// Starts two independent reads, the player's own document and the leaderboard. Neither waits for
// the other, so their callbacks must not rely on an order.
void OnlineManager::LoadPlayerDataFromStore() {
    engine::Log::Info("Loading player data...");
    const auto uid = UID();
    if (!uid) {
        // Nobody to read for: the document id would be missing.
        engine::Log::Error("Player data not loaded: nobody is signed in");
        return;
    }
    engine::HostedServices::documents().GetDocument(
        "players", *uid, [](const engine::ServiceResult<engine::DocumentSnapshot>& r) {
            if (!r.ok()) {
                // FailureText takes a function result, so the status and error are repacked into
                // one with an empty value.
                engine::Log::Error("Fetching the player data failed: " + FailureText(Result{r.status, {}, r.error}));
                return;
            }
            if (!r.value.exists) {
                // A missing document is not a failure. It means the account exists without a
                // profile, and the name dialog starts the creation, which returns here when it
                // succeeds.
                engine::Log::Warning("No player document yet: a new player");
                if (UIManager* shell = UIManager::Instance()) ui::Show(shell->mainMenu, false);
                if (OnlineManager* online = OnlineManager::Instance()) online->ShowInputDialog();
                return;
            }
            if (PlayerData* profile = PlayerData::Instance()) profile->SetPlayerData(r.value.data);
        });
    LoadLeaderboard(
        [](std::optional<std::vector<LeaderboardEntry>> rows) {
            // When every read failed, none is stored and replaces earlier rows. A document whose
            // list cannot be read does not reach this callback, so the earlier rows stay.
            if (PlayerData* profile = PlayerData::Instance()) profile->leaderboardEntries = std::move(rows);
        },
        0, kLeaderboardRetries);
}

void OnlineManager::ShowInputDialog() {
    // The search runs only while the field is empty; a later call reuses the dialog found before.
    if (!inputDialog) inputDialog = engine::FindObjectOfType<InputDialog>(true);
    if (!inputDialog) {
        engine::Log::Error("❌ InputDialog is missing from the scene");
        return;
    }
    inputDialog->gameObject().SetActive(true);
    const std::string title = engine::Localization::GetString(UIManager::kTableName, "inputdialog.username");
    const std::string placeholder = engine::Localization::GetString(UIManager::kTableName, "inputdialog.typehere");
    engine::Ref<OnlineManager> self(this);
    inputDialog->Show(title, placeholder, [self](const std::string& name) {
        if (!self) return;
        // A refused name opens the dialog again, so the player goes round until a creation
        // succeeds. The inner callback tests `self` anew, because the manager may have gone while
        // the server was working.
        self->CreatePlayerData(name, [self](bool created) {
            if (created) {
                if (UIManager* shell = UIManager::Instance()) shell->ShowRewardBoss(100000, 0, 0);
                if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFXByName("coins");
                return;
            }
            OnlineManager::ShowError("Name already exists or an error has occurred.");
            if (self) self->ShowInputDialog();
        });
    });
}

// Tells two cases apart: an empty list when the document has no "players" key, and none when the
// key holds something other than a list. LoadLeaderboard passes the first on and drops the second.
std::optional<std::vector<LeaderboardEntry>> OnlineManager::ReadLeaderboardRows(const Json& document) {
    std::vector<LeaderboardEntry> rows;
    const auto players = document.find("players");
    if (players == document.end()) return rows;
    if (!players->is_array()) {
        engine::Log::Error("❌ Leaderboard: \"players\" is not a list; the rows in memory are kept");
        return std::nullopt;
    }
    for (size_t i = 0; i < players->size(); ++i) {
        const Json& row = (*players)[i];
        if (!row.is_object()) continue;
        // A row that breaks a reading rule is left out; the others stay.
        try {
            // The entry is added only after its last value is read, so a row is taken whole or not
            // at all. One unreadable id in clothItemIds throws and drops the entire row, not just
            // that id.
            LeaderboardEntry entry;
            entry.Username = Optional(row, "username", JsonHelper::ReadText, std::string("Unknown"));
            entry.level = Optional(row, "level", JsonHelper::ReadInteger, 1);
            entry.HighestDistance = Optional(row, "highestDistance", JsonHelper::ReadInteger, 0);
            entry.character = Optional(row, "character", JsonHelper::ReadText, std::string("Tovik"));
            if (auto items = row.find("clothItemIds"); items != row.end() && items->is_array())
                for (const Json& id : *items) entry.clothItemIds.push_back(JsonHelper::ReadInteger(id, "clothItemIds"));
            rows.push_back(std::move(entry));
        } catch (const std::exception& e) {
            engine::Log::Warning("⚠️ Leaderboard row " + std::to_string(i) + " skipped: " + e.what());
        }
    }
    // Best distance first; equal distances keep the document's order.
    std::stable_sort(rows.begin(), rows.end(), [](const LeaderboardEntry& a, const LeaderboardEntry& b) {
        return a.HighestDistance > b.HighestDistance;
    });
    return rows;
}

// retryCount counts the retries already made, so the reads number at most maxRetry + 1. Starting
// at 0 with maxRetry 3, reads happen at counts 0, 1, 2 and 3, and the fourth failure gives up.
void OnlineManager::LoadLeaderboard(LeaderboardCallback callback, int retryCount, int maxRetry) {
    engine::Ref<OnlineManager> self(this);
    engine::HostedServices::documents().GetDocument(
        "New_Leaderboard", "LeaderboardList",
        [self, callback, retryCount, maxRetry](const engine::ServiceResult<engine::DocumentSnapshot>& r) {
            if (!r.ok()) {
                if (r.error)
                    for (const engine::ServiceError* e : r.error->Flatten())
                        engine::Log::Error("❌ Leaderboard: " + e->message);
                engine::Log::Error("❌ Leaderboard read " + std::to_string(retryCount + 1) + " failed");
                // The next read starts at once, with no delay. If the manager is gone there is no
                // further try, and the callback gets none right away.
                if (retryCount < maxRetry && self) {
                    engine::Log::Warning("⚠️ Leaderboard: trying again");
                    self->LoadLeaderboard(callback, retryCount + 1, maxRetry);
                    return;
                }
                engine::Log::Error("❌ Leaderboard: every read failed");
                if (callback) callback(std::nullopt);
                return;
            }
            if (!r.value.exists) {
                engine::Log::Warning("⚠️ No leaderboard document");
                // An absent document counts as a board without rows, not as an error, so the
                // callback gets an empty list and no retry follows.
                if (callback) callback(std::vector<LeaderboardEntry>{});
                return;
            }
            std::optional<std::vector<LeaderboardEntry>> rows = ReadLeaderboardRows(r.value.data);
            // Here the callback is not called at all, which leaves the caller's rows as they were.
            // A caller must not wait on it to finish something.
            if (!rows) return;
            engine::Log::Info("✅ Leaderboard loaded: " + std::to_string(rows->size()) + " rows");
            if (callback) callback(std::move(rows));
        });
}

void OnlineManager::LoadHighestScore() {
    PlayerData* profile = PlayerData::Instance();
    if (!profile) return;
    if (!profile->leaderboardEntries || profile->leaderboardEntries->empty()) {
        engine::Log::Warning("⚠️ ยังไม่มีข้อมูล leaderboard ในหน่วยความจำ (อาจยังโหลดอยู่)");
        return;
    }
    // The first row is the best one because ReadLeaderboardRows sorts by distance, greatest first.
    // Filling the entries in another order would make this value wrong.
    profile->highestScoreGlobal = static_cast<float>(profile->leaderboardEntries->front().HighestDistance);
    engine::Log::Info("Highest score: " + std::to_string(profile->leaderboardEntries->front().HighestDistance));
}

// --- calls --------------------------------------------------------------------

void OnlineManager::Call(const std::string& function, std::optional<Json> payload,
                         std::function<void(const Result&)> done) {
    // The one way to the server functions for the calls below, so the region is set in a single
    // place. A payload of none means a call without an argument.
    engine::HostedServices::functions().Call(kRegion, function, payload, std::move(done));
}

void OnlineManager::CreatePlayerData(const std::string& username, CompleteCallback onComplete) {
    engine::Ref<OnlineManager> self(this);
    // The nested braces hold a text key and a value, which the JSON library builds into an object
    // with one member, not into a list.
    Call("createPlayerData", Json{{"username", username}}, [self, onComplete](const Result& r) {
        // Played before the result is looked at, so it sounds for a failed creation as well.
        PlayMagnet();
        if (!r.ok()) {
            // The caller hears first, so the name dialog's own error box and reopening come before
            // the error box asked for below.
            Answer(onComplete, false);
            const engine::ServiceError* first = FirstUnderlying(r);
            OnlineManager::ShowError("Profile creation failed: " + (first ? first->message : std::string()));
            return;
        }
        if (UIManager* shell = UIManager::Instance(); shell && shell->mainMenu) shell->mainMenu->SetActive(true);
        // The new profile is taken from the stored document, not from the reply. The answer below
        // does not wait for that read, so PlayerData may still be unfilled when onComplete runs.
        if (self) self->LoadPlayerDataFromStore();
        Answer(onComplete, true);
    });
}

void OnlineManager::CallPlayFunction(int lifeInput, Callback callback) {
    Call("play", Json{{"lifeInput", lifeInput}}, [lifeInput, callback](const Result& r) {
        if (!r.ok()) {
            engine::Log::Error("play failed: " + FailureText(r));
            // One text serves both the box and the callback: the function's refusal when it gave
            // one, else the general wording.
            const std::string text = FunctionMessageOr(r, "เกิดข้อผิดพลาด กรุณาลองใหม่");
            OnlineManager::ShowError(text);
            Answer(callback, false, text);
            return;
        }
        // Reading and acting have separate try blocks. An exception from the callback in the
        // second is only logged; in a shared block it would count as a bad reply and answer the
        // callback twice.
        std::string message;
        try {
            // A reply that is no map still counts as success here: the empty object makes both
            // reads below take their fallbacks.
            const Json reply = ReplyMap(r).value_or(Json::object());
            message = Optional(reply, "message", JsonHelper::ReadText, std::string("ไม่มีข้อความตอบกลับ"));
            // The value is only logged, yet reading it matters: a currentLife that breaks the
            // integer rule turns the call into a failure.
            const int currentLife = Optional(reply, "currentLife", JsonHelper::ReadInteger, -1);
            engine::Log::Info("play: currentLife " + std::to_string(currentLife));
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("play: bad reply: ") + e.what());
            Answer(callback, false, std::string("ข้อมูลผิดพลาดจาก server"));
            return;
        }
        try {
            // Set before the callback, so code started from there already sees the new maximum.
            // The value is the one the caller asked for, not one from the reply.
            if (PlayerInfo* info = PlayerInfo::Instance()) info->maxLife = lifeInput;
            Answer(callback, true, message);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("play: ") + e.what());
        }
    });
}

void OnlineManager::CallGetMyRank(RankCallback callback) {
    Call("getMyRank", std::nullopt, [callback](const Result& r) {
        if (!r.ok()) {
            engine::Log::Error("getMyRank failed: " + FailureText(r));
            OnlineManager::ShowError(FunctionMessageOr(r, "Failed to fetch leaderboard."));
            Answer(callback, false, -1);
            return;
        }
        // These stand when the reply is no map or lacks a key. The call is then still reported as
        // a success, with rank -1.
        int rank = -1;
        std::string version = "0";
        try {
            if (auto reply = ReplyMap(r)) {
                rank = Optional(*reply, "rank", JsonHelper::ReadInteger, -1);
                version = Optional(*reply, "game_version", JsonHelper::ReadText, std::string("0"));
            }
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("getMyRank: bad reply: ") + e.what());
            Answer(callback, false, -1);
            return;
        }
        try {
            // Compared as plain text for equality, so a newer client differs just as an older one
            // does. A reply without game_version compares as "0", which sends any client not of
            // version "0" to UpdateVersion.
            if (engine::Application::version() != version)
                if (UIManager* shell = UIManager::Instance()) shell->UpdateVersion();
            Answer(callback, true, rank);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("getMyRank: ") + e.what());
        }
    });
}

void OnlineManager::SubmitRunData(const Json& runData, Callback callback) {
    Call("verifyRun_test", runData, [callback](const Result& r) {
        if (!r.ok()) {
            engine::Log::Error("verifyRun_test failed: " + FailureText(r));
            Answer(callback, false, std::string("ส่งข้อมูลล้มเหลว"));
            return;
        }
        // The reply's content is not read: a call that went through is all the success means here.
        Answer(callback, true, std::string("✅ ส่งข้อมูลวิ่งสำเร็จ"));
    });
}

void OnlineManager::SubmitCreditChange(int creditChange, NumberCallback callback) {
    Call("creditHandle", Json{{"credit", creditChange}}, [callback](const Result& r) {
        if (!r.ok()) {
            engine::Log::Error("creditHandle failed: " + FailureText(r));
            // A cancelled call carries no group and so no overall message.
            Answer(callback, false, r.error ? r.error->message : std::string("เกิดข้อผิดพลาด กรุณาลองใหม่"), 0);
            return;
        }
        std::string message;
        int changed = 0;
        try {
            // Unlike play, a reply that is no map is a failure here. A map that merely lacks
            // "changed" is a success with 0.
            const Json reply = NeedReplyMap(r);
            message = Optional(reply, "message", JsonHelper::ReadText, std::string());
            changed = Optional(reply, "changed", JsonHelper::ReadInteger, 0);
        } catch (const std::exception& e) {
            // Nothing of the credit is known to have changed: reported as a failure.
            engine::Log::Error(std::string("creditHandle: bad reply: ") + e.what());
            Answer(callback, false, std::string("ข้อมูลผิดพลาดจาก server"), 0);
            return;
        }
        Answer(callback, true, message, changed);
    });
}

void OnlineManager::SendUpgradeRequest(const std::optional<std::string>& skillName,
                                       const std::optional<std::string>& amountChoice,
                                       engine::Ref<engine::Button> confirmButton, Callback callback) {
    // Both keys are sent every time, with null for a choice not made, so the function can tell
    // "not chosen" from an empty text.
    Json payload = Json::object();
    payload["upgradeSkill"] = skillName ? Json(*skillName) : Json(nullptr);
    payload["amountChoice"] = amountChoice ? Json(*amountChoice) : Json(nullptr);
    engine::Ref<OnlineManager> self(this);
    Call("upgradeSkill", payload, [self, skillName, amountChoice, confirmButton, callback](const Result& r) {
        if (!r.ok()) {
            engine::Log::Error("upgradeSkill failed: " + FailureText(r));
            Answer(callback, false, std::string("❌ อัปเกรดล้มเหลว"));
            return;
        }
        try {
            const Json reply = NeedReplyMap(r);
            // Without the manager nothing is applied and the callback stays silent, whereas the
            // failure path above answers it regardless. Exceptions thrown by the callback land in
            // the catch below too.
            if (self) self->ApplyUpgradeReply(reply, skillName, amountChoice, confirmButton, callback);
        } catch (const std::exception& e) {
            // What was applied stays; the confirm button stays off and nobody is called back.
            engine::Log::Error(std::string("upgradeSkill: bad reply: ") + e.what());
        }
    });
}

void OnlineManager::ApplyUpgradeReply(const Json& reply, const std::optional<std::string>& skillName,
                                      const std::optional<std::string>& amountChoice,
                                      engine::Ref<engine::Button> confirmButton, const Callback& callback) {
    // The steps run in order and each writes as soon as its own values are read. A bad value
    // therefore stops the later steps but undoes nothing: a missing canPlusAmount leaves the coins
    // and levels of step 2 in place.
    PlayerData* profile = PlayerData::Instance();
    SkillPanelManager* panel = RefHolder::Instance() ? RefHolder::Instance()->skillPanelManager.get() : nullptr;
    // 1.
    const Json& rawMessage = JsonHelper::Required(reply, "message");
    // Null is allowed for this one text and becomes empty; ReadText alone would reject it.
    const std::string message = rawMessage.is_null() ? std::string() : JsonHelper::ReadText(rawMessage, "message");
    // The key must be present, but null reads as false and so takes the level upgrade branch.
    const bool amountIncreased = JsonHelper::ReadFlag(JsonHelper::Required(reply, "amountIncreased"), "amountIncreased");
    // 2. A level upgrade: coins, level and the upgraded skill's level.
    if (!amountIncreased) {
        // These three are read before the first is stored, so a missing or malformed one throws
        // with the profile still untouched.
        const int newSkillLevel = JsonHelper::ReadInteger(JsonHelper::Required(reply, "newSkillLevel"), "newSkillLevel");
        const int newCoin = JsonHelper::ReadInteger(JsonHelper::Required(reply, "newCoin"), "newCoin");
        const int playerLevel = JsonHelper::ReadInteger(JsonHelper::Required(reply, "playerLevel"), "playerLevel");
        if (profile) {
            profile->coin = newCoin;
            profile->level = playerLevel;
        }
        // Called after coin and level are stored, so that a panel reading them from the profile
        // sees the new values.
        if (panel) panel->LoadAvailableButton();
        if (skillName && profile) {
            // A name outside these four changes no level, and the panel is still asked to update
            // its text for it.
            if (*skillName == "wings") profile->skill_wings = newSkillLevel;
            else if (*skillName == "star") profile->skill_star = newSkillLevel;
            else if (*skillName == "tnt") profile->skill_tnt = newSkillLevel;
            else if (*skillName == "heart") profile->skill_heart = newSkillLevel;
            if (panel) panel->updateExplainText(*skillName);
        }
    }
    // 3.
    const bool plus = JsonHelper::ReadFlag(JsonHelper::Required(reply, "canPlusAmount"), "canPlusAmount");
    if (profile) profile->canPlusAmount = plus;
    // 4. One more stock, whatever the reply says about it.
    if (amountChoice && profile) {
        // Counted up locally by one, so a call with amountChoice "star" takes starAmount from 2 to
        // 3. This does not depend on amountIncreased: a request with both choices can change a
        // level and a stock.
        if (*amountChoice == "wings") ++profile->wingsAmount;
        else if (*amountChoice == "star") ++profile->starAmount;
        else if (*amountChoice == "tnt") ++profile->tntAmount;
        else if (*amountChoice == "heart") ++profile->heartAmount;
        if (panel) panel->updateExplainText(*amountChoice);
    }
    // 5.
    PlayMagnet();
    // Comes after the last change to the profile, so one refresh covers the coins, levels and
    // stocks together.
    if (profile) profile->AutoUpdateText();
    // Before the callback, so that a callback which turns the button off again has the last word.
    if (confirmButton) confirmButton->interactable = true;
    Answer(callback, true, message);
}

namespace {
// The shop calls share their shape: failure text and error box, the reply's
// own success flag, a warning for a refusal.
// errorBox: the error box's text after a failed call (after the callback); null for none.
void ShopContinuation(const char* function, const Result& r, const char* numberKey, int numberDefault,
                      const std::function<void(bool, const std::string&, int)>& callback, bool logFailure,
                      const std::function<std::string(const Result&)>& failureText,
                      const std::function<std::string(const std::string&)>& errorBox) {
    if (!r.ok()) {
        if (logFailure) engine::Log::Error(std::string(function) + " failed: " + FailureText(r));
        // Built once and used twice: the callback gets it as the message, and errorBox may show it
        // or replace it with a text of its own.
        const std::string text = failureText(r);
        Answer(callback, false, text, -1);
        if (errorBox) OnlineManager::ShowError(errorBox(text));
        return;
    }
    ShopReply reply;
    // Only the reading is inside the try block. An exception from the callback further down is not
    // mistaken for a bad reply and does not answer it a second time.
    try {
        reply = ReadShopReply(r, numberKey, numberDefault);
    } catch (const std::exception& e) {
        // A reply the client cannot read changes nothing: reported as this call's failure.
        engine::Log::Error(std::string(function) + ": bad reply: " + e.what());
        Answer(callback, false, std::string("ข้อมูลผิดพลาดจาก server"), -1);
        return;
    }
    // A refusal is a call that worked with success false: it gets a warning but no error box, and
    // the callback receives the server's own message and number.
    if (!reply.success) engine::Log::Warning(std::string(function) + " refused: " + reply.message);
    Answer(callback, reply.success, reply.message, reply.number);
}
}  // namespace

void OnlineManager::BuyCharacterOnServer(const std::string& characterName, NumberCallback callback) {
    Call("buyCharacter", Json{{"characterName", characterName}}, [callback](const Result& r) {
        // The fallback is -1 rather than 0, so a reply without remainingCoin can be told from one
        // that leaves no coins.
        ShopContinuation("buyCharacter", r, "remainingCoin", -1, callback, true,
                         [](const Result&) { return std::string("เกิดข้อผิดพลาดขณะซื้อ"); }, nullptr);
    });
}

void OnlineManager::SellItemOnServer(int itemId, NumberCallback callback) {
    Call("sellItem", Json{{"itemId", itemId}}, [callback](const Result& r) {
        // A missing sellPrice is passed on as 0 with the reply's own flag, so 0 does not by itself
        // mean a refusal. The error box has its own fixed text and ignores the one given to the
        // callback.
        ShopContinuation("sellItem", r, "sellPrice", 0, callback, true,
                         [](const Result&) { return std::string("เกิดข้อผิดพลาดขณะขาย"); },
                         [](const std::string&) { return std::string("An error occurred while selling."); });
    });
}

void OnlineManager::BuyItemOnServer(int itemId, NumberCallback callback) {
    Call("buyItem", Json{{"itemId", itemId}}, [callback](const Result& r) {
        // logFailure is false, so there is no "failed" line, but ShowError logs the box's text,
        // which here is the same text the callback gets.
        ShopContinuation("buyItem", r, "buyPrice", 0, callback, false,
                         [](const Result& failed) {
                             if (!failed.error) return std::string("Unknown error");
                             // The first underlying error is shown whatever its kind, unlike
                             // FunctionMessageOr, which passes on function refusals only.
                             const engine::ServiceError* first = FirstUnderlying(failed);
                             return first ? first->message : std::string("Unknown error");
                         },
                         [](const std::string& text) { return text; });
    });
}

void OnlineManager::SendItemOnServer(int itemId, int amount, const std::string& recipientName, Callback callback) {
    Json payload{{"itemId", itemId}, {"amount", amount}, {"recipientName", recipientName}};
    Call("sendItem", payload, [callback](const Result& r) {
        // There is no number to read, so numberKey is null. The small adapter drops the number
        // ShopContinuation passes, because this callback takes just the flag and the message.
        ShopContinuation(
            "sendItem", r, nullptr, 0,
            [callback](bool ok, const std::string& message, int) { Answer(callback, ok, message); }, false,
            [](const Result& failed) {
                const engine::ServiceError* first = FirstUnderlying(failed);
                return first ? first->message : std::string("Unable to send the item. Please try again.");
            },
            [](const std::string& text) { return text; });
    });
}

}  // namespace game
