/*
 * Keeps the process's settings in one State object behind S(), most of them through plain
 * accessors. Work that depends on the host goes through replaceable handlers: OpenURL checks and
 * logs the address, then calls the installed opener or spawns xdg-open, while CaptureScreenshot
 * needs a handler to be set. The data directory is picked and created when first read. State is
 * accessed without locking, and the detached thread that waits for the launcher uses only its pid.
 */
#include "engine/core/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {
namespace {

struct State {
    std::string version = "1.0.0";
    Application::Platform platform = Application::Platform::Desktop;
    int targetFrameRate = -1;
    bool playing = true;
    std::filesystem::path dataPath;
    bool dataPathReady = false;
    Application::UrlOpener urlOpener;
    Application::ScreenCaptureHandler captureHandler;
    bool quitRequested = false;
    int exitCode = 0;
};

// A function-local static is built on first use, so settings can be used even while other globals
// are being initialised.
State& S() {
    static State state;
    return state;
}

std::filesystem::path DefaultDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "runner3d";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::filesystem::path(home) / ".local" / "share" / "runner3d";
    // Last resort when neither variable holds an absolute path.
    return std::filesystem::temp_directory_path() / "runner3d";
}

// The URL for a log line: control characters escaped, the query left out
// (sign-in pages may carry one-time values there).
std::string LoggableUrl(std::string_view url) {
    std::string out;
    // Without a '?' find returns npos, so the limit of 200 characters applies; it also keeps a
    // long address from flooding the log.
    for (char c : url.substr(0, std::min<size_t>(url.find('?'), 200))) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            static const char* hex = "0123456789ABCDEF";
            out += "\\x";
            // High four bits first, then the low four: a newline, 0x0A, is logged as \x0A.
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool ValidWebUrl(std::string_view url) {
    size_t rest = 0;
    if (StartsWithNoCase(url, "http://")) rest = 7;
    else if (StartsWithNoCase(url, "https://")) rest = 8;
    else return false;
    if (url.size() == rest || url[rest] == '/') return false;  // no host
    for (char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; unsigned, they pass.
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F) return false;
    }
    return true;
}

bool SpawnXdgOpen(const std::string& url) {
    std::string program = "xdg-open";
    std::string arg = url;
    // argv takes mutable char pointers, hence the local string copies. The null entry ends the
    // list.
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so the message is built from rc and not from
    // errno.
    if (rc != 0) {
        Log::Warning(std::string("Application.OpenURL: xdg-open could not start: ") + std::strerror(rc));
        return false;
    }
    // Reap the launcher so it does not stay a zombie; it exits quickly.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait before the child has ended, so only EINTR repeats it.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

const std::string& Application::version() { return S().version; }
void Application::SetVersion(std::string v) { S().version = std::move(v); }

Application::Platform Application::platform() { return S().platform; }
void Application::SetPlatform(Platform p) { S().platform = p; }

int Application::targetFrameRate() { return S().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }

bool Application::isPlaying() { return S().playing; }
void Application::SetPlaying(bool playing) { S().playing = playing; }

const std::filesystem::path& Application::dataPath() {
    State& s = S();
    if (s.dataPath.empty()) s.dataPath = DefaultDataPath();
    if (!s.dataPathReady) {
        std::error_code ec;
        std::filesystem::create_directories(s.dataPath, ec);
        if (ec) {
            Log::Error("Application: cannot create the data directory " + s.dataPath.string() + ": " +
                       ec.message());
        }
        // Set after a failure too, so the error is logged once per chosen directory and the path
        // is still returned.
        s.dataPathReady = true;
    }
    return s.dataPath;
}

void Application::SetDataPath(std::filesystem::path dir) {
    S().dataPath = std::move(dir);
    // Makes the next dataPath() call create the new directory. An empty path selects the default
    // again.
    S().dataPathReady = false;
}

bool Application::OpenURL(std::string_view url) {
    if (!ValidWebUrl(url)) {
        Log::Warning("Application.OpenURL: refused \"" + LoggableUrl(url) +
                     "\" (only http:// and https:// without spaces or control characters)");
        return false;
    }
    // The opener and the spawn take a std::string, and a string_view need not end in a null.
    const std::string text(url);
    Log::Info("Application.OpenURL: " + LoggableUrl(url));
    if (S().urlOpener) return S().urlOpener(text);
    return SpawnXdgOpen(text);
}

void Application::SetUrlOpener(UrlOpener opener) { S().urlOpener = std::move(opener); }

bool Application::CaptureScreenshot(const std::filesystem::path& path) {
    if (!S().captureHandler) {
        Log::Warning("Application.CaptureScreenshot: no screen to capture (" + path.string() + ")");
        return false;
    }
    if (path.empty()) {
        Log::Warning("Application.CaptureScreenshot: empty file name");
        return false;
    }
    // A relative "shot.png" lands in the data directory, and calling dataPath() here also attempts
    // to create that directory first.
    const std::filesystem::path target = path.is_absolute() ? path : dataPath() / path;
    return S().captureHandler(target);
}

void Application::SetScreenCaptureHandler(ScreenCaptureHandler handler) {
    S().captureHandler = std::move(handler);
}

void Application::Quit(int exitCode) {
    S().quitRequested = true;
    S().exitCode = exitCode;
}
bool Application::quitRequested() { return S().quitRequested; }
int Application::exitCode() { return S().exitCode; }
// Resets the code along with the request, so a later run does not inherit the earlier exit code.
void Application::ClearQuitRequest() {
    S().quitRequested = false;
    S().exitCode = 0;
}

}  // namespace engine
