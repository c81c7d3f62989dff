#pragma once
// The game's server functions, the authority over money, items and progress.
// Each call runs in one transaction of the store: a refusal, an error or an
// interruption commits nothing. Payloads are validated before anything is
// read from the store; refusals come back in the reply shapes the client
// reads (a "success": false reply where the client reads "success", else a
// function error with its message).
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "server/FunctionReply.h"
#include "server/LocalStore.h"
#include "server/RunCheck.h"
#include "server/ServerTables.h"

namespace server {

struct FunctionOptions {
    std::string gameVersion = "1.0.0";   // answered by "getMyRank"
    int buyPriceFactor = 2;              // buy price = factor x sell price
    std::map<int, int> buyPrices;        // per-item buy prices that replace the factor
    int leaderboardRows = 100;
    RunLimits runLimits;
    std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
};

class GameFunctions {
public:
    static constexpr const char* kGameRegion = "asia-southeast1";
    static constexpr int kWelcomeCoins = 100000;
    static constexpr int kMaxNameLength = 20;   // code points
    static constexpr int kMaxCopies = 999;      // copies of one item in one bag list

    GameFunctions(LocalStore& store, const ServerTables& tables, FunctionOptions options);

    // `uid` is the caller's signed-in account, none when signed out.
    FunctionReply Call(const std::string& region, const std::string& name, const std::optional<std::string>& uid,
                       const std::optional<engine::Json>& payload);

    int BuyPrice(int itemId) const;  // 0 for an unknown item
    // A function that never changes the store ("getMyRank", "play",
    // "sayHello"): it runs in a read transaction and may run on a reader
    // connection (Database::OpenReader) while another call writes.
    bool ReadsOnly(const std::string& name) const;
    const ServerTables& tables() const { return tables_; }
    const FunctionOptions& options() const { return options_; }

    // Rows that changed the leaderboard document mark it stale; it is built
    // again from the rows once, just before the outermost transaction
    // commits. Call() does that itself when it runs alone; whoever opens a
    // transaction around several calls (the shared process's writer) calls
    // this before its COMMIT. A call that rolls back on its own clears the
    // mark; in a group, a mark left by a call that rolled back to its
    // savepoint only costs one rebuild that changes nothing.
    void WriteLeaderboardIfStale();

private:
    using Handler = FunctionReply (GameFunctions::*)(const std::string& uid, const engine::Json& payload);

    FunctionReply CreatePlayerData(const std::string& uid, const engine::Json& p);
    FunctionReply GetMyRank(const std::string& uid, const engine::Json& p);
    FunctionReply VerifyRun(const std::string& uid, const engine::Json& p);
    FunctionReply CreditHandle(const std::string& uid, const engine::Json& p);
    FunctionReply UpgradeSkill(const std::string& uid, const engine::Json& p);
    FunctionReply BuyCharacter(const std::string& uid, const engine::Json& p);
    FunctionReply BuyItem(const std::string& uid, const engine::Json& p);
    FunctionReply SellItem(const std::string& uid, const engine::Json& p);
    FunctionReply SendItem(const std::string& uid, const engine::Json& p);
    FunctionReply Play(const std::string& uid, const engine::Json& p);
    FunctionReply SayHello(const std::string& uid, const engine::Json& p);

    std::optional<engine::Json> LoadPlayer(const std::string& uid);
    void SavePlayer(const std::string& uid, const engine::Json& doc);
    // The player's leaderboard row; the document is marked stale when the row
    // was or is now among those it shows.
    void UpdateLeaderboard(const std::string& uid, const engine::Json& doc, const engine::Json* character,
                           const engine::Json* clothItemIds);
    std::optional<std::string> FindPlayerByName(const std::string& name);

    LocalStore& store_;
    const ServerTables& tables_;
    FunctionOptions options_;
    bool boardStale_ = false;
    struct Entry {
        Handler handler;
        bool gameRegion;  // else the default region
        bool needsAccount;
        bool readsOnly = false;
    };
    std::map<std::string, Entry> functions_;
};

}  // namespace server
