#pragma once
// The game's online-services singleton: the signed-in account, the e-mail
// sign-in, the player-document read at every entry into the main menu, and
// every call of a server function with its payload, the reply read by the
// reading rules and the answer handed to the caller's callback (with the
// error box where a failure shows one). Calls return at once; callbacks run
// later on the main thread. No queue and no record of calls in flight: each
// call keeps only what its own continuation needs. Created once per
// application and kept across scene loads; a later copy destroys its own
// object.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SingleInstance.h"
#include "engine/services/AccountService.h"
#include "engine/services/ServiceResult.h"
#include "game/online/LoopbackTokenListener.h"
#include "game/profile/LeaderboardEntry.h"

namespace engine {
class Button;
}

namespace game {

class InputDialog;

class OnlineManager : public engine::Component {
public:
    using Json = nlohmann::ordered_json;
    using Callback = std::function<void(bool success, const std::string& message)>;
    using RankCallback = std::function<void(bool success, int rank)>;
    using NumberCallback = std::function<void(bool success, const std::string& message, int number)>;
    using CompleteCallback = std::function<void(bool success)>;

    static OnlineManager* Instance() { return instance_.get(); }

    static constexpr const char* kRegion = "asia-southeast1";

    // The signed-in account; none when signed out.
    std::optional<engine::AccountUser> user;

    bool IsLoggedIn() const { return user.has_value(); }
    std::optional<std::string> UID() const;

    void Login(const std::string& email, const std::string& password, Callback callback);
    // A new e-mail account; on success its profile is requested at once,
    // named by the address before the first "@".
    void Register(const std::string& email, const std::string& password, Callback callback);
    // The phone's Google account plugin (the chooser every time), then the
    // account service with the plugin's ID token. No plugin (the desktop):
    // the attempt fails as a plugin failure does.
    void LoginWithGoogleMobile(Callback callback);
    // The desktop hand-back: opens the sign-in page (the setting
    // "googleSignInPage") and waits on 127.0.0.1:5050 for the token, at most
    // tokenTimeout; the token then signs in through LoginWithGooglePC.
    void LoginWithGooglePC_Popup(Callback callback);
    void LoginWithGooglePC(const std::string& idTokenFromWeb, Callback callback);
    bool waitingForToken() const;
    int tokenListenerPort() const;  // the port taken while waiting, else 0
    std::chrono::milliseconds tokenTimeout = std::chrono::minutes(5);
    int tokenPort = LoopbackTokenListener::kPort;  // 0: any free port (tests)
    std::string webClientId = "runner-local-web-client";  // the Google web client identifier
    // How the account was signed in: "email", "register", "google-phone",
    // "google-pc", "restore"; empty when signed out.
    std::string signInPath;
    // Sign-out, each also clearing the in-memory profile so that nothing of
    // the last account is shown or spent before the next profile load.
    void LogoutGoogleMobile();
    void LogoutGooglePC();
    void Logout();
    // The reason text of a refused registration.
    static std::string RegisterFailureReason(const engine::ServiceResult<engine::AccountUser>& result);
    // Reads the signed-in player's document into PlayerData.
    void LoadPlayerDataFromStore();

    void CreatePlayerData(const std::string& username, CompleteCallback onComplete);
    // The new player's name dialog; it opens again until a profile is made.
    void ShowInputDialog();
    // The global best distance from the first leaderboard row in memory, kept
    // when no rows are loaded yet. No server call.
    void LoadHighestScore();
    // The leaderboard document's rows, best distance first; a failed read is
    // tried again at once up to maxRetry times, then answered with none.
    using LeaderboardCallback = std::function<void(std::optional<std::vector<LeaderboardEntry>>)>;
    static constexpr int kLeaderboardRetries = 3;
    void LoadLeaderboard(LeaderboardCallback callback, int retryCount, int maxRetry);
    // Rows of the document (none when "players" is there but no list);
    // a row that cannot be read is skipped with a warning.
    static std::optional<std::vector<LeaderboardEntry>> ReadLeaderboardRows(const Json& document);
    engine::Ref<InputDialog> inputDialog;  // scene data; found in the scene when unset
    void CallPlayFunction(int lifeInput, Callback callback);
    void CallGetMyRank(RankCallback callback);
    void SubmitRunData(const Json& runData, Callback callback);
    void SubmitCreditChange(int creditChange, NumberCallback callback);
    // Exactly one of skillName (a level) and amountChoice (one more stock) is
    // normally set; the caller has disabled confirmButton.
    void SendUpgradeRequest(const std::optional<std::string>& skillName, const std::optional<std::string>& amountChoice,
                            engine::Ref<engine::Button> confirmButton, Callback callback);
    void BuyCharacterOnServer(const std::string& characterName, NumberCallback callback);
    void SellItemOnServer(int itemId, NumberCallback callback);
    void BuyItemOnServer(int itemId, NumberCallback callback);
    void SendItemOnServer(int itemId, int amount, const std::string& recipientName, Callback callback);

    // The UI shell's error box; every text shown there is logged too ("Error box: TEXT").
    static void ShowError(const std::string& text);

    void Awake() override;
    // Once per application: on the phone build, the account the device kept
    // signed in is taken back (after the services' dependency check) and the
    // game goes to the main menu; the desktop build skips it.
    void Start() override;
    void OnDestroy() override;
    ~OnlineManager() override;

private:
    void SignedInAs(const std::optional<engine::AccountUser>& fallback, const char* path);
    using Result = engine::ServiceResult<Json>;
    void Call(const std::string& function, std::optional<Json> payload, std::function<void(const Result&)> done);
    void ApplyUpgradeReply(const Json& reply, const std::optional<std::string>& skillName,
                           const std::optional<std::string>& amountChoice, engine::Ref<engine::Button> confirmButton,
                           const Callback& callback);
    void RegisterOperations();
    void UnregisterDeveloperTests();

    static engine::SingleInstance<OnlineManager> instance_;
    bool registered_ = false;
    std::unique_ptr<LoopbackTokenListener> tokenListener_;
};

}  // namespace game
