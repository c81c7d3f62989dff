#include "game/online/LoopbackTokenListener.h"

#include <sys/socket.h>

#include <httplib.h>

namespace game {

namespace {
constexpr const char* kTextType = "text/plain; charset=utf-8";
constexpr const char* kHost = "127.0.0.1";
}  // namespace

LoopbackTokenListener::LoopbackTokenListener() = default;

LoopbackTokenListener::~LoopbackTokenListener() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;  // nothing more is handed over
    }
    Shutdown();
}

std::optional<std::string> LoopbackTokenListener::Answer(const httplib::Request& req, httplib::Response& res) {
    std::string token = req.has_param("token") ? req.get_param_value("token") : std::string();
    if (req.method != "GET" || req.path != "/" || token.empty()) {
        res.status = 400;
        res.set_content("Bad request: expected GET / with a token.", kTextType);
        return std::nullopt;
    }
    // The hand-back is answered whole: a byte range asked for beside it
    // would otherwise turn the answer into 206 or 416 while the token is
    // taken. The request is the server's own object, read by its writer
    // after this answer.
    const_cast<httplib::Request&>(req).ranges.clear();
    res.status = 200;
    res.set_content(kSignedInText, kTextType);
    return token;
}

bool LoopbackTokenListener::Start(Done onDone) {
    if (server_) return false;
    server_ = std::make_unique<httplib::Server>();
    onDone_ = std::move(onDone);
    // Address reuse after a restart, but no port sharing: no other program
    // may listen on the port beside us and take the token.
    server_->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Every request passes here before routing, whatever its method or path.
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (std::optional<std::string> token = Answer(req, res)) Finish(std::move(token));
        return httplib::Server::HandlerResponse::Handled;
    });
    boundPort_ = port == 0 ? server_->bind_to_any_port(kHost) : (server_->bind_to_port(kHost, port) ? port : -1);
    if (boundPort_ <= 0) {
        server_.reset();
        boundPort_ = 0;
        return false;
    }
    waiting_ = true;
    serveThread_ = std::thread([this] { server_->listen_after_bind(); });
    timerThread_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!wake_.wait_for(lock, timeout, [this] { return finished_; })) {
            lock.unlock();
            Finish(std::nullopt);
        }
    });
    return true;
}

void LoopbackTokenListener::Finish(std::optional<std::string> token) {
    Done done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (finished_) return;
        finished_ = true;
        done = std::move(onDone_);
    }
    wake_.notify_all();
    waiting_ = false;
    // Stops accepting; a request being answered still gets its answer.
    if (server_->is_running()) server_->stop();
    if (done) done(std::move(token));
}

void LoopbackTokenListener::Shutdown() {
    wake_.notify_all();
    if (server_ && serveThread_.joinable()) {
        // A stop before the serving thread is up would be lost: wait for it.
        for (int i = 0; i < 1000 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server_->stop();
    }
    if (timerThread_.joinable()) timerThread_.join();
    if (serveThread_.joinable()) serveThread_.join();
    waiting_ = false;
}

}  // namespace game
