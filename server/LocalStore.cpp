/*
 * Keeps accounts, the device sign-in and JSON documents in database tables, and turns account
 * requests into a user or an error. Sign-up and password sign-in first run the checks that need no
 * database, then look the address up, then derive or verify the password key, and last record the
 * device user if asked. Addresses are trimmed and lowercased before they are stored or looked up,
 * so spellings that differ only in case or outer spaces meet in one row. After construction,
 * SetDeviceUser alone changes the device row, and the copy in memory with it.
 */
#include "server/LocalStore.h"

#include <algorithm>
#include <cctype>

#include "server/PasswordHash.h"

namespace server {

using engine::AccountUser;
using engine::AuthError;
using engine::Json;

namespace {

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The empty user is what marks a failure: SignIn tests it before it touches the device sign-in.
AccountOutcome Fail(AuthError code, std::string message) { return {std::nullopt, code, std::move(message)}; }

}  // namespace

LocalStore::LocalStore(Database& db, int passwordIterations) : db_(db), iterations_(passwordIterations) {
    // Safe to repeat on a database that already has the tables. The partial index keeps one
    // account per provider and subject while leaving out password accounts, whose subject is NULL;
    // the CHECK on slot allows one device row at most.
    db_.Exec(
        "CREATE TABLE IF NOT EXISTS accounts ("
        " uid TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, password_hash TEXT,"
        " display_name TEXT NOT NULL DEFAULT '', provider TEXT NOT NULL, subject TEXT,"
        " created INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
        "CREATE UNIQUE INDEX IF NOT EXISTS accounts_external ON accounts(provider, subject) WHERE subject IS NOT NULL;"
        "CREATE TABLE IF NOT EXISTS device_signin (slot INTEGER PRIMARY KEY CHECK (slot = 1), uid TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS documents ("
        " collection TEXT NOT NULL, id TEXT NOT NULL, data TEXT NOT NULL, PRIMARY KEY (collection, id));");
    // The join means that a device row whose account is gone reads as nobody signed in.
    auto& s = db_.Prepare(
        "SELECT a.uid, a.email, a.display_name FROM device_signin d JOIN accounts a ON a.uid = d.uid WHERE d.slot = 1");
    if (s.Step()) current_ = ReadUser(s);
    s.Reset();
}

bool LocalStore::IsValidEmail(const std::string& email) {
    if (email.empty() || email.size() > 254) return false;
    auto at = email.find('@');
    // Exactly one '@' is allowed, and not in first place.
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) return false;
    const std::string domain = email.substr(at + 1);
    auto dot = domain.find('.');
    // For "a@b" no dot is found and for "a@.b" it is at 0, so both are refused. The npos test must
    // come first: with "a@" the domain is empty, and back() on an empty string is undefined.
    if (dot == std::string::npos || dot == 0 || domain.back() == '.') return false;
    // Refuses spaces, control characters and DEL anywhere. Bytes from 0x80 up pass, which is why
    // the loop reads unsigned values.
    for (unsigned char c : email)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

// Every query whose row comes here must select uid, email and display_name in that order, as
// columns are read by position.
AccountUser LocalStore::ReadUser(Statement& s) const { return {s.Text(0), s.Text(1), s.Text(2)}; }

void LocalStore::SetDeviceUser(const std::optional<AccountUser>& user) {
    // Slot 1 is inserted or overwritten, so a new sign-in replaces the former one without a
    // separate delete.
    if (user)
        db_.Prepare("INSERT INTO device_signin(slot, uid) VALUES (1, ?) ON CONFLICT(slot) DO UPDATE SET uid = excluded.uid")
            .Bind(1, user->userId)
            .Run();
    else
        db_.Prepare("DELETE FROM device_signin").Run();
    // The copy in memory changes last, so a write that throws leaves it as it was.
    current_ = user;
}

std::optional<AccountOutcome> LocalStore::RefuseSignUp(const std::string& rawEmail, const std::string& password) {
    // The sign-in checks go first, so an empty password is reported as missing and not as weak.
    if (auto no = RefuseSignIn(rawEmail, password)) return no;
    if (password.size() < 6) return Fail(AuthError::WeakPassword, "The password must be 6 characters long or more.");
    return std::nullopt;
}

std::optional<AccountOutcome> LocalStore::RefuseSignIn(const std::string& rawEmail, const std::string& password) {
    const std::string email = Lower(Trim(rawEmail));
    if (email.empty()) return Fail(AuthError::MissingEmail, "An email address must be provided.");
    if (!IsValidEmail(email)) return Fail(AuthError::InvalidEmail, "The email address is badly formatted.");
    if (password.empty()) return Fail(AuthError::MissingPassword, "A password must be provided.");
    return std::nullopt;
}

AccountOutcome LocalStore::CreateAccount(const std::string& rawEmail, const std::string& password, bool signIn) {
    if (auto no = RefuseSignUp(rawEmail, password)) return *no;
    // An address in use is refused before a key is derived for nothing.
    if (FindByEmail(rawEmail))
        return Fail(AuthError::EmailAlreadyInUse, "The email address is already in use by another account.");
    // The address is checked again in there, because that method is also called on its own with a
    // hash made earlier.
    return CreateAccountWithHash(rawEmail, PasswordHash::Make(password, iterations_), signIn);
}

AccountOutcome LocalStore::CreateAccountWithHash(const std::string& rawEmail, const std::string& passwordHash,
                                                 bool signIn) {
    const std::string email = Lower(Trim(rawEmail));
    if (!IsValidEmail(email)) return Fail(AuthError::InvalidEmail, "The email address is badly formatted.");
    if (FindByEmail(email))
        return Fail(AuthError::EmailAlreadyInUse, "The email address is already in use by another account.");
    // 14 random bytes give a uid of 28 hex characters.
    AccountUser user{PasswordHash::RandomHex(14), email, ""};
    // The subject is left out and stays NULL, which keeps the row outside the accounts_external
    // index; display_name takes its empty default, matching the user returned.
    db_.Prepare("INSERT INTO accounts(uid, email, password_hash, provider) VALUES (?, ?, ?, 'password')")
        .Bind(1, user.userId)
        .Bind(2, email)
        .Bind(3, passwordHash)
        .Run();
    if (signIn) SetDeviceUser(user);
    return {user, AuthError::None, {}};
}

std::optional<LocalStore::Login> LocalStore::FindLogin(Database& db, const std::string& rawEmail) {
    auto& s = db.Prepare("SELECT uid, email, display_name, password_hash FROM accounts WHERE email = ?")
                  .Bind(1, Lower(Trim(rawEmail)));
    std::optional<Login> login;
    // An account made by an outside provider has a NULL password_hash, which becomes an empty
    // string here and is refused by CheckLogin whatever the password.
    if (s.Step()) login = Login{{s.Text(0), s.Text(1), s.Text(2)}, s.IsNull(3) ? std::string() : s.Text(3)};
    s.Reset();
    return login;
}

AccountOutcome LocalStore::CheckLogin(const std::optional<Login>& login, const std::string& password) {
    if (!login) return Fail(AuthError::UserNotFound, "There is no user record corresponding to this identifier.");
    if (login->passwordHash.empty() || !PasswordHash::Verify(password, login->passwordHash))
        return Fail(AuthError::WrongPassword, "The password is invalid or the user does not have a password.");
    return {login->user, AuthError::None, {}};
}

AccountOutcome LocalStore::SignIn(const std::string& rawEmail, const std::string& password, bool signIn) {
    if (auto no = RefuseSignIn(rawEmail, password)) return *no;
    AccountOutcome outcome = CheckLogin(FindLogin(db_, rawEmail), password);
    // A failed attempt leaves whoever was signed in on the device in place.
    if (outcome.user && signIn) SetDeviceUser(outcome.user);
    return outcome;
}

AccountOutcome LocalStore::SignInExternal(const std::string& provider, const std::string& subject,
                                          const std::string& rawEmail, const std::string& displayName) {
    // The identity is matched by provider and subject, never by address. A returning user
    // therefore keeps the stored address and display name, and the ones passed in count only when
    // the account is made.
    auto& s = db_.Prepare("SELECT uid, email, display_name FROM accounts WHERE provider = ? AND subject = ?")
                  .Bind(1, provider)
                  .Bind(2, subject);
    std::optional<AccountUser> user;
    if (s.Step()) user = ReadUser(s);
    s.Reset();
    if (!user) {
        const std::string email = Lower(Trim(rawEmail));
        // An address that another account holds is refused, not linked, so an outside identity
        // cannot take over a password account by sharing its address.
        if (FindByEmail(email))
            return Fail(AuthError::EmailAlreadyInUse,
                        "An account already exists with the same email address but different sign-in credentials.");
        user = AccountUser{PasswordHash::RandomHex(14), email, displayName};
        db_.Prepare("INSERT INTO accounts(uid, email, display_name, provider, subject) VALUES (?, ?, ?, ?, ?)")
            .Bind(1, user->userId)
            .Bind(2, email)
            .Bind(3, displayName)
            .Bind(4, provider)
            .Bind(5, subject)
            .Run();
    }
    SetDeviceUser(user);
    return {user, AuthError::None, {}};
}

void LocalStore::SignOut() { SetDeviceUser(std::nullopt); }

std::optional<AccountUser> LocalStore::CurrentUser() const { return current_; }

long long LocalStore::AccountCount() {
    auto& s = db_.Prepare("SELECT COUNT(*) FROM accounts");
    // COUNT(*) yields one row even for an empty table, so the result of Step needs no test.
    s.Step();
    long long n = s.Int(0);
    s.Reset();
    return n;
}

std::optional<AccountUser> LocalStore::FindByEmail(const std::string& email) {
    // Normalizing an address that is already normalized changes nothing, so callers may pass
    // either form.
    auto& s = db_.Prepare("SELECT uid, email, display_name FROM accounts WHERE email = ?").Bind(1, Lower(Trim(email)));
    std::optional<AccountUser> user;
    if (s.Step()) user = ReadUser(s);
    s.Reset();
    return user;
}

std::optional<Json> LocalStore::GetDocument(const std::string& collection, const std::string& id) {
    return ReadDocument(db_, collection, id);
}

bool LocalStore::AccountExists(Database& db, const std::string& uid) {
    auto& s = db.Prepare("SELECT 1 FROM accounts WHERE uid = ?").Bind(1, uid);
    const bool found = s.Step();
    s.Reset();
    return found;
}

// No value means there is no such row, while an empty object can also stand for a damaged one.
std::optional<Json> LocalStore::ReadDocument(Database& db, const std::string& collection, const std::string& id) {
    auto& s = db.Prepare("SELECT data FROM documents WHERE collection = ? AND id = ?").Bind(1, collection).Bind(2, id);
    std::optional<Json> out;
    if (s.Step()) {
        // The false argument turns exceptions off: bad text gives a discarded value, for which
        // is_object() is false.
        auto j = Json::parse(s.Text(0), nullptr, false);
        // Only this store writes documents; a row that does not parse is a
        // damaged row and reads as an empty document, never a crash.
        out = j.is_object() ? std::move(j) : Json::object();
    }
    s.Reset();
    return out;
}

void LocalStore::PutDocument(const std::string& collection, const std::string& id, const Json& data) {
    PutDocumentText(collection, id, data.dump());
}

// An existing document is replaced whole; no fields are merged. The text is stored unchecked, so
// the caller answers for its being a JSON object.
void LocalStore::PutDocumentText(const std::string& collection, const std::string& id, const std::string& text) {
    db_.Prepare(
           "INSERT INTO documents(collection, id, data) VALUES (?, ?, ?)"
           " ON CONFLICT(collection, id) DO UPDATE SET data = excluded.data")
        .Bind(1, collection)
        .Bind(2, id)
        .Bind(3, text)
        .Run();
}

std::string LocalStore::AddDocument(const std::string& collection, const Json& data) {
    // 10 random bytes make an id of 20 hex characters.
    std::string id = PasswordHash::RandomHex(10);
    PutDocument(collection, id, data);
    return id;
}

}  // namespace server

