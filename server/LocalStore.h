#pragma once
// The stored state of the local services on one Database: accounts (salted
// password hashes), the account signed in on this device, and documents as
// JSON text by collection and id. Every operation here is synchronous and
// runs inside the caller's transaction when there is one.
#include <optional>
#include <string>

#include "engine/services/AccountService.h"
#include "engine/services/ServiceResult.h"
#include "server/Database.h"

namespace server {

// An account operation's outcome: the user, or the account error a hosted
// account service would give.
struct AccountOutcome {
    std::optional<engine::AccountUser> user;
    engine::AuthError error = engine::AuthError::None;
    std::string message;
};

class LocalStore {
public:
    explicit LocalStore(Database& db, int passwordIterations);

    // Sign-up: e-mail trimmed and compared without letter case; a password
    // below 6 characters is weak. Success signs the account in on the device
    // unless `signIn` is false.
    AccountOutcome CreateAccount(const std::string& email, const std::string& password, bool signIn = true);
    // `signIn` false checks the password without touching the device sign-in
    // (the shared process keeps sessions of its own).
    AccountOutcome SignIn(const std::string& email, const std::string& password, bool signIn = true);

    // The same two in steps, so that the key derivation can run away from
    // the store (the shared process derives keys outside its writer):
    // the refusals that need no store, in the order the calls give them;
    static std::optional<AccountOutcome> RefuseSignUp(const std::string& email, const std::string& password);
    static std::optional<AccountOutcome> RefuseSignIn(const std::string& email, const std::string& password);
    // a sign-up whose stored password form was made beforehand
    // (PasswordHash::Make); e-mail checks as CreateAccount;
    AccountOutcome CreateAccountWithHash(const std::string& email, const std::string& passwordHash, bool signIn);
    // the account of an e-mail and its stored password form ("" for none),
    // read on any connection to the store's file;
    struct Login {
        engine::AccountUser user;
        std::string passwordHash;
    };
    static std::optional<Login> FindLogin(Database& db, const std::string& email);
    // the password checked against what FindLogin read (none: no account).
    static AccountOutcome CheckLogin(const std::optional<Login>& login, const std::string& password);
    int passwordIterations() const { return iterations_; }
    // An account of an outside identity (provider + subject), made on first sign-in.
    AccountOutcome SignInExternal(const std::string& provider, const std::string& subject,
                                  const std::string& email, const std::string& displayName);
    void SignOut();
    std::optional<engine::AccountUser> CurrentUser() const;
    long long AccountCount();
    std::optional<engine::AccountUser> FindByEmail(const std::string& email);

    std::optional<engine::Json> GetDocument(const std::string& collection, const std::string& id);
    // The same read on any connection to the store's file (a reader).
    static std::optional<engine::Json> ReadDocument(Database& db, const std::string& collection, const std::string& id);
    static bool AccountExists(Database& db, const std::string& uid);
    void PutDocument(const std::string& collection, const std::string& id, const engine::Json& data);
    // `text`: a JSON object as PutDocument would store it.
    void PutDocumentText(const std::string& collection, const std::string& id, const std::string& text);
    std::string AddDocument(const std::string& collection, const engine::Json& data);

    Database& db() { return db_; }

    static bool IsValidEmail(const std::string& email);

private:
    void SetDeviceUser(const std::optional<engine::AccountUser>& user);
    engine::AccountUser ReadUser(Statement& s) const;

    Database& db_;
    int iterations_;
    std::optional<engine::AccountUser> current_;  // mirrors the device sign-in row
};

}  // namespace server
