// Script entry points of OnlineManager: every call by its name with its
// arguments less the callback; the answer is logged as "NAME -> (...)".
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/services/ServiceSettings.h"
#include "game/online/DocumentStoreTest.h"
#include "game/online/EmailAuthTest.h"
#include "game/online/OnlineManager.h"
#include "game/online/TestFunction.h"
#include "game/profile/PlayerData.h"

namespace game {

namespace {

using engine::Operations;
using OpJson = Operations::Json;

// Dumping as JSON adds the quotes and escapes inner quotes and line breaks, so an answer stays on
// one log line: a"b is logged as "a\"b".
std::string Quote(const std::string& s) { return OpJson(s).dump(); }

// The operation's own return value says only that the call was started; the outcome is in this log
// line, such as OnlineManager.Login -> (true, "ok").
OnlineManager::Callback Logged(std::string name) {
    return [name](bool ok, const std::string& message) {
        engine::Log::Info(name + " -> (" + (ok ? "true" : "false") + ", " + Quote(message) + ")");
    };
}

OnlineManager::NumberCallback LoggedNumber(std::string name) {
    return [name](bool ok, const std::string& message, int number) {
        engine::Log::Info(name + " -> (" + (ok ? "true" : "false") + ", " + Quote(message) + ", " +
                          std::to_string(number) + ")");
    };
}

// The two optional levels mean different things. An empty outer value is a bad argument, with the
// reason left to ArgString; a set outer value holding an empty inner one is a JSON null, which is
// allowed. For [null, "x"], index 0 gives the second case and index 1 the text x. An index past
// the end is not taken as null but goes to ArgString.
std::optional<std::optional<std::string>> TextOrNull(const OpJson& args, size_t i, std::string* err) {
    if (i < args.size() && args[i].is_null()) return std::optional<std::string>();
    auto text = engine::ArgString(args, i, err);
    if (!text) return std::nullopt;
    return std::optional<std::string>(*text);
}

}  // namespace

namespace {

// Registration and removal both walk the table of these, so a test added there is covered by both.
// run is a plain function pointer, so a table lambda cannot capture anything.
struct DeveloperTest {
    const char* name;
    void (*run)();
};

const DeveloperTest kDeveloperTests[] = {
    {"EmailAuthTest.RegisterThenLogin",
     [] {
         const engine::DeveloperAccount account = engine::DeveloperAccount::Load(engine::Application::dataPath());
         EmailAuthTest::RegisterThenLogin(account.email, account.password);
     }},
    {"DocumentStoreTest.AddSample", [] { DocumentStoreTest::AddSample(); }},
    {"TestFunction.CallSayHello", [] { TestFunction::CallSayHello(); }},
};

}  // namespace

// Removes only the names in the table. The OnlineManager operations are not touched here; they
// test their Ref and report an error once the manager is gone.
void OnlineManager::UnregisterDeveloperTests() {
    for (const auto& test : kDeveloperTests) Operations::Unregister(test.name);
}

void OnlineManager::RegisterOperations() {
    registered_ = true;
    engine::Ref<OnlineManager> self(this);
    // Wraps a body in the checks shared by the OnlineManager operations: the argument count first,
    // then that the manager still exists. A body can therefore use its manager reference directly,
    // and reads indexes below count. The Ref is copied into each stored function, which outlives
    // this call.
    auto add = [self](const std::string& method, size_t count,
                      std::function<bool(OnlineManager&, const OpJson&, std::string*)> body) {
        const std::string name = "OnlineManager." + method;
        Operations::Register(name, [self, name, count, body](const OpJson& args, std::string* err) {
            if (!engine::ArgCount(args, count, err)) return false;
            if (!self) {
                if (err) *err = name + ": no online manager";
                return false;
            }
            return body(*self, args, err);
        });
    };
    // The password is read only when the email was read, so err keeps the first failure and the
    // one test of password covers both. The longer argument lists below are chained the same way.
    add("Login", 2, [](OnlineManager& m, const OpJson& a, std::string* err) {
        auto email = engine::ArgString(a, 0, err);
        auto password = email ? engine::ArgString(a, 1, err) : std::nullopt;
        if (!password) return false;
        m.Login(*email, *password, Logged("OnlineManager.Login"));
        return true;
    });
    add("LoadPlayerDataFromStore", 0, [](OnlineManager& m, const OpJson&, std::string*) {
        m.LoadPlayerDataFromStore();
        return true;
    });
    add("CreatePlayerData", 1, [](OnlineManager& m, const OpJson& a, std::string* err) {
        auto name = engine::ArgString(a, 0, err);
        if (!name) return false;
        m.CreatePlayerData(*name, [](bool ok) {
            engine::Log::Info(std::string("OnlineManager.CreatePlayerData -> (") + (ok ? "true" : "false") + ")");
        });
        return true;
    });
    add("CallPlayFunction", 1, [](OnlineManager& m, const OpJson& a, std::string* err) {
        auto life = engine::ArgInt(a, 0, err);
        // This tests whether an integer was read, not its value: a life input of 0 still reaches
        // the call.
        if (!life) return false;
        m.CallPlayFunction(*life, Logged("OnlineManager.CallPlayFunction"));
        return true;
    });
    add("CallGetMyRank", 0, [](OnlineManager& m, const OpJson&, std::string*) {
        m.CallGetMyRank([](bool ok, int rank) {
            engine::Log::Info(std::string("OnlineManager.CallGetMyRank -> (") + (ok ? "true" : "false") + ", " +
                              std::to_string(rank) + ")");
        });
        return true;
    });
    add("SubmitRunData", 1, [](OnlineManager& m, const OpJson& a, std::string* err) {
        auto record = engine::ArgObject(a, 0, err);
        if (!record) return false;
        m.SubmitRunData(*record, Logged("OnlineManager.SubmitRunData"));
        return true;
    });
    add("SubmitCreditChange", 1, [](OnlineManager& m, const OpJson& a, std::string* err) {
        auto change = engine::ArgInt(a, 0, err);
        if (!change) return false;
        m.SubmitCreditChange(*change, LoggedNumber("OnlineManager.SubmitCreditChange"));
        return true;
    });
    add("SendUpgradeRequest", 2, [](OnlineManager& m, const OpJson& a, std::string* err) {
        // skill tests the outer level, so a null skill name does not stop the second argument from
        // being read. Passing ["speed", null] asks for a level of speed, [null, "potion"] for one
        // more of potion; the combination is not checked here.
        auto skill = TextOrNull(a, 0, err);
        auto amount = skill ? TextOrNull(a, 1, err) : std::nullopt;
        if (!amount) return false;
        m.SendUpgradeRequest(*skill, *amount, {}, Logged("OnlineManager.SendUpgradeRequest"));
        return true;
    });
    add("BuyCharacterOnServer", 1, [](OnlineManager& m, const OpJson& a, std::string* err) {
        auto id = engine::ArgString(a, 0, err);
        if (!id) return false;
        m.BuyCharacterOnServer(*id, LoggedNumber("OnlineManager.BuyCharacterOnServer"));
        return true;
    });
    add("SellItemOnServer", 1, [](OnlineManager& m, const OpJson& a, std::string* err) {
        auto id = engine::ArgInt(a, 0, err);
        if (!id) return false;
        m.SellItemOnServer(*id, LoggedNumber("OnlineManager.SellItemOnServer"));
        return true;
    });
    add("BuyItemOnServer", 1, [](OnlineManager& m, const OpJson& a, std::string* err) {
        auto id = engine::ArgInt(a, 0, err);
        if (!id) return false;
        m.BuyItemOnServer(*id, LoggedNumber("OnlineManager.BuyItemOnServer"));
        return true;
    });
    // Three links in the chain: a bad id leaves amount and to empty as well, so testing to is
    // enough. The amount's range is not checked here.
    add("SendItemOnServer", 3, [](OnlineManager& m, const OpJson& a, std::string* err) {
        auto id = engine::ArgInt(a, 0, err);
        auto amount = id ? engine::ArgInt(a, 1, err) : std::nullopt;
        auto to = amount ? engine::ArgString(a, 2, err) : std::nullopt;
        if (!to) return false;
        m.SendItemOnServer(*id, *amount, *to, Logged("OnlineManager.SendItemOnServer"));
        return true;
    });
    add("Register", 2, [](OnlineManager& m, const OpJson& a, std::string* err) {
        auto email = engine::ArgString(a, 0, err);
        auto password = email ? engine::ArgString(a, 1, err) : std::nullopt;
        if (!password) return false;
        m.Register(*email, *password, Logged("OnlineManager.Register"));
        return true;
    });
    add("Logout", 0, [](OnlineManager& m, const OpJson&, std::string*) {
        m.Logout();
        return true;
    });
    add("LogoutGoogleMobile", 0, [](OnlineManager& m, const OpJson&, std::string*) {
        m.LogoutGoogleMobile();
        return true;
    });
    add("LogoutGooglePC", 0, [](OnlineManager& m, const OpJson&, std::string*) {
        m.LogoutGooglePC();
        return true;
    });
    // Where there is no plugin, the false answer is logged before this operation returns true, and
    // the error box opens as well.
    add("LoginWithGoogleMobile", 0, [](OnlineManager& m, const OpJson&, std::string*) {
        m.LoginWithGoogleMobile(Logged("OnlineManager.LoginWithGoogleMobile"));
        return true;
    });
    // Returns true even when the listener cannot start; that shows only as a logged false answer.
    // Otherwise the answer follows once a token is handled or the time-out passes.
    add("LoginWithGooglePC_Popup", 0, [](OnlineManager& m, const OpJson&, std::string*) {
        m.LoginWithGooglePC_Popup(Logged("OnlineManager.LoginWithGooglePC_Popup"));
        return true;
    });
    add("LoginWithGooglePC", 1, [](OnlineManager& m, const OpJson& a, std::string* err) {
        auto token = engine::ArgString(a, 0, err);
        if (!token) return false;
        m.LoginWithGooglePC(*token, Logged("OnlineManager.LoginWithGooglePC"));
        return true;
    });
    add("LoadLeaderboard", 0, [](OnlineManager& m, const OpJson&, std::string*) {
        m.LoadLeaderboard(
            [](std::optional<std::vector<LeaderboardEntry>> rows) {
                // The profile is looked up when the rows arrive, not when they are asked for. An
                // answer of none is stored too, so a read that failed through its retries clears
                // the rows held before.
                if (PlayerData* profile = PlayerData::Instance()) profile->leaderboardEntries = std::move(rows);
            },
            0, kLeaderboardRetries);
        return true;
    });
    // Developer tool: the rows of a leaderboard document given here are put
    // in memory as a completed read puts them, without asking the database.
    add("UseLeaderboardDocument", 1, [](OnlineManager&, const OpJson& a, std::string* err) {
        auto document = engine::ArgObject(a, 0, err);
        if (!document) return false;
        std::optional<std::vector<LeaderboardEntry>> rows = OnlineManager::ReadLeaderboardRows(*document);
        PlayerData* profile = PlayerData::Instance();
        // Tests for no list, not for an empty one. A refused document leaves the rows in memory as
        // they were, unlike a failed LoadLeaderboard, which replaces them with none.
        if (!rows || !profile) {
            if (err) *err = "OnlineManager.UseLeaderboardDocument: no rows could be read or no profile";
            return false;
        }
        profile->leaderboardEntries = std::move(rows);
        return true;
    });
    add("LoadHighestScore", 0, [](OnlineManager& m, const OpJson&, std::string*) {
        m.LoadHighestScore();
        return true;
    });
    add("ShowInputDialog", 0, [](OnlineManager& m, const OpJson&, std::string*) {
        m.ShowInputDialog();
        return true;
    });
    // The developer test components' work, without their scene.
    for (const auto& test : kDeveloperTests)
        Operations::Register(test.name, [run = test.run](const OpJson& args, std::string* err) {
            if (!engine::ArgCount(args, 0, err)) return false;
            run();
            return true;
        });
    // Evaluated at each query through the Ref: a destroyed manager gives an empty object, while a
    // signed-out one gives null for both user keys.
    Operations::RegisterSection("online", [self]() -> OpJson {
        if (!self) return OpJson::object();
        const OpJson uid = self->user ? OpJson(self->user->userId) : OpJson(nullptr);
        return {{"IsLoggedIn", self->IsLoggedIn()},
                {"user", uid},
                {"signedIn", self->IsLoggedIn()},
                {"userId", uid},
                {"signInPath", self->signInPath.empty() ? OpJson(nullptr) : OpJson(self->signInPath)},
                {"waitingForToken", self->waitingForToken()}};
    });
    // The leaderboard rows in memory, in the order read and sorted (none: no
    // answer could be read).
    Operations::RegisterSection("leaderboard", []() -> OpJson {
        PlayerData* profile = PlayerData::Instance();
        // Null stands for no profile or no list in memory; an empty array means that a list was
        // read and held no readable rows.
        if (!profile || !profile->leaderboardEntries) return nullptr;
        OpJson rows = OpJson::array();
        for (const LeaderboardEntry& e : *profile->leaderboardEntries)
            rows.push_back({{"rank", e.rank},
                            {"Username", e.Username},
                            {"level", e.level},
                            {"HighestDistance", e.HighestDistance},
                            {"character", e.character},
                            {"clothItemIds", e.clothItemIds}});
        return rows;
    });
}

}  // namespace game
