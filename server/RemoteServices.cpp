/*
 * Carries account, document and function calls to a server over HTTP without blocking the game's
 * frames. Send puts a job on a queue for one worker thread and has Await look for the answer once
 * a frame; the answer then becomes a typed result for the caller's callback. The mutex guards the
 * job queue and the stop flag, each Slot has a lock of its own, and the HTTP client is used by the
 * worker alone. The user and token stay on the calling side, and jobs carry a copy of the token.
 */
#include "server/RemoteServices.h"

#include <httplib.h>

#include <stdexcept>

#include "engine/services/ServiceQueue.h"
#include "server/WireFormat.h"

namespace server {

using engine::AccountUser;
using engine::Json;
using engine::ServiceError;
using engine::ServiceResult;

namespace {

constexpr const char* kUnavailable = "The service is unavailable.";

// Each kind of call has its own shape of network error: an account error, a function error or a
// plain one, inside a group. Code that inspects the inner error depends on getting the kind that
// belongs to its call.
ServiceError NetworkAccountError() {
    return ServiceError::Group("One or more errors occurred.",
                               {ServiceError::Account(engine::AuthError::NetworkRequestFailed,
                                                      "A network error (such as timeout, interrupted connection or "
                                                      "unreachable host) has occurred.")});
}

ServiceError NetworkFunctionError() {
    return ServiceError::Group(kUnavailable,
                               {ServiceError::Function(engine::FunctionErrorCode::Unavailable, kUnavailable)});
}

ServiceError NetworkDocumentError() { return ServiceError::Group(kUnavailable, {ServiceError::Other(kUnavailable)}); }

template <class T>
ServiceResult<T> Fault(const RemoteServices::Answer& a) {
    return ServiceResult<T>::Faulted(a.error);
}

// Hands `done` its answer on the main thread: the slot is filled by the worker
// and looked at once a frame until it is, so no frame waits for it.
struct Slot {
    std::mutex mutex;
    std::optional<RemoteServices::Answer> answer;
};

// Posts a check that posts itself again until the slot is filled. The slot is shared, so it lives
// as long as either the job or this check still needs it.
void Await(std::shared_ptr<Slot> slot, std::function<void(const RemoteServices::Answer&)> done) {
    engine::ServiceQueue::Post([slot, done = std::move(done)]() mutable {
        std::optional<RemoteServices::Answer> ready;
        {
            std::lock_guard<std::mutex> lock(slot->mutex);
            // Swapping takes the answer out while the lock is held, and `done` runs after it is
            // released.
            ready.swap(slot->answer);
        }
        if (ready)
            done(*ready);
        else
            Await(std::move(slot), std::move(done));
    });
}

}  // namespace

// The object has to be owned by a shared_ptr from the start, because Services and SignInCall rely
// on shared_from_this and weak_from_this.
std::shared_ptr<RemoteServices> RemoteServices::Open(const RemoteOptions& options) {
    return std::shared_ptr<RemoteServices>(new RemoteServices(options));
}

RemoteServices::RemoteServices(RemoteOptions options) : options_(std::move(options)) {
    const std::string prefix = "http://";
    if (options_.url.rfind(prefix, 0) != 0) throw std::invalid_argument("the services URL must start with http://");
    std::string rest = options_.url.substr(prefix.size());
    // One trailing slash is tolerated; a slash left after that means a path, which is refused
    // below.
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || rest.find('/') != std::string::npos)
        throw std::invalid_argument("the services URL must be http://HOST:PORT");
    host_ = rest.substr(0, colon);
    size_t used = 0;
    try {
        port_ = std::stoi(rest.substr(colon + 1), &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // For "HOST:8080" the colon is at 4 and the size is 9, so stoi must use 9 - 4 - 1 = 4
    // characters. With "8080x" it uses 4 of 5 and the URL is refused. A number too large for int
    // throws above and arrives here as used = 0.
    if (used == 0 || used != rest.size() - colon - 1 || port_ < 1 || port_ > 65535)
        throw std::invalid_argument("the services URL has no valid port");
    // The thread starts last, when host_ and port_ are set and nothing more can be refused. An
    // exception after this point would destroy a joinable std::thread, which ends the program.
    worker_ = std::thread([this] { Worker(); });
}

RemoteServices::~RemoteServices() {
    {
        // The flag is set under the lock so that the worker cannot test it, miss the notification
        // and then sleep for good.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();  // their continuations are dropped with the game
    }
    wake_.notify_all();
    // Jobs use `this`, so the object must outlive the one that is running. The wait can last as
    // long as that request takes to finish or time out.
    worker_.join();
}

engine::ServiceSet RemoteServices::Services() {
    // One object serves all four roles, so they share one queue, one connection and one signed-in
    // session.
    auto self = shared_from_this();
    engine::ServiceSet set;
    set.accounts = self;
    set.documents = self;
    set.functions = self;
    set.dependencies = self;
    return set;
}

// The client is made, used and destroyed on this thread and so needs no lock. Jobs run one at a
// time in the order they were queued, so a later request is not sent before an earlier one has
// ended.
void RemoteServices::Worker() {
    client_ = std::make_unique<httplib::Client>(host_, port_);
    client_->set_connection_timeout(std::chrono::duration_cast<std::chrono::microseconds>(options_.connectTimeout));
    client_->set_read_timeout(std::chrono::duration_cast<std::chrono::microseconds>(options_.readTimeout));
    client_->set_write_timeout(std::chrono::duration_cast<std::chrono::microseconds>(options_.readTimeout));
    client_->set_keep_alive(true);
    client_->set_tcp_nodelay(true);
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The predicate covers false wake-ups and jobs queued before the wait began.
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping comes before any job still queued.
            if (stopping_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs with the lock released, so that Enqueue does not hold up a frame while a request is
        // under way.
        job();
    }
    client_.reset();
}

void RemoteServices::Enqueue(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

// Worker thread. Any answer whose body is not the envelope, and no answer at
// all, is the caller's `unreachable` error.
RemoteServices::Answer RemoteServices::Post(const std::string& path, const Json& body, const std::string& token,
                                            const ServiceError& unreachable) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto res = client_->Post(path.c_str(), headers, body.dump(), "application/json");
    Answer a;
    // Set before anything can fail, so that the early returns below carry the caller's error.
    a.error = unreachable;
    if (!res) return a;
    const Json reply = Json::parse(res->body, nullptr, false);
    // The HTTP status is not looked at; the envelope's `ok` decides. Its presence is tested first
    // because operator[] on a const object requires the key to exist.
    if (!reply.is_object() || !reply.contains("ok") || !reply["ok"].is_boolean()) return a;
    a.ok = reply["ok"].get<bool>();
    // A missing `value` or `error` is read as null and does not throw.
    if (a.ok)
        a.value = reply.value("value", Json(nullptr));
    else
        a.error = wire::ErrorFrom(reply.value("error", Json(nullptr)));
    return a;
}

void RemoteServices::Send(const std::string& path, Json body, const ServiceError& unreachable,
                          std::function<void(const Answer&)> done) {
    auto slot = std::make_shared<Slot>();
    // The token is copied when the call is made. The worker thus never reads token_, and a later
    // sign-in or sign-out does not change requests already queued.
    Enqueue([this, slot, path, body = std::move(body), token = token_, unreachable] {
        Answer a = Post(path, body, token, unreachable);
        // The slot is locked only once the request has ended, so the check made each frame waits
        // for a move at most, not for the network.
        std::lock_guard<std::mutex> lock(slot->mutex);
        slot->answer = std::move(a);
    });
    Await(std::move(slot), std::move(done));
}

void RemoteServices::Request(const std::string& path, Json body, std::function<void(const Answer&)> done) {
    Send(path, std::move(body), NetworkDocumentError(), std::move(done));
}

// ---- accounts --------------------------------------------------------------

void RemoteServices::SignInCall(const char* path, const std::string& email, const std::string& password,
                                engine::ServiceCallback<AccountUser> done) {
    // The callback can run after this object is gone. A weak pointer lets it skip storing the
    // session then, without keeping the object alive, and `done` is still told the result.
    std::weak_ptr<RemoteServices> weak = weak_from_this();
    Send(path, Json{{"email", email}, {"password", password}}, NetworkAccountError(),
         [weak, done](const Answer& a) {
             auto self = weak.lock();
             std::optional<AccountUser> user;
             // value() throws on anything but an object, hence the is_object() tests.
             if (a.ok && a.value.is_object()) user = wire::UserFrom(a.value.value("user", Json(nullptr)));
             const Json token = a.ok && a.value.is_object() ? a.value.value("token", Json(nullptr)) : Json(nullptr);
             ServiceResult<AccountUser> r;
             // A sign-in counts only with both a readable user and a token. The session is stored
             // before `done` runs, so calls made from inside `done` already carry the new token.
             if (a.ok && user && token.is_string()) {
                 if (self) {
                     self->user_ = user;
                     self->token_ = token.get<std::string>();
                 }
                 r = ServiceResult<AccountUser>::Ok(*user);
             } else {
                 // An answer marked ok that lacks the user or the token has no server error to
                 // pass on, so it is reported as a network failure.
                 r = ServiceResult<AccountUser>::Faulted(a.ok ? NetworkAccountError() : a.error);
             }
             if (done) done(r);
         });
}

void RemoteServices::CreateUserWithEmailAndPassword(const std::string& email, const std::string& password,
                                                    engine::ServiceCallback<AccountUser> done) {
    SignInCall(wire::kSignUp, email, password, std::move(done));
}

void RemoteServices::SignInWithEmailAndPassword(const std::string& email, const std::string& password,
                                                engine::ServiceCallback<AccountUser> done) {
    SignInCall(wire::kSignIn, email, password, std::move(done));
}

void RemoteServices::SignInWithCredential(const engine::AccountCredential&,
                                          engine::ServiceCallback<AccountUser> done) {
    // Every credential is refused here without asking the server. The refusal still goes through
    // the queue, so `done` is not called from inside this method, just as with the calls that use
    // the network.
    if (!done) return;
    auto r = ServiceResult<AccountUser>::Faulted(ServiceError::Group(
        "One or more errors occurred.",
        {ServiceError::Account(engine::AuthError::InvalidCredential,
                               "The supplied auth credential is malformed or has expired.")}));
    engine::ServiceQueue::Post([done, r] { done(r); });
}

void RemoteServices::SignOut() {
    // Must come before the token is cleared, because Send copies token_ for the request. The local
    // session ends at once, whatever the server answers, and with no token there is no request.
    if (!token_.empty()) Send(wire::kSignOut, Json::object(), NetworkDocumentError(), [](const Answer&) {});
    user_.reset();
    token_.clear();
}

// ---- documents -------------------------------------------------------------

void RemoteServices::GetDocument(const std::string& collection, const std::string& id,
                                 engine::ServiceCallback<engine::DocumentSnapshot> done) {
    Send(wire::kGetDocument, Json{{"collection", collection}, {"id", id}}, NetworkDocumentError(),
         [collection, id, done](const Answer& a) {
             if (!done) return;
             if (!a.ok) return done(Fault<engine::DocumentSnapshot>(a));
             engine::DocumentSnapshot snap;
             snap.collection = collection;
             snap.id = id;
             // A document that does not exist is a successful answer with `exists` false, not a
             // fault. A missing or non-boolean flag counts as false.
             const Json exists = a.value.is_object() ? a.value.value("exists", Json(false)) : Json(false);
             snap.exists = exists.is_boolean() && exists.get<bool>();
             if (snap.exists) {
                 snap.data = a.value.value("data", Json::object());
                 // Keeps the rule that the data of an existing document is an object, even when
                 // the server sends something else.
                 if (!snap.data.is_object()) snap.data = Json::object();
             }
             done(ServiceResult<engine::DocumentSnapshot>::Ok(std::move(snap)));
         });
}

void RemoteServices::AddDocument(const std::string& collection, const Json& fields,
                                 engine::ServiceCallback<std::string> done) {
    Send(wire::kAddDocument, Json{{"collection", collection}, {"fields", fields}}, NetworkDocumentError(),
         [done](const Answer& a) {
             if (!done) return;
             if (!a.ok) return done(Fault<std::string>(a));
             const Json id = a.value.is_object() ? a.value.value("id", Json(nullptr)) : Json(nullptr);
             // Success without a string id would leave the caller unable to reach the new
             // document, so it becomes a fault.
             if (!id.is_string()) return done(ServiceResult<std::string>::Faulted(NetworkDocumentError()));
             done(ServiceResult<std::string>::Ok(id.get<std::string>()));
         });
}

void RemoteServices::SetDocument(const std::string& collection, const std::string& id, const Json& fields,
                                 bool merge, engine::ServiceCallback<engine::NoValue> done) {
    // Merging is left to the server: the flag is only passed along, and any value in the answer is
    // ignored.
    Send(wire::kSetDocument, Json{{"collection", collection}, {"id", id}, {"fields", fields}, {"merge", merge}},
         NetworkDocumentError(), [done](const Answer& a) {
             if (!done) return;
             done(a.ok ? ServiceResult<engine::NoValue>::Ok({}) : Fault<engine::NoValue>(a));
         });
}

// ---- functions and the check ----------------------------------------------

void RemoteServices::Call(const std::string& region, const std::string& name, const std::optional<Json>& payload,
                          engine::ServiceCallback<Json> done) {
    Json body{{"region", region}, {"name", name}};
    // The key is left out when there is no payload, which keeps that case distinct from a payload
    // of null.
    if (payload) body["payload"] = *payload;
    Send(wire::kCall, std::move(body), NetworkFunctionError(), [done](const Answer& a) {
        if (!done) return;
        // The function's value is handed on as it came, and is null when the reply holds none.
        done(a.ok ? ServiceResult<Json>::Ok(a.value) : Fault<Json>(a));
    });
}

void RemoteServices::CheckAndFixDependencies(engine::ServiceCallback<engine::DependencyStatus> done) {
    if (!done) return;
    // Nothing is looked up: the answer is Available each time, delivered through the queue like
    // the others.
    engine::ServiceQueue::Post(
        [done] { done(ServiceResult<engine::DependencyStatus>::Ok(engine::DependencyStatus::Available)); });
}

}  // namespace server
