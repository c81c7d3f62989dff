// The desktop sign-in's loopback listener on arbitrary request bytes: the
// HTTP server it runs reads them from memory as from a connection and the
// listener's answer decides. Only a GET of "/" carrying a non-empty token is
// answered 200 and hands the token over; anything else is answered 4xx.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <httplib.h>

#include "engine/core/Log.h"
#include "game/online/LoopbackTokenListener.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/MemoryStream.h"

namespace {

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
    bool Serve(fuzz::MemoryStream& stream) {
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
    fuzz::MemoryStream stream(std::string_view(reinterpret_cast<const char*>(data), size),
                              game::LoopbackTokenListener::kPort);
    server.Serve(stream);
    const std::string_view answer = stream.Answer();
    if (server.token) {
        fuzz::Check(!server.token->empty(), "a handed-over token is not empty");
        fuzz::Check(server.method == "GET" && server.path == "/", "only GET / hands a token over");
        fuzz::Check(answer.substr(0, 13) == "HTTP/1.1 200 ", "the hand-back is answered 200", answer);
    } else if (!answer.empty()) {
        fuzz::Check(answer.substr(0, 10) == "HTTP/1.1 4", "anything else is answered 4xx", answer);
    }
    return 0;
}
