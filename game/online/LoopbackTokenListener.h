#pragma once
// The desktop Google sign-in's hand-back: the web sign-in page sends the ID
// token to http://127.0.0.1:5050/?token=... . The listener binds the loopback
// address only, answers only GET "/" carrying a non-empty "token" (status 200,
// "text/plain; charset=utf-8"), and answers anything else 400 and keeps
// waiting. It hands over one token, then stops; with none after `timeout` it
// stops and hands over none. The token is never logged. Requests are served
// on the listener's own threads: `onDone` runs there, once, and must only
// pass its work on to the main thread (the service queue).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace game {

class LoopbackTokenListener {
public:
    static constexpr int kPort = 5050;
    static constexpr const char* kSignedInText = "✅ ล็อกอินสำเร็จ! ปิดหน้านี้ได้เลย";

    // Settings before Start: the port (0 picks a free one, for tests) and
    // how long to wait for the token.
    int port = kPort;
    std::chrono::milliseconds timeout = std::chrono::minutes(5);

    // The token, or none on the time-out (or Stop).
    using Done = std::function<void(std::optional<std::string> token)>;

    LoopbackTokenListener();
    ~LoopbackTokenListener();  // stops and joins; onDone is not called then
    LoopbackTokenListener(const LoopbackTokenListener&) = delete;
    LoopbackTokenListener& operator=(const LoopbackTokenListener&) = delete;

    // False (and nothing started) when the port cannot be bound.
    bool Start(Done onDone);
    bool waiting() const { return waiting_; }
    int boundPort() const { return boundPort_; }

    // The answer to one request, written into `res`; the token when the
    // request is the hand-back (GET "/" with a non-empty "token"), else none.
    // The hand-back's answer is the whole text, whatever byte range was asked.
    static std::optional<std::string> Answer(const httplib::Request& req, httplib::Response& res);

private:
    void Finish(std::optional<std::string> token);
    void Shutdown();

    std::unique_ptr<httplib::Server> server_;
    std::thread serveThread_, timerThread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> waiting_{false};
    bool finished_ = false;  // under mutex_
    int boundPort_ = 0;
    Done onDone_;
};

}  // namespace game
