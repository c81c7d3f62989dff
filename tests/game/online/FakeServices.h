/*
 * Stands in for the function, account and document services so that tests can set each result
 * without a server. Function calls wait in a queue until the test answers them, while the account
 * and document fakes run their callback before the call returns. Only function calls therefore let
 * a test look at the game between request and reply. FakeServices creates one of each and installs
 * them together, and tests reach them through its shared pointers to set results and read what was
 * asked.
 */
#pragma once
// Hosted services that answer when the test says so: every call is kept with
// its arguments and its continuation, which the test runs with the result it
// wants. Installed for the fixture's lifetime.
#include <optional>
#include <string>
#include <vector>

#include "engine/services/HostedServices.h"

namespace game::testing {

using engine::Json;

// Calls are answered in the order they were made. Answered ones stay in the list, so calls.size()
// is the number made so far and answered is the index of the next one to answer.
struct FakeFunctions : engine::FunctionService {
    struct Pending {
        std::string region;
        std::string name;
        std::optional<Json> payload;
        engine::ServiceCallback<Json> done;
    };
    void Call(const std::string& region, const std::string& name, const std::optional<Json>& payload,
              engine::ServiceCallback<Json> done) override {
        calls.push_back({region, name, payload, std::move(done)});
    }
    // Answers the oldest unanswered call.
    void Answer(const engine::ServiceResult<Json>& result) {
        // A failed assertion returns from this function only, which keeps the index in range; the
        // test itself carries on, marked as failed.
        ASSERT_LT(answered, calls.size()) << "no call to answer";
        // The index moves on before the callback runs, so unanswered() no longer counts this call
        // when read from inside it.
        calls[answered++].done(result);
    }
    void Reply(Json value) { Answer(engine::ServiceResult<Json>::Ok(std::move(value))); }
    // An empty optional gives a faulted result that carries no error, for testing code that has to
    // cope with a failure without details.
    void Fail(std::optional<engine::ServiceError> error) { Answer(engine::ServiceResult<Json>::Faulted(std::move(error))); }
    size_t unanswered() const { return calls.size() - answered; }

    std::vector<Pending> calls;
    size_t answered = 0;
};

struct FakeAccounts : engine::AccountService {
    std::optional<engine::AccountUser> CurrentUser() const override { return current; }
    // Succeeds as "uid-new" when createError is unset and createFails is false.
    void CreateUserWithEmailAndPassword(const std::string& email, const std::string&,
                                        engine::ServiceCallback<engine::AccountUser> done) override {
        // Either setting is enough to refuse. With createFails alone, createError is empty and the
        // fault carries no error. As createFails starts out true, a test that wants a new account
        // has to clear it.
        if (createFails || createError) {
            done(engine::ServiceResult<engine::AccountUser>::Faulted(createError));
            return;
        }
        // The user is stored before the callback runs, so CurrentUser() already gives the new
        // account inside it. Both sign-in methods keep the same order.
        current = engine::AccountUser{"uid-new", email, ""};
        done(engine::ServiceResult<engine::AccountUser>::Ok(*current));
    }
    void SignInWithEmailAndPassword(const std::string& email, const std::string& password,
                                    engine::ServiceCallback<engine::AccountUser> done) override {
        if (email == knownEmail && password == knownPassword) {
            current = engine::AccountUser{"uid-1", email, ""};
            done(engine::ServiceResult<engine::AccountUser>::Ok(*current));
        } else {
            // An unknown email and a wrong password give the same WrongPassword error, wrapped in
            // a group. A user who was already signed in stays signed in.
            done(engine::ServiceResult<engine::AccountUser>::Faulted(
                engine::ServiceError::Group("sign-in failed", {engine::ServiceError::Account(
                                                                  engine::AuthError::WrongPassword, "wrong")})));
        }
    }
    // Only googleToken signs in ("uid-google"); the credential is kept.
    void SignInWithCredential(const engine::AccountCredential& credential,
                              engine::ServiceCallback<engine::AccountUser> done) override {
        // Recorded before the check, so a test can also inspect a credential that was refused.
        credentials.push_back(credential);
        if (credential.provider != "google.com" || credential.idToken != googleToken) {
            done(engine::ServiceResult<engine::AccountUser>::Faulted(engine::ServiceError::Group(
                "credential refused",
                {engine::ServiceError::Account(engine::AuthError::InvalidCredential, "bad token")})));
            return;
        }
        current = engine::AccountUser{"uid-google", "g@example.test", ""};
        done(engine::ServiceResult<engine::AccountUser>::Ok(*current));
    }
    void SignOut() override { current.reset(); }

    std::string knownEmail = "dev@example.test";
    std::string knownPassword = "right";
    std::string googleToken = "google-good";
    std::vector<engine::AccountCredential> credentials;
    std::optional<engine::AccountUser> current;
    bool createFails = true;
    std::optional<engine::ServiceError> createError;
};

struct FakeDocuments : engine::DocumentStore {
    void GetDocument(const std::string& collection, const std::string& id,
                     engine::ServiceCallback<engine::DocumentSnapshot> done) override {
        // Failed reads are listed too, so a test can count attempts and retries.
        reads.push_back(collection + "/" + id);
        if (failReads || failNext > 0) {
            // The countdown also runs while failReads is set, so reads made in that time use up
            // failNext.
            if (failNext > 0) --failNext;
            done(engine::ServiceResult<engine::DocumentSnapshot>::Faulted(engine::ServiceError::Other("offline")));
            return;
        }
        // A document that is not there is a successful read with exists false and an empty object,
        // not a fault. Only the two failure settings make a read fail.
        engine::DocumentSnapshot snap{collection, id, false, Json::object()};
        if (auto it = docs.find(collection + "/" + id); it != docs.end()) {
            snap.exists = true;
            snap.data = it->second;
        }
        done(engine::ServiceResult<engine::DocumentSnapshot>::Ok(snap));
    }
    void AddDocument(const std::string&, const Json&, engine::ServiceCallback<std::string> done) override {
        // Adding always faults without an error and stores nothing.
        done(engine::ServiceResult<std::string>::Faulted(std::nullopt));
    }
    void SetDocument(const std::string& collection, const std::string& id, const Json& fields, bool,
                     engine::ServiceCallback<engine::NoValue> done) override {
        // Replaces the whole document under "collection/id", whatever the unnamed last argument
        // says. Fields absent from the new value are lost.
        docs[collection + "/" + id] = fields;
        done(engine::ServiceResult<engine::NoValue>::Ok({}));
    }

    std::map<std::string, Json> docs;
    std::vector<std::string> reads;
    int failNext = 0;  // the next reads that fail, then they succeed again
    bool failReads = false;
};

// The three fakes installed together.
struct FakeServices {
    // The scope is built from the three pointers, so it has to stay declared after them, as
    // members are initialised in declaration order. On destruction it goes first, while the fakes
    // still exist. The null slots leave the other services out, among them the adverts and the
    // phone window that AdvertTest supplies in its own set.
    FakeServices()
        : functions(std::make_shared<FakeFunctions>()),
          accounts(std::make_shared<FakeAccounts>()),
          documents(std::make_shared<FakeDocuments>()),
          scope(engine::ServiceSet{accounts, documents, functions, nullptr, nullptr, nullptr, nullptr}) {}

    std::shared_ptr<FakeFunctions> functions;
    std::shared_ptr<FakeAccounts> accounts;
    std::shared_ptr<FakeDocuments> documents;
    engine::HostedServices::Scope scope;
};

}  // namespace game::testing
