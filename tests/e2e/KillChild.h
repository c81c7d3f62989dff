#pragma once
// What the crash-safety tests of stored data share: a child process killed
// with SIGKILL at a chosen moment of its work, and the game started on the
// data folder it leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace e2e {

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Forks a child that runs `work(readyFd)`: it writes one byte to readyFd when
// the write under test begins and returns its exit status (0: done). The
// parent kills it `delay` after that byte unless it has ended by then (no
// delay: let it end). Returns the microseconds from ready to its end.
inline long long RunChildAndKillAfter(const std::function<int(int readyFd)>& work,
                                      std::optional<std::chrono::microseconds> delay, bool* killed) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::_exit(work(fds[1]));
    }
    ::close(fds[1]);
    char ready = 0;
    EXPECT_EQ(::read(fds[0], &ready, 1), 1) << "the child ended before it was ready";
    ::close(fds[0]);
    const auto start = std::chrono::steady_clock::now();
    if (delay) {
        std::this_thread::sleep_for(*delay);
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    *killed = WIFSIGNALED(status);
    if (!*killed) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the child could not write";
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

inline bool SignalReady(int readyFd) {
    const char ready = 'r';
    return ::write(readyFd, &ready, 1) == 1;
}

// The headless runner started on a data folder for a moment: its dump, or
// a discarded value (with a failure) when it did not exit 0. Without
// `checkLeaks` the sanitizer build skips its leak scan at the runner's exit
// (a third of a start there): for the many starts of one test after its
// first, which start the same game on the same few files.
inline nlohmann::ordered_json GameDumpFrom(const std::filesystem::path& dataDir, const std::filesystem::path& dump,
                                           bool checkLeaks = true) {
    const std::string env = checkLeaks ? "" : "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ";
    const std::string cmd = env + std::string(RUNNER_BIN) + " --headless --seconds 0.05 --data-dir " +
                            dataDir.string() + " --dump " + dump.string() + " 2>/dev/null";
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << cmd;
    if (rc != 0) return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    return nlohmann::ordered_json::parse(ReadAll(dump), nullptr, false);
}

}  // namespace e2e
