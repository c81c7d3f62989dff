/*
 * Answers accounts, documents, game functions and the dependency check out of one database,
 * working on the calling thread. The callback methods first compute a complete ServiceResult,
 * mostly through the public methods that return one directly, and then hand it to Answer, which
 * posts it. Account operations and document writes run in a Database::Transaction, and an
 * exception there is logged and turned into a fault. Open must build the object before anything
 * else, and Services then hands out that one object under several interfaces.
 */
#include "server/LocalServices.h"

#include <openssl/crypto.h>
#include <openssl/hmac.h>

#include <chrono>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/services/ServiceQueue.h"
#include "engine/services/ServiceSettings.h"
#include "server/LocalAdverts.h"
#include "server/LocalGoogleSignIn.h"

namespace server {

using engine::AccountUser;
using engine::Json;
using engine::ServiceError;
using engine::ServiceResult;

namespace {

template <class T>
void Answer(const engine::ServiceCallback<T>& done, ServiceResult<T> result) {
    // Callers compute the result as an argument, so the work is already done by now: a SetDocument
    // without a callback still writes, and only its answer is dropped.
    if (!done) return;
    engine::ServiceQueue::Post([done, r = std::move(result)] { done(r); });
}

// A refusal becomes a group with a general message and one inner account error; the specific code
// and text are in the inner error.
ServiceResult<AccountUser> FromOutcome(const AccountOutcome& o) {
    if (o.user) return ServiceResult<AccountUser>::Ok(*o.user);
    return ServiceResult<AccountUser>::Faulted(
        ServiceError::Group("One or more errors occurred.", {ServiceError::Account(o.error, o.message)}));
}

template <class T>
ServiceResult<T> StoreFault(const std::string& what) {
    // The same text serves as the group's message and its inner error. The catch blocks pass a
    // general sentence here and keep the exception's own text for the log.
    return ServiceResult<T>::Faulted(ServiceError::Group(what, {ServiceError::Other(what)}));
}

// Returns the HMAC-SHA256 of body in hex: 32 bytes, so 64 digits. Issuing and verifying a token
// both go through here, which keeps the two forms comparable.
std::string Sign(const std::string& key, const std::string& body) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(body.data()),
         body.size(), mac, &len);
    return PasswordHash::Hex(mac, len);
}

// Runs one account operation in a transaction and answers with its outcome;
// a store failure rolls back and answers with a fault.
template <class Operation>
ServiceResult<AccountUser> AccountCall(Database& db, Operation operation) {
    try {
        Database::Transaction tx(db);
        AccountOutcome outcome = operation();
        // A refusal such as a wrong password is an ordinary outcome, not an exception, so it is
        // committed too. Only a throw from the operation skips this line.
        tx.Commit();
        return FromOutcome(outcome);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Account store: ") + e.what());
        return StoreFault<AccountUser>("The account service failed.");
    }
}

// The collections only the server functions write.
bool ServerOwned(const std::string& collection) {
    return collection == "players" || collection == "New_Leaderboard";
}

// The buy prices of items, when the settings file sets them:
// "buyPriceFactor" (a whole number from 1) and "buyPrices" {"ITEM ID": price}.
void ReadPriceSettings(const std::filesystem::path& dataDir, FunctionOptions& functions) {
    if (auto factor = engine::ServiceSettings::GetValue(dataDir, "buyPriceFactor")) {
        // The type is tested first because get would throw on a string or an object. The range is
        // tested as long long before the value is narrowed to int: 3 is taken, while 0, 2.5 and
        // "3" give the warning and leave the factor unchanged.
        if (factor->is_number_integer() && factor->get<long long>() >= 1 && factor->get<long long>() <= 1000000)
            functions.buyPriceFactor = factor->get<int>();
        else
            engine::Log::Warning("The setting buyPriceFactor must be a whole number from 1; the default applies");
    }
    if (auto prices = engine::ServiceSettings::GetValue(dataDir, "buyPrices")) {
        if (!prices->is_object()) {
            engine::Log::Warning("The setting buyPrices must map item ids to prices; it is ignored");
            return;
        }
        for (auto it = prices->begin(); it != prices->end(); ++it) {
            char* end = nullptr;
            const long id = std::strtol(it.key().c_str(), &end, 10);
            // JSON keys are strings, so the item id is parsed here. An end still at the start
            // means no digits were found, and a character left at end means trailing text: "12"
            // passes, "" and "12x" do not. The price limit of 2000000000 keeps the value within a
            // 32-bit int.
            if (end == it.key().c_str() || *end || !it->is_number_integer() || it->get<long long>() < 1 ||
                it->get<long long>() > 2000000000) {
                engine::Log::Warning("The setting buyPrices has a bad entry \"" + it.key() + "\"; it is ignored");
                // One bad entry costs only itself; the remaining prices are still read.
                continue;
            }
            // Replaces a price the caller's options may already hold for the same item.
            functions.buyPrices[static_cast<int>(id)] = it->get<int>();
        }
    }
}

}  // namespace

std::shared_ptr<LocalServices> LocalServices::Open(const LocalServicesOptions& options) {
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<LocalServices> s(new LocalServices());
    s->dataDir_ = options.dataDir;
    const bool memory = options.dataDir == ":memory:";
    std::filesystem::path file = memory ? std::filesystem::path(":memory:") : options.dataDir / kFileName;
    if (!memory) {
        std::error_code ec;
        // With an error code the call does not throw when the directory cannot be made; Open
        // carries on to the database.
        std::filesystem::create_directories(options.dataDir, ec);
    }
    // The store is built on the database and the functions on the store, so this order matters.
    // The members are declared in the same order, which destroys them in reverse: functions,
    // store, database.
    s->db_ = Database::Open(file, &s->openReport_);
    s->store_ = std::make_unique<LocalStore>(*s->db_, options.passwordIterations);
    // A copy, because the settings file may change prices and the caller's options are const.
    FunctionOptions functions = options.functions;
    if (!memory) ReadPriceSettings(options.dataDir, functions);
    s->functions_ = std::make_unique<GameFunctions>(*s->store_, options.tables ? *options.tables : ServerTables::Game(),
                                                    functions);
    // The key is kept in the settings file so that a token issued before a restart still verifies
    // after it. An in-memory instance makes a fresh key, so its tokens are refused by other
    // instances.
    s->tokenKey_ = memory ? engine::ServiceSettings::RandomSecret(32)
                          : engine::ServiceSettings::GetOrCreate(options.dataDir, "googleTokenKey",
                                                                 [] { return engine::ServiceSettings::RandomSecret(32); });
    if (options.createDeveloperAccount && !memory) {
        const auto dev = engine::DeveloperAccount::Load(options.dataDir);
        // An existing account with this email is left as it is, so this step does its work once
        // per database. Creating it with signIn false keeps the device's signed-in account
        // unchanged.
        if (!s->store_->FindByEmail(dev.email)) {
            Database::Transaction tx(*s->db_);
            auto made = s->store_->CreateAccount(dev.email, dev.password, /*signIn=*/false);
            tx.Commit();
            // A refusal is logged and does not stop Open; the services come up without the test
            // account.
            if (!made.user) engine::Log::Error("The developer test account cannot be created: " + made.message);
        }
    }
    return s;
}

LocalServices::~LocalServices() = default;

engine::ServiceSet LocalServices::Services(bool phone) {
    // Needs a shared_ptr that already owns the object, which Open provides. The set shares that
    // ownership, so the services live at least as long as the set does.
    auto self = shared_from_this();
    engine::ServiceSet set;
    set.accounts = self;
    set.documents = self;
    set.functions = self;
    set.dependencies = self;
    if (phone) {
        // The plugin takes self as a weak_ptr, so holding on to the plugin alone does not keep the
        // services or their database open.
        set.googleSignIn = std::make_shared<LocalGoogleSignIn>(self, dataDir_);
        auto adverts = std::make_shared<LocalAdverts>();
        set.adverts = adverts;
        // Scripts choose what the advertising stand-in does next.
        engine::Operations::Register(
            "LocalAdverts.SetNextOutcome",
            [weak = std::weak_ptr<LocalAdverts>(adverts)](const engine::Operations::Json& args, std::string* err) {
                if (!engine::ArgCount(args, 1, err)) return false;
                auto name = engine::ArgString(args, 0, err);
                if (!name) return false;
                auto outcome = LocalAdverts::OutcomeNamed(*name);
                // The registered operation holds the adverts weakly, so it does not prolong their
                // life. A script that runs after they are gone gets an error instead.
                auto live = weak.lock();
                if (!outcome || !live) {
                    if (err)
                        *err = live ? "LocalAdverts.SetNextOutcome: unknown outcome " + *name
                                    : std::string("LocalAdverts.SetNextOutcome: no advertising stand-in");
                    return false;
                }
                live->SetNextOutcome(*outcome);
                return true;
            });
        set.phoneWindow = std::make_shared<LocalPhoneWindow>();
    }
    return set;
}

// ---- accounts --------------------------------------------------------------

std::optional<AccountUser> LocalServices::CurrentUser() const { return store_->CurrentUser(); }

void LocalServices::CreateUserWithEmailAndPassword(const std::string& email, const std::string& password,
                                                   engine::ServiceCallback<AccountUser> done) {
    // The true makes this the device's sign-up, unlike calls of SignUpNow that answer for another
    // client.
    Answer(done, SignUpNow(email, password, true));
}

void LocalServices::SignInWithEmailAndPassword(const std::string& email, const std::string& password,
                                               engine::ServiceCallback<AccountUser> done) {
    Answer(done, SignInNow(email, password, true));
}

ServiceResult<AccountUser> LocalServices::SignUpNow(const std::string& email, const std::string& password,
                                                    bool deviceSignIn) {
    return AccountCall(*db_, [&] { return store_->CreateAccount(email, password, deviceSignIn); });
}

ServiceResult<AccountUser> LocalServices::SignInNow(const std::string& email, const std::string& password,
                                                    bool deviceSignIn) {
    return AccountCall(*db_, [&] { return store_->SignIn(email, password, deviceSignIn); });
}

ServiceResult<AccountUser> LocalServices::SignUpWithHash(const std::string& email, const std::string& passwordHash) {
    // The hash was derived beforehand, so the transaction covers the store work alone. The false
    // leaves the device's signed-in account as it is.
    return AccountCall(*db_, [&] { return store_->CreateAccountWithHash(email, passwordHash, false); });
}

ServiceResult<std::optional<LocalStore::Login>> LocalServices::FindLogin(const std::string& email, Database* reader) {
    try {
        // An unknown email is not a fault: the answer is Ok with an empty optional, and a fault
        // means the store itself failed. Without a reader the main connection is used.
        auto login = LocalStore::FindLogin(reader ? *reader : *db_, email);
        return ServiceResult<std::optional<LocalStore::Login>>::Ok(std::move(login));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Account store: ") + e.what());
        return StoreFault<std::optional<LocalStore::Login>>("The account service failed.");
    }
}

ServiceResult<AccountUser> LocalServices::AccountAnswer(const AccountOutcome& outcome) { return FromOutcome(outcome); }

void LocalServices::SignInWithCredential(const engine::AccountCredential& credential,
                                         engine::ServiceCallback<AccountUser> done) {
    std::string subject;
    // Any provider other than "google.com" ends up like a bad token, with InvalidCredential.
    // VerifyGoogleToken fills subject only when it accepts the token, so subject is read only
    // after the check below.
    auto identity = credential.provider == "google.com" ? VerifyGoogleToken(credential.idToken, subject) : std::nullopt;
    if (!identity) {
        // The token itself is never logged.
        Answer(done, FromOutcome({std::nullopt, engine::AuthError::InvalidCredential,
                                  "The supplied auth credential is malformed or has expired."}));
        return;
    }
    Answer(done, AccountCall(*db_, [&] {
               return store_->SignInExternal(credential.provider, subject, identity->email, identity->displayName);
           }));
}

void LocalServices::SignOut() {
    try {
        // There is no callback to carry a fault, so a store failure shows only in the log.
        store_->SignOut();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Account store: ") + e.what());
    }
}

// Token: "<hex of the claims JSON>.<hex of HMAC-SHA256 over that hex>".
std::string LocalServices::IssueGoogleToken(const std::string& email, const std::string& displayName) {
    Json claims = Json::object();
    claims["sub"] = "google-" + email;
    claims["email"] = email;
    claims["name"] = displayName;
    // Seconds since the epoch, one hour ahead. A token issued at second 1000 gets 4600;
    // VerifyGoogleToken accepts it through second 4600 and refuses it from 4601.
    claims["exp"] = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch() + std::chrono::hours(1))
                        .count();
    const std::string text = claims.dump();
    const std::string body = PasswordHash::Hex(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // The signature covers the hex text, not the JSON, so it can be checked before anything is
    // decoded.
    return body + "." + Sign(tokenKey_, body);
}

// Works from the outside in: shape and size, signature, hex, JSON, then expiry. Each failure
// returns nullopt without a reason, and subject is written only once they have all passed.
std::optional<AccountUser> LocalServices::VerifyGoogleToken(const std::string& token, std::string& subject) const {
    auto dot = token.find('.');
    // The size limit comes before the HMAC, so an oversized token costs no hashing.
    if (dot == std::string::npos || token.size() > 8192) return std::nullopt;
    const std::string body = token.substr(0, dot), mac = token.substr(dot + 1);
    const std::string expected = Sign(tokenKey_, body);
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must be equal
    // first. Its running time does not depend on where the bytes differ, which a plain == could
    // reveal.
    if (mac.size() != expected.size() || CRYPTO_memcmp(mac.data(), expected.data(), mac.size()) != 0)
        return std::nullopt;
    // Two digits make one byte; with an odd count the loop would pair the last digit with nothing.
    if (body.size() % 2) return std::nullopt;
    std::string text;
    // Gives the value of one hex digit, or -1. Upper-case letters are refused. For "7b" the loop
    // gets 7 and 11, so 7 * 16 + 11 = 123, the character "{".
    auto nib = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    for (size_t i = 0; i < body.size(); i += 2) {
        int hi = nib(body[i]), lo = nib(body[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        text += static_cast<char>(hi * 16 + lo);
    }
    // With exceptions turned off, text that is not JSON gives a discarded value, which then fails
    // the is_object test.
    auto claims = Json::parse(text, nullptr, false);
    if (!claims.is_object() || !claims.contains("sub") || !claims["sub"].is_string() || !claims.contains("exp") ||
        !claims["exp"].is_number_integer())
        return std::nullopt;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    if (claims["exp"].get<long long>() < now) return std::nullopt;
    subject = claims["sub"].get<std::string>();
    // The user id stays empty because the token knows only the Google identity, which goes out
    // through subject. The caller passes both on to SignInExternal, whose outcome supplies the
    // account.
    return AccountUser{"", claims.value("email", std::string()), claims.value("name", std::string())};
}

// ---- documents -------------------------------------------------------------

void LocalServices::GetDocument(const std::string& collection, const std::string& id,
                                engine::ServiceCallback<engine::DocumentSnapshot> done) {
    Answer(done, ReadDocument(collection, id));
}

void LocalServices::AddDocument(const std::string& collection, const Json& fields,
                                engine::ServiceCallback<std::string> done) {
    Answer(done, InsertDocument(collection, fields));
}

void LocalServices::SetDocument(const std::string& collection, const std::string& id, const Json& fields,
                                bool merge, engine::ServiceCallback<engine::NoValue> done) {
    Answer(done, WriteDocument(collection, id, fields, merge));
}

ServiceResult<engine::DocumentSnapshot> LocalServices::ReadDocument(const std::string& collection,
                                                                    const std::string& id, Database* reader) {
    try {
        engine::DocumentSnapshot snap;
        snap.collection = collection;
        snap.id = id;
        // A missing document is a success with exists false and no data; a fault is kept for a
        // store that could not be read.
        if (auto data = LocalStore::ReadDocument(reader ? *reader : store_->db(), collection, id)) {
            snap.exists = true;
            snap.data = std::move(*data);
        }
        return ServiceResult<engine::DocumentSnapshot>::Ok(std::move(snap));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Document store: ") + e.what());
        return StoreFault<engine::DocumentSnapshot>("The document could not be read.");
    }
}

ServiceResult<std::string> LocalServices::InsertDocument(const std::string& collection, const Json& fields) {
    // Checked before the transaction starts, so a malformed request does not touch the store.
    if (!fields.is_object() || collection.empty())
        return StoreFault<std::string>("A document is a map in a named collection.");
    try {
        Database::Transaction tx(*db_);
        // A generated id never names an account (account ids are longer), so
        // an added document cannot take a player's place.
        std::string id = store_->AddDocument(collection, fields);
        tx.Commit();
        return ServiceResult<std::string>::Ok(std::move(id));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Document store: ") + e.what());
        return StoreFault<std::string>("The document could not be written.");
    }
}

ServiceResult<engine::NoValue> LocalServices::WriteDocument(const std::string& collection, const std::string& id,
                                                           const Json& fields, bool merge) {
    // Refused whatever the fields are, and before they are looked at. GameFunctions is built on
    // the store itself, so its writes do not pass through this test.
    if (ServerOwned(collection))
        return ServiceResult<engine::NoValue>::Faulted(ServiceError::Group(
            "Missing or insufficient permissions.", {ServiceError::Other("Missing or insufficient permissions.")}));
    if (!fields.is_object() || collection.empty() || id.empty())
        return StoreFault<engine::NoValue>("A document is a map in a named collection.");
    try {
        Database::Transaction tx(*db_);
        Json data = fields;
        // Merging works on top-level fields only: {"a": {"x": 1}, "b": 2} merged with {"a": {"y":
        // 3}} gives {"a": {"y": 3}, "b": 2}, so x is lost. The old document is read in the same
        // transaction as the write. If there is none, the new fields become the whole document, as
        // they do without merge.
        if (merge)
            if (auto old = store_->GetDocument(collection, id)) {
                data = *old;
                for (auto it = fields.begin(); it != fields.end(); ++it) data[it.key()] = it.value();
            }
        store_->PutDocument(collection, id, data);
        tx.Commit();
        return ServiceResult<engine::NoValue>::Ok({});
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Document store: ") + e.what());
        return StoreFault<engine::NoValue>("The document could not be written.");
    }
}

// ---- functions and the check ----------------------------------------------

void LocalServices::Call(const std::string& region, const std::string& name, const std::optional<Json>& payload,
                         engine::ServiceCallback<Json> done) {
    auto user = store_->CurrentUser();
    // With nobody signed in the call still goes ahead without a uid, and the function decides how
    // to answer.
    Answer(done, CallFor(region, name, user ? std::optional<std::string>(user->userId) : std::nullopt, payload));
}

ServiceResult<Json> LocalServices::CallFor(const std::string& region, const std::string& name,
                                           const std::optional<std::string>& uid, const std::optional<Json>& payload,
                                           GameFunctions* on) {
    // A null on means this instance's own functions, which work on the main connection.
    FunctionReply reply = (on ? *on : *functions_).Call(region, name, uid, payload);
    if (reply.ok) return ServiceResult<Json>::Ok(std::move(reply.data));
    // The group's overall message is the function's own, as the player reads it.
    const std::string overall = reply.error.message;
    // The message was copied beforehand because the error is moved into the list here. Argument
    // order is unspecified, so reading the message in this same call could find it already
    // emptied.
    return ServiceResult<Json>::Faulted(ServiceError::Group(overall, {std::move(reply.error)}));
}

void LocalServices::CheckAndFixDependencies(engine::ServiceCallback<engine::DependencyStatus> done) {
    // Nothing is looked up: the local services have no outside dependency to repair, so the answer
    // is fixed.
    Answer(done, ServiceResult<engine::DependencyStatus>::Ok(engine::DependencyStatus::Available));
}

// Reads the store directly and returns at once, without the queue. Since out is filled step by
// step, a failure midway keeps the entries already made and adds "error" beside them.
Json LocalServices::Dump() {
    Json out = Json::object();
    try {
        out["accountCount"] = store_->AccountCount();
        auto user = store_->CurrentUser();
        if (user) {
            out["signedIn"] = Json::object({{"userId", user->userId}, {"email", user->email}});
            auto doc = store_->GetDocument("players", user->userId);
            // Null here means the user is signed in but has no document yet; "signedIn" tells this
            // apart from the signed-out case below.
            out["playerDocument"] = doc ? *doc : Json(nullptr);
            // The start times of the runs applied to this account, in the order they were applied.
            Json runs = Json::array();
            auto& applied = store_->db().Prepare("SELECT started FROM applied_runs WHERE uid = ? ORDER BY rowid");
            applied.Bind(1, user->userId);
            while (applied.Step()) runs.push_back(applied.Text(0));
            // Prepare returned a reference, so the statement outlives this block and is reset by
            // hand for its next use.
            applied.Reset();
            out["appliedRuns"] = std::move(runs);
        } else {
            // Signed out, both keys are still present as null, while "appliedRuns" is left out.
            out["signedIn"] = nullptr;
            out["playerDocument"] = nullptr;
        }
    } catch (const std::exception& e) {
        out["error"] = e.what();
    }
    return out;
}

}  // namespace server
