/*
 * Serves accounts, documents and function calls over HTTP from one local store. The constructor
 * opens the store, starts the helpers and registers the routes; Bind then has to succeed before
 * Serve. A signed-in request passes Caller (rate, then session) and the checks of its body, then
 * goes to Reading for reads or to writer_ for changes, and SendResult turns the outcome into the
 * reply. A failure of the service's own work travels as status 200 with an error body, while
 * refusals made by this layer carry a 4xx status.
 */
#include "apps/services/ServicesHost.h"

#include <httplib.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "server/LocalServices.h"
#include "server/PasswordHash.h"
#include "server/WireFormat.h"

namespace services {

// The HTTP server, which can also be handed one connection's bytes.
class HostServer : public httplib::Server {
public:
    void ServeStream(httplib::Stream& stream) {
        bool closed = false;
        // The true asks for the connection to be closed after this request, so one call answers
        // one request even if the stream holds more.
        process_request(stream, true, closed, nullptr);
    }
};

using engine::Json;
using engine::ServiceError;
using FnCode = engine::FunctionErrorCode;

namespace {

// Connections a keep-alive client holds: one worker each, so the pool is
// larger than the clients a loaded machine runs at once.
constexpr size_t kWorkerThreads = 96;
constexpr size_t kKeepAliveRequests = 10000;
// Reader connections: document reads in parallel with the writer and each other.
constexpr size_t kReaders = 32;
// The most writing calls one transaction of the writer takes.
constexpr size_t kMaxGroup = 128;
constexpr auto kCheckpointEvery = std::chrono::milliseconds(100);
constexpr const char* kDenied = "Missing or insufficient permissions.";

void Send(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// The message goes in twice: on the outer group error and on the function error inside it, which
// also carries the code.
void Refuse(httplib::Response& res, int status, FnCode code, const std::string& message) {
    Send(res, status,
         server::wire::Failure(ServiceError::Group(message, {ServiceError::Function(code, message)})));
}

template <class T>
void SendResult(httplib::Response& res, const engine::ServiceResult<T>& r, Json value) {
    // The status is 200 either way, so a client has to read the body to tell success from failure.
    // A failed result without an error is reported as a cancelled call, and value is then ignored.
    if (r.ok())
        Send(res, 200, server::wire::Success(std::move(value)));
    else
        Send(res, 200, server::wire::Failure(r.error ? *r.error : ServiceError::Other("The call was cancelled.")));
}

// The request's JSON object, or none after answering 400.
std::optional<Json> Body(const httplib::Request& req, httplib::Response& res) {
    // With exceptions off, broken JSON parses to a discarded value, which is not an object.
    // Malformed text and valid JSON such as [1] therefore end in the same 400.
    Json body = Json::parse(req.body, nullptr, false);
    if (!body.is_object()) {
        Refuse(res, 400, FnCode::InvalidArgument, "The request is not a JSON object.");
        return std::nullopt;
    }
    return body;
}

// A missing key and a value of another type look the same to the caller: none.
std::optional<std::string> Text(const Json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string BearerToken(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // The prefix has to stand at position 0 and match in case: "Bearer abc" gives "abc", while
    // "Basic abc" gives an empty string, which Caller treats as no token.
    return header.rfind(prefix, 0) == 0 ? header.substr(prefix.size()) : std::string();
}

}  // namespace

// The order of the steps matters: the sessions, the readers and the writer are built on the
// database of local_, and Routes needs http_ to exist.
ServicesHost::ServicesHost(HostOptions options) : options_(std::move(options)) {
    server::LocalServicesOptions local;
    local.dataDir = options_.dataDir;
    if (options_.passwordIterations > 0) local.passwordIterations = options_.passwordIterations;
    local_ = server::LocalServices::Open(local);
    sessions_ = std::make_unique<SessionTokens>(local_->store().db(), options_.sessionLifetime);
    // A SQLite database in memory belongs to its one connection, so reader connections would not
    // see its data. Without readers_, Reading falls back to the writing connection.
    if (local_->store().db().file() != ":memory:") {
        server::Database& writer = local_->store().db();
        readers_ = std::make_unique<StoreReaders>(writer.file(), kReaders, local_->functions());
        // A commit only appends to the WAL; copying it into the file (with its
        // fsync) is the checkpoint thread's work, so no request waits for it.
        checkpointer_ = server::Database::OpenCheckpointer(writer.file());
        // The setting belongs to this connection, the one that commits. Left on, a commit that
        // finds the WAL grown large enough would do the copying itself and keep its request
        // waiting.
        writer.Exec("PRAGMA wal_autocheckpoint=0;");
        checkpoints_ = std::thread([this] { Checkpoints(); });
    }
    writer_ = std::make_unique<StoreWriter>(local_->store().db(), storeMutex_, kMaxGroup,
                                            [this] { local_->functions().WriteLeaderboardIfStale(); });
    http_ = std::make_unique<HostServer>();
    // The server takes ownership of the pool returned here.
    http_->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    http_->set_payload_max_length(options_.maxRequestBytes);
    http_->set_read_timeout(static_cast<time_t>(options_.ioTimeout.count()), 0);
    http_->set_write_timeout(static_cast<time_t>(options_.ioTimeout.count()), 0);
    // This also bounds how long an idle connection can occupy one of the workers: 5 s with the
    // default options.
    http_->set_keep_alive_timeout(static_cast<time_t>(options_.ioTimeout.count()));
    // A client keeps its connection: the listening queue is short, and a
    // reconnect under load can wait for a refused handshake to be retried.
    http_->set_keep_alive_max_count(kKeepAliveRequests);
    http_->set_tcp_nodelay(true);
    Routes();
}

// Ends the listener, then the checkpoint thread. closing_ is set under the mutex so that the
// thread cannot test it, miss the wake-up and sleep on. The join has to come before the members
// go: the thread uses checkpointer_, and destroying a std::thread that is still joinable ends the
// process.
ServicesHost::~ServicesHost() {
    Stop();
    if (checkpoints_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(checkpointMutex_);
            closing_ = true;
        }
        checkpointWake_.notify_all();
        checkpoints_.join();
    }
}

void ServicesHost::Checkpoints() {
    // Set at the first failure and never cleared, so a store that keeps failing logs one line
    // instead of ten a second.
    bool reported = false;
    std::unique_lock<std::mutex> lock(checkpointMutex_);
    while (!checkpointWake_.wait_for(lock, kCheckpointEvery, [this] { return closing_; })) {
        // The lock is given up during the copy so that the destructor can set closing_ meanwhile.
        // The wait tests closing_ again before it sleeps, so a close that arrives during a
        // checkpoint ends the loop at once.
        lock.unlock();
        const bool ok = checkpointer_->Checkpoint();
        if (!ok && !reported) engine::Log::Error("runner-services: a checkpoint of the store failed; it is tried again");
        reported = reported || !ok;
        lock.lock();
    }
}

// Runs work with a StoreReader and returns its result. The work has to use the database and
// functions it is handed, not those of local_, which belong to the writing connection. Do not call
// this from inside a writer_ job: for a store in memory it takes storeMutex_, which the writer
// already holds then.
template <class Work>
auto ServicesHost::Reading(Work&& work) {
    if (readers_) return readers_->With(work);
    std::lock_guard<std::mutex> lock(storeMutex_);
    StoreReader writer{local_->store().db(), local_->functions()};
    return work(writer);
}

bool ServicesHost::Bind() {
    if (options_.port == 0) {
        port_ = http_->bind_to_any_port(options_.host);
        // bind_to_any_port gives the port the system chose, or a negative number on failure, so
        // the sign is the success test.
        return port_ > 0;
    }
    port_ = options_.port;
    return http_->bind_to_port(options_.host, options_.port);
}

// Blocks the calling thread until Stop is called.
void ServicesHost::Serve() { http_->listen_after_bind(); }

void ServicesHost::ServeStream(httplib::Stream& stream) { http_->ServeStream(stream); }

void ServicesHost::Stop() {
    if (http_) http_->stop();
}

// A token bucket per client: a session's token once signed in, the peer's
// address before.
bool ServicesHost::Admit(const std::string& client) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(rateMutex_);
    // A client seen for the first time starts with a full bucket.
    auto [it, made] = buckets_.try_emplace(client, Bucket{options_.burst, now});
    Bucket& b = it->second;
    if (!made) {
        const double seconds = std::chrono::duration<double>(now - b.last).count();
        // With the defaults of 50 a second and a burst of 100, a client that has spent its whole
        // bucket has 25 tokens again after half a second. The min stops a long idle spell from
        // saving up more than one burst.
        b.tokens = std::min(options_.burst, b.tokens + seconds * options_.requestsPerSecond);
        b.last = now;
    }
    // A refused request costs nothing and the fraction is kept: at 0.4 tokens a request is
    // refused, and 20 ms later the bucket holds 1.4, which admits one and leaves 0.4.
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

// Takes one of the calls the test flag made to fail, when there is one left.
bool ServicesHost::FailNext(const std::string& function) {
    std::lock_guard<std::mutex> lock(faultMutex_);
    auto it = failNext_.find(function);
    if (it == failNext_.end() || it->second <= 0) return false;
    // Test and decrement happen under one lock, so two calls at once cannot both use up the last
    // failure. An entry that reaches 0 stays in the map and counts as none left.
    --it->second;
    return true;
}

// The account of the request's session, or none after answering 401/429.
std::optional<std::string> ServicesHost::Caller(const httplib::Request& req, httplib::Response& res,
                                                std::string* tokenOut) {
    const std::string token = BearerToken(req);
    if (!Admit(token.empty() ? "addr:" + req.remote_addr : SessionTokens::Hash(token))) {
        Refuse(res, 429, FnCode::ResourceExhausted, "Too many requests: try again shortly.");
        return std::nullopt;
    }
    // The rate check comes first, so a client over its limit gets 429 whether or not its token is
    // good.
    if (token.empty()) {
        Refuse(res, 401, FnCode::Unauthenticated, "The request needs a signed-in account.");
        return std::nullopt;
    }
    const std::optional<std::string> uid = sessions_->Account(token);
    if (!uid) {
        Refuse(res, 401, FnCode::Unauthenticated, "The session has ended: sign in again.");
        return std::nullopt;
    }
    // Written only on success; sign-out needs the clear token to end the session.
    if (tokenOut) *tokenOut = token;
    return uid;
}

void ServicesHost::Routes() {
    namespace wire = server::wire;
    // Builds the handler for sign-up (create is true) or sign-in. Nobody is signed in yet, so the
    // rate is counted on the peer's address, in the same bucket Caller uses for requests without a
    // token.
    auto account = [this](bool create) {
        return [this, create](const httplib::Request& req, httplib::Response& res) {
            if (!Admit("addr:" + req.remote_addr)) {
                Refuse(res, 429, FnCode::ResourceExhausted, "Too many requests: try again shortly.");
                return;
            }
            auto body = Body(req, res);
            if (!body) return;
            // A missing or non-string field becomes an empty string and goes through the same
            // checks as typed text.
            const std::string email = Text(*body, "email").value_or(""), password = Text(*body, "password").value_or("");
            using server::LocalStore;
            using Result = engine::ServiceResult<engine::AccountUser>;
            std::optional<Result> r;
            std::optional<SessionTokens::Session> session;
            // The writer's work once the password is known to be right: the
            // account (for a sign-up) and the session, in one savepoint.
            auto write = [&](auto account) {
                return writer_->Write([&]() -> Result {
                    // session must match the result of this run of the job: it is cleared first
                    // and filled only if the account step succeeded.
                    session.reset();
                    Result made = account();
                    if (made.ok()) session = sessions_->Issue(made.value.userId);
                    return made;
                });
            };
            // The key derivation runs on this request's thread, holding
            // neither the writer nor a connection.
            auto no = create ? LocalStore::RefuseSignUp(email, password) : LocalStore::RefuseSignIn(email, password);
            // A refusal here answers before any key derivation or store access is spent on the
            // request.
            if (no) {
                r = server::LocalServices::AccountAnswer(*no);
            } else if (create) {
                const std::string hash = server::PasswordHash::Make(password, local_->store().passwordIterations());
                r = write([&] { return local_->SignUpWithHash(email, hash); });
            } else {
                // Sign-in takes three steps: read the stored login, check the password once the
                // reader connection is given back, then issue the session on the writer. The
                // account step of that last write only returns the result already checked.
                const auto login = Reading([&](StoreReader& reader) { return local_->FindLogin(email, &reader.db); });
                const Result checked = login.ok() ? server::LocalServices::AccountAnswer(
                                                        LocalStore::CheckLogin(login.value, password))
                                                  : Result::Faulted(login.error);
                r = checked.ok() ? write([&] { return checked; }) : checked;
            }
            Json value;
            // session is filled inside the job, before its transaction ends, so r has to be ok as
            // well. Only then does Open make the token usable; opening it earlier could admit a
            // token whose row was never stored.
            if (r->ok() && session) {
                sessions_->Open(*session);
                value = Json{{"user", wire::UserJson(r->value)},
                             {"token", session->token},
                             {"expiresIn", sessions_->lifetime().count()}};
            }
            SendResult(res, *r, std::move(value));
        };
    };
    http_->Post(wire::kSignUp, account(true));
    http_->Post(wire::kSignIn, account(false));
    http_->Post(wire::kSignOut, [this](const httplib::Request& req, httplib::Response& res) {
        std::string token;
        if (!Caller(req, res, &token)) return;
        // Removes the stored row, so the session does not come back at the next start. The true is
        // only there because the job has to return something.
        writer_->Write([&] {
            sessions_->Revoke(token);
            return true;
        });
        // Account looks at the sessions in memory alone, so the token works until this call and
        // not after it.
        sessions_->Forget(token);
        Send(res, 200, wire::Success(Json::object()));
    });

    // A document whose id is another account's is that account's alone.
    auto othersDocument = [](server::Database& db, const std::string& collection, const std::string& id,
                             const std::string& uid) {
        // For the account "a", players/a is allowed and players/x is refused even if no account x
        // exists. In another collection, x is refused only when it is the id of an account. The
        // database is a parameter so that the check runs on the connection the caller already
        // holds.
        if (id == uid) return false;
        if (collection == "players") return true;
        return server::LocalStore::AccountExists(db, id);
    };
    http_->Post(wire::kGetDocument, [this, othersDocument](const httplib::Request& req, httplib::Response& res) {
        auto uid = Caller(req, res, nullptr);
        if (!uid) return;
        auto body = Body(req, res);
        if (!body) return;
        const auto collection = Text(*body, "collection"), id = Text(*body, "id");
        if (!collection || !id) return Refuse(res, 400, FnCode::InvalidArgument, "A collection and an id are needed.");
        using Read = std::optional<engine::ServiceResult<engine::DocumentSnapshot>>;
        // The outer optional carries the refusal: none means the document is another account's,
        // while a failed read is a ServiceResult with an error inside.
        Read r = Reading([&](StoreReader& reader) -> Read {
            if (othersDocument(reader.db, *collection, *id, *uid)) return std::nullopt;
            return local_->ReadDocument(*collection, *id, &reader.db);
        });
        if (!r) return Refuse(res, 403, FnCode::PermissionDenied, kDenied);
        // The data is moved out of *r although *r is passed along too; this works because
        // SendResult reads only its ok() and error.
        SendResult(res, *r, r->ok() ? Json{{"exists", r->value.exists}, {"data", std::move(r->value.data)}} : Json());
    });
    http_->Post(wire::kAddDocument, [this](const httplib::Request& req, httplib::Response& res) {
        if (!Caller(req, res, nullptr)) return;
        auto body = Body(req, res);
        if (!body) return;
        const auto collection = Text(*body, "collection");
        const Json fields = body->value("fields", Json(nullptr));
        // A missing collection is passed on as an empty name, and missing fields as null, so the
        // answer to either comes from InsertDocument and not from a 400 here.
        auto r = writer_->Write([&] { return local_->InsertDocument(collection.value_or(""), fields); });
        SendResult(res, r, r.ok() ? Json{{"id", r.value}} : Json());
    });
    http_->Post(wire::kSetDocument, [this, othersDocument](const httplib::Request& req, httplib::Response& res) {
        auto uid = Caller(req, res, nullptr);
        if (!uid) return;
        auto body = Body(req, res);
        if (!body) return;
        const auto collection = Text(*body, "collection"), id = Text(*body, "id");
        const Json fields = body->value("fields", Json(nullptr));
        // A missing merge counts as false, while one of another type, such as 1 or "true", is
        // answered with 400 below.
        const Json merge = body->value("merge", Json(false));
        if (!collection || !id || !merge.is_boolean())
            return Refuse(res, 400, FnCode::InvalidArgument, "A collection, an id and a merge flag are needed.");
        using Written = std::optional<engine::ServiceResult<engine::NoValue>>;
        // The ownership check and the write share one job on the writer. Sign-ups go through the
        // writer too, so no account can take this id between the two steps.
        const Written r = writer_->Write([&]() -> Written {
            if (othersDocument(local_->store().db(), *collection, *id, *uid)) return std::nullopt;
            return local_->WriteDocument(*collection, *id, fields, merge.get<bool>());
        });
        if (!r) return Refuse(res, 403, FnCode::PermissionDenied, kDenied);
        SendResult(res, *r, Json::object());
    });
    http_->Post(wire::kCall, [this](const httplib::Request& req, httplib::Response& res) {
        auto uid = Caller(req, res, nullptr);
        if (!uid) return;
        auto body = Body(req, res);
        if (!body) return;
        const auto region = Text(*body, "region"), name = Text(*body, "name");
        if (!region || !name) return Refuse(res, 400, FnCode::InvalidArgument, "A region and a name are needed.");
        // A call runs for the session's account; one that names another is refused.
        if (auto onBehalf = Text(*body, "uid"); body->contains("uid") && onBehalf != uid)
            return Refuse(res, 403, FnCode::PermissionDenied, kDenied);
        std::optional<Json> payload;
        // An explicit null is treated like a missing payload.
        if (auto it = body->find("payload"); it != body->end() && !it->is_null()) payload = *it;
        // The made-up failure is answered before the function runs, so the store is unchanged. It
        // has the form of a real service failure: status 200 with the error in the body.
        if (options_.testFaults && FailNext(*name)) {
            const std::string text = "The service is unavailable.";
            Send(res, 200, wire::Failure(ServiceError::Group(text, {ServiceError::Function(FnCode::Unavailable, text)})));
            return;
        }
        std::optional<engine::ServiceResult<Json>> r;
        // ReadsOnly picks the connection. A read runs on the functions object bound to the reader
        // it was given; anything else goes through the writer. A function that changes the store
        // must therefore not be listed as read-only.
        if (local_->functions().ReadsOnly(*name)) {
            r = Reading([&](StoreReader& reader) { return local_->CallFor(*region, *name, uid, payload, &reader.functions); });
        } else {
            r = writer_->Write([&] { return local_->CallFor(*region, *name, uid, payload); });
        }
        SendResult(res, *r, r->ok() ? r->value : Json());
    });
    // The route exists only with the test flag; otherwise the path is unknown and gets the 404
    // answer.
    if (options_.testFaults) {
        http_->Post(wire::kTestFail, [this](const httplib::Request& req, httplib::Response& res) {
            if (!Caller(req, res, nullptr)) return;
            auto body = Body(req, res);
            if (!body) return;
            const auto function = Text(*body, "function");
            // A missing count becomes null, which fails the integer test below.
            const Json count = body->value("count", Json(nullptr));
            if (!function || !count.is_number_integer() || count.get<long long>() < 1 || count.get<long long>() > 1000)
                return Refuse(res, 400, FnCode::InvalidArgument, "A function and a count from 1 to 1000 are needed.");
            std::lock_guard<std::mutex> lock(faultMutex_);
            // Counts add up: a request for 2 followed by one for 3 leaves five calls to fail. The
            // range check above keeps each count within an int.
            failNext_[*function] += count.get<int>();
            Send(res, 200, wire::Success(Json::object()));
        });
    }
    http_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        // The detail goes to the log only, and the client gets a fixed text. Something thrown that
        // is not a std::exception is logged as "unknown".
        std::string what = "unknown";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        engine::Log::Error("runner-services: a request failed: " + what);
        Refuse(res, 500, FnCode::Internal, "The service failed.");
    });
    // Refusals of the HTTP layer itself (413 too large, 404 unknown path) get an error body too.
    http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // httplib runs this handler for every error status, including the ones Refuse has set. A
        // body already there is kept, or a 403 would lose its own message.
        if (!res.body.empty()) return;
        const FnCode code = res.status == 413 ? FnCode::OutOfRange
                            : res.status == 404 ? FnCode::NotFound
                                                : FnCode::InvalidArgument;
        const std::string text = res.status == 413 ? "The request is too large." : "The request is not understood.";
        res.set_content(
            server::wire::Failure(ServiceError::Group(text, {ServiceError::Function(code, text)})).dump(),
            "application/json");
    });
}

}  // namespace services
