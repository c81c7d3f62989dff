#pragma once
// A runner-services process for a test: started on a free loopback port of
// 127.0.0.1 (port 0), its address read from the line it prints, stopped by
// its own process id. Every wait is bounded.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

class ServicesProcess {
public:
    ServicesProcess(const std::filesystem::path& dataDir, const std::filesystem::path& logDir,
                    std::vector<std::string> extra = {}) {
        const std::filesystem::path out = logDir / "services.out", err = logDir / "services.err";
        std::filesystem::remove(out);
        std::vector<std::string> args = {RUNNER_SERVICES_BIN, "--data-dir", dataDir.string(), "--listen", "127.0.0.1:0"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ::dup2(o, 1);
            ::dup2(e, 2);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // Up to 10 s for the listening line.
        for (int i = 0; i < 200 && port_ == 0; ++i) {
            std::ifstream in(out);
            std::string line;
            while (std::getline(in, line)) {
                const std::string mark = "listening on 127.0.0.1:";
                if (auto at = line.find(mark); at != std::string::npos) port_ = std::stoi(line.substr(at + mark.size()));
            }
            if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~ServicesProcess() { Stop(SIGKILL); }
    ServicesProcess(const ServicesProcess&) = delete;
    ServicesProcess& operator=(const ServicesProcess&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Sends the signal and waits up to 10 s for the exit; the exit status, or -1.
    int Stop(int signal) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, signal);
        int status = 0;
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return -1;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace e2e
