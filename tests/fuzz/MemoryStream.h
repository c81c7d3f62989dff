#pragma once
// One connection's bytes for the HTTP server's stream entry, without a
// socket: reads give the input, writes are kept in `out`.
#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include <httplib.h>

namespace fuzz {

class MemoryStream : public httplib::Stream {
public:
    MemoryStream(std::string_view in, int localPort) : in_(in), localPort_(localPort) {}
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
        port = localPort_;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

    // The answer after the interim one an "Expect: 100-continue" request gets first.
    std::string_view Answer() const {
        std::string_view answer(out);
        constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        if (answer.substr(0, kContinue.size()) == kContinue) answer.remove_prefix(kContinue.size());
        return answer;
    }

    std::string out;

private:
    std::string_view in_;
    size_t at_ = 0;
    int localPort_;
};

}  // namespace fuzz
