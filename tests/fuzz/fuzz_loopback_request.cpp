// The desktop sign-in's loopback listener on arbitrary request bytes: the
// HTTP server it runs reads them from memory as from a connection and the
// listener's answer decides. Only a GET of "/" carrying a non-empty token is
// answered 200 and hands the token over; anything else is answered 4xx.
#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <httplib.h>

#include "engine/core/Log.h"
#include "game/online/LoopbackTokenListener.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// One connection's bytes: reads give the input, writes are kept.
class MemoryStream : public httplib::Stream {
public:
    explicit MemoryStream(std::string_view in) : in_(in) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, in_.size() - at_);
        std::memcpy(ptr, in_.data() + at_, n);
        at_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = game::LoopbackTokenListener::kPort;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

    std::string out;

private:
    std::string_view in_;
    size_t at_ = 0;
};

// The listener's server without its socket: requests are served from a stream.
class StreamServer : public httplib::Server {
public:
    StreamServer() {
        set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            token = game::LoopbackTokenListener::Answer(req, res);
            method = req.method;
            path = req.path;
            return HandlerResponse::Handled;
        });
    }
    bool Serve(MemoryStream& stream) {
        bool closed = false;
        return process_request(stream, true, closed, nullptr);
    }

    std::optional<std::string> token;
    std::string method, path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    static StreamServer server;
    server.token.reset();
    server.method.clear();
    server.path.clear();
    MemoryStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
    server.Serve(stream);

    // An "Expect: 100-continue" request first gets the interim answer.
    std::string_view answer(stream.out);
    constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    if (answer.substr(0, kContinue.size()) == kContinue) answer.remove_prefix(kContinue.size());
    if (server.token) {
        fuzz::Check(!server.token->empty(), "a handed-over token is not empty");
        fuzz::Check(server.method == "GET" && server.path == "/", "only GET / hands a token over");
        fuzz::Check(answer.substr(0, 13) == "HTTP/1.1 200 ", "the hand-back is answered 200", answer);
    } else if (!answer.empty()) {
        fuzz::Check(answer.substr(0, 10) == "HTTP/1.1 4", "anything else is answered 4xx", answer);
    }
    return 0;
}
