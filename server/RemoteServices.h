#pragma once
// The game's services answered by a shared runner-services process over HTTP
// (the runner's --services URL) instead of the embedded store. The calls keep
// the embedded services' contract: a call returns at once, a worker thread
// does the request, and the continuation runs on the main thread at step 4 of
// a later frame (each pending call looks for its answer once a frame). A frame
// never waits on the network. A connection failure or a time-out is a failed
// call whose error the caller already shows (the account service's network
// error, a function's "The service is unavailable.").
//
// The session token of a sign-in is kept in memory only and sent with every
// request; the signed-in account is not kept across starts.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/services/HostedServices.h"

namespace httplib {
class Client;
}

namespace server {

struct RemoteOptions {
    std::string url;                                   // "http://127.0.0.1:8790"
    std::chrono::milliseconds connectTimeout{2000};
    std::chrono::milliseconds readTimeout{5000};
};

class RemoteServices : public engine::AccountService,
                       public engine::DocumentStore,
                       public engine::FunctionService,
                       public engine::DependencyCheck,
                       public std::enable_shared_from_this<RemoteServices> {
public:
    // Only "http://HOST:PORT" URLs; anything else is refused (std::invalid_argument).
    static std::shared_ptr<RemoteServices> Open(const RemoteOptions& options);
    ~RemoteServices() override;
    RemoteServices(const RemoteServices&) = delete;
    RemoteServices& operator=(const RemoteServices&) = delete;

    engine::ServiceSet Services();

    // engine::AccountService
    std::optional<engine::AccountUser> CurrentUser() const override { return user_; }
    void CreateUserWithEmailAndPassword(const std::string& email, const std::string& password,
                                        engine::ServiceCallback<engine::AccountUser> done) override;
    void SignInWithEmailAndPassword(const std::string& email, const std::string& password,
                                    engine::ServiceCallback<engine::AccountUser> done) override;
    // The shared services know no outside identity provider: refused.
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

    // What one request came back with: the envelope's value or its error.
    struct Answer {
        bool ok = false;
        engine::Json value;
        engine::ServiceError error;
    };

    // Tests and tools: one request with the current token, answered on the
    // main thread like any call.
    void Request(const std::string& path, engine::Json body, std::function<void(const Answer&)> done);

private:
    explicit RemoteServices(RemoteOptions options);
    using Job = std::function<void()>;
    void Worker();
    void Enqueue(Job job);
    Answer Post(const std::string& path, const engine::Json& body, const std::string& token,
                const engine::ServiceError& unreachable);
    void Send(const std::string& path, engine::Json body, const engine::ServiceError& unreachable,
              std::function<void(const Answer&)> done);
    void SignInCall(const char* path, const std::string& email, const std::string& password,
                    engine::ServiceCallback<engine::AccountUser> done);

    RemoteOptions options_;
    std::string host_;
    int port_ = 0;
    // Main thread only: the signed-in account and its session token.
    std::optional<engine::AccountUser> user_;
    std::string token_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::unique_ptr<httplib::Client> client_;  // worker thread only
    std::thread worker_;
};

}  // namespace server
