#pragma once
// The embedded local services: the account service, the document database,
// the callable functions and the dependency check of engine/services,
// answered from one SQLite file in the data directory ("services.db").
// Work is done at once on the calling (main) thread; every answer is posted
// through ServiceQueue and reaches the caller in a later frame. The phone
// build's Google sign-in plugin is a local stand-in whose ID tokens only this
// account service accepts (signed with a key from the settings file); its
// adverts and window flags are local stand-ins too (LocalAdverts.h).
#include <filesystem>
#include <memory>

#include "engine/services/HostedServices.h"
#include "server/Database.h"
#include "server/GameFunctions.h"
#include "server/LocalStore.h"
#include "server/PasswordHash.h"
#include "server/ServerTables.h"

namespace server {

struct LocalServicesOptions {
    std::filesystem::path dataDir;          // ":memory:" keeps nothing on disk (tests, benchmarks)
    int passwordIterations = PasswordHash::kDefaultIterations;
    bool createDeveloperAccount = true;     // the developer test account, on first use
    const ServerTables* tables = nullptr;   // none: the game's tables
    FunctionOptions functions;
};

class LocalServices : public engine::AccountService,
                      public engine::DocumentStore,
                      public engine::FunctionService,
                      public engine::DependencyCheck,
                      public std::enable_shared_from_this<LocalServices> {
public:
    static constexpr const char* kFileName = "services.db";

    static std::shared_ptr<LocalServices> Open(const LocalServicesOptions& options);
    ~LocalServices() override;

    // The engine's service set backed by this instance; `phone` adds the
    // phone build's stand-ins: Google sign-in plugin, adverts, window flags.
    engine::ServiceSet Services(bool phone);

    // engine::AccountService
    std::optional<engine::AccountUser> CurrentUser() const override;
    void CreateUserWithEmailAndPassword(const std::string& email, const std::string& password,
                                        engine::ServiceCallback<engine::AccountUser> done) override;
    void SignInWithEmailAndPassword(const std::string& email, const std::string& password,
                                    engine::ServiceCallback<engine::AccountUser> done) override;
    void SignInWithCredential(const engine::AccountCredential& credential,
                              engine::ServiceCallback<engine::AccountUser> done) override;
    void SignOut() override;

    // engine::DocumentStore
    void GetDocument(const std::string& collection, const std::string& id,
                     engine::ServiceCallback<engine::DocumentSnapshot> done) override;
    void AddDocument(const std::string& collection, const engine::Json& fields,
                     engine::ServiceCallback<std::string> done) override;
    void SetDocument(const std::string& collection, const std::string& id, const engine::Json& fields, bool merge,
                     engine::ServiceCallback<engine::NoValue> done) override;

    // engine::FunctionService
    void Call(const std::string& region, const std::string& name, const std::optional<engine::Json>& payload,
              engine::ServiceCallback<engine::Json> done) override;

    // engine::DependencyCheck
    void CheckAndFixDependencies(engine::ServiceCallback<engine::DependencyStatus> done) override;

    // The same work answered at once, for a caller that delivers the answer
    // itself (the shared services process). `deviceSignIn` false leaves the
    // device's signed-in account alone; `uid` is the account a call runs for.
    engine::ServiceResult<engine::AccountUser> SignUpNow(const std::string& email, const std::string& password,
                                                         bool deviceSignIn);
    engine::ServiceResult<engine::AccountUser> SignInNow(const std::string& email, const std::string& password,
                                                         bool deviceSignIn);
    // The shared process's sign-up and sign-in in steps, so that the key
    // derivation holds neither the writer nor a connection: the refusals
    // (LocalStore::RefuseSignUp/RefuseSignIn) and PasswordHash::Make or
    // LocalStore::CheckLogin run on the request's thread, and these do the
    // store work; `reader` as for ReadDocument.
    engine::ServiceResult<engine::AccountUser> SignUpWithHash(const std::string& email,
                                                              const std::string& passwordHash);
    engine::ServiceResult<std::optional<LocalStore::Login>> FindLogin(const std::string& email,
                                                                      Database* reader = nullptr);
    // An account operation's outcome as the account service answers it.
    static engine::ServiceResult<engine::AccountUser> AccountAnswer(const AccountOutcome& outcome);
    // `reader`: another connection to the store's file to read on (Database::OpenReader).
    engine::ServiceResult<engine::DocumentSnapshot> ReadDocument(const std::string& collection, const std::string& id,
                                                                 Database* reader = nullptr);
    engine::ServiceResult<std::string> InsertDocument(const std::string& collection, const engine::Json& fields);
    engine::ServiceResult<engine::NoValue> WriteDocument(const std::string& collection, const std::string& id,
                                                         const engine::Json& fields, bool merge);
    // `on`: the functions of a reader connection, for a function that only reads.
    engine::ServiceResult<engine::Json> CallFor(const std::string& region, const std::string& name,
                                                const std::optional<std::string>& uid,
                                                const std::optional<engine::Json>& payload,
                                                GameFunctions* on = nullptr);

    // A Google ID token for an identity, as the local plugin hands it out.
    std::string IssueGoogleToken(const std::string& email, const std::string& displayName);

    // Tools and tests: the store directly, no queue.
    LocalStore& store() { return *store_; }
    GameFunctions& functions() { return *functions_; }
    const Database::OpenReport& openReport() const { return openReport_; }
    // The dump's "server" section: account count, the signed-in user's document.
    engine::Json Dump();

private:
    LocalServices() = default;
    std::optional<engine::AccountUser> VerifyGoogleToken(const std::string& token, std::string& subject) const;

    std::unique_ptr<Database> db_;
    std::unique_ptr<LocalStore> store_;
    std::unique_ptr<GameFunctions> functions_;
    Database::OpenReport openReport_;
    std::string tokenKey_;
    std::filesystem::path dataDir_;
};

}  // namespace server
