#pragma once
// Process-wide application settings and services: the version the server's
// version test compares with, the platform the game branches on, the frame
// rate wish, the data directory (prefs, records), opening web pages, screen
// capture and the quit request the main loop polls. Main thread only.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Application {
public:
    enum class Platform { Desktop, Phone, Editor };

    Application() = delete;

    // One setting, default "1.0.0"; compared as text with the server's version.
    static const std::string& version();
    static void SetVersion(std::string v);

    static Platform platform();
    static void SetPlatform(Platform p);

    // -1: no wish (the desktop follows vsync, headless its fixed step).
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // True in the player (default); the main loop or a test may change it.
    static bool isPlaying();
    static void SetPlaying(bool playing);

    // Default $XDG_DATA_HOME/runner3d (when absolute), else
    // ~/.local/share/runner3d. Created on the first call after it is chosen.
    static const std::filesystem::path& dataPath();
    static void SetDataPath(std::filesystem::path dir);

    // Opens an "http://" or "https://" URL (no spaces or control characters)
    // with xdg-open, the URL as one argument, never through a shell. Anything
    // else logs a warning and returns false. True means it was handed over.
    static bool OpenURL(std::string_view url);
    // Replaces the launcher (tests); an empty function restores xdg-open.
    using UrlOpener = std::function<bool(const std::string&)>;
    static void SetUrlOpener(UrlOpener opener);

    // Writes the next drawn frame to a PNG through the handler the desktop
    // front end installs; a relative path is taken inside dataPath(). Without a
    // handler: a warning and false.
    using ScreenCaptureHandler = std::function<bool(const std::filesystem::path&)>;
    static bool CaptureScreenshot(const std::filesystem::path& path);
    static void SetScreenCaptureHandler(ScreenCaptureHandler handler);

    // Asks the main loop to end after the current frame.
    static void Quit(int exitCode = 0);
    static bool quitRequested();
    static int exitCode();
    static void ClearQuitRequest();
};

}  // namespace engine
