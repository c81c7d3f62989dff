#pragma once
// runner-services: the local services (server/) of one data directory served
// over HTTP on one address, so that several games share accounts, documents
// and one leaderboard. The same LocalServices code and SQLite file the
// embedded services use; each request runs for the account of its session
// token and nobody else. Requests are bounded in size, in time and in rate per
// client; fault injection answers only when the process was started for tests.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "apps/services/SessionTokens.h"
#include "apps/services/StoreReaders.h"
#include "apps/services/StoreWriter.h"

namespace httplib {
class Server;
class Stream;
struct Request;
struct Response;
}  // namespace httplib

namespace server {
class LocalServices;
}

namespace services {

class HostServer;

struct HostOptions {
    std::filesystem::path dataDir;
    std::string host = "127.0.0.1";
    int port = 8790;                                   // 0: any free port (read port() after Bind)
    std::chrono::seconds sessionLifetime{24 * 3600};
    size_t maxRequestBytes = 64 * 1024;
    std::chrono::seconds ioTimeout{5};                 // reading a request, writing an answer
    double requestsPerSecond = 50;                     // per client, sustained
    double burst = 100;                                // per client, at once
    bool testFaults = false;                           // the failNext request answers
    int passwordIterations = 0;                        // 0: the store's default
};

class ServicesHost {
public:
    // Opens the store (throws when it cannot be opened at all).
    explicit ServicesHost(HostOptions options);
    ~ServicesHost();
    ServicesHost(const ServicesHost&) = delete;
    ServicesHost& operator=(const ServicesHost&) = delete;

    // Binds the address; false when it cannot.
    bool Bind();
    int port() const { return port_; }
    // Serves until Stop (from any thread or a signal watcher).
    void Serve();
    void Stop();

    // One request read from `stream` and answered into it as a connection
    // of the listener would be, without a socket (tests and the fuzz target).
    void ServeStream(httplib::Stream& stream);
    // Tests and tools: the store the host answers from, and its writer.
    server::LocalServices& local() { return *local_; }
    StoreWriter& writer() { return *writer_; }

private:
    struct Bucket {
        double tokens = 0;
        std::chrono::steady_clock::time_point last;
    };
    void Routes();
    bool Admit(const std::string& client);
    bool FailNext(const std::string& function);
    std::optional<std::string> Caller(const httplib::Request& req, httplib::Response& res, std::string* token);
    // Runs a read of the store on a reader connection (the writer, under its
    // lock, for a store in memory).
    template <class Work>
    auto Reading(Work&& work);

    void Checkpoints();

    HostOptions options_;
    std::shared_ptr<server::LocalServices> local_;
    std::unique_ptr<SessionTokens> sessions_;
    std::unique_ptr<StoreReaders> readers_;
    // The WAL is copied into the file on a thread of its own, outside any
    // request's commit (none for a store in memory).
    std::unique_ptr<server::Database> checkpointer_;
    std::thread checkpoints_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool closing_ = false;
    std::mutex storeMutex_;  // the one writing connection, held by the writer while a group runs
    std::unique_ptr<StoreWriter> writer_;  // every write of a request, in groups
    std::unique_ptr<HostServer> http_;
    int port_ = 0;
    std::mutex rateMutex_;
    std::map<std::string, Bucket> buckets_;
    std::mutex faultMutex_;
    std::map<std::string, int> failNext_;  // function -> calls left to fail (test flag only), under faultMutex_
};

}  // namespace services
