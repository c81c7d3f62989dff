/*
 * Checks the static Application settings and its links to the desktop: data folder, URL opening,
 * screenshots and the quit flag. Opening and capturing go through replaceable callbacks, so the
 * tests install recorders and look at what reached them. One test removes the opener to see the
 * real process start, with a script standing in for the system command. As the state belongs to
 * the whole process, TearDown or the test itself puts back what was changed.
 */
#include "engine/core/Application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable, or unsets it for a null value, and puts the former state back when
// the scope ends. The environment is shared by the whole process, so the change reaches other code
// while the object lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied before setenv runs, because the pointer from getenv may stop being valid once the
        // variable changes.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_.c_str(), old_->c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_;
    // Empty means the variable did not exist, which differs from one set to an empty string; the
    // destructor then unsets it.
    std::optional<std::string> old_;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folder. The folder is only cleared here; a test that needs it has to create it.
        dir_ = fs::temp_directory_path() /
               ("app_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        Log::SetStderr(false);
        // Records the URL so that no browser starts. Returning true counts as opened.
        Application::SetUrlOpener([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // Takes off the callbacks, which refer to this fixture or to locals of a test and must not
        // outlive them.
        Application::SetUrlOpener(nullptr);
        Application::SetScreenCaptureHandler(nullptr);
        Application::SetDataPath({});
        Application::ClearQuitRequest();
        Log::SetStderr(true);
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::vector<std::string> opened_;
};

TEST_F(ApplicationTest, Settings) {
    EXPECT_EQ(Application::version(), "1.0.0");
    Application::SetVersion("1.2.3");
    EXPECT_EQ(Application::version(), "1.2.3");
    // TearDown does not reset version, platform or frame rate, so this test puts the defaults back
    // itself.
    Application::SetVersion("1.0.0");

    EXPECT_EQ(Application::platform(), Application::Platform::Desktop);
    Application::SetPlatform(Application::Platform::Phone);
    EXPECT_EQ(Application::platform(), Application::Platform::Phone);
    Application::SetPlatform(Application::Platform::Desktop);

    EXPECT_EQ(Application::targetFrameRate(), -1);
    Application::SetTargetFrameRate(60);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    Application::SetTargetFrameRate(-1);

    EXPECT_TRUE(Application::isPlaying());
}

TEST_F(ApplicationTest, DataPathDefaultsAndCreation) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", dir_.c_str());
        // An empty path asks for the default again, so it has to be set after the variables it is
        // worked out from.
        Application::SetDataPath({});
        EXPECT_EQ(Application::dataPath(), dir_ / "runner3d");
        EXPECT_TRUE(fs::is_directory(dir_ / "runner3d"));
    }
    {
        // A relative XDG_DATA_HOME does not count, and the path falls back to .local/share below
        // HOME.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        ScopedEnv home("HOME", dir_.c_str());
        Application::SetDataPath({});
        EXPECT_EQ(Application::dataPath(), dir_ / ".local" / "share" / "runner3d");
        EXPECT_TRUE(fs::is_directory(Application::dataPath()));
    }
    // A given path is used as it stands, without "runner3d" appended, and is created as well.
    Application::SetDataPath(dir_ / "given");
    EXPECT_EQ(Application::dataPath(), dir_ / "given");
    EXPECT_TRUE(fs::is_directory(dir_ / "given"));
}

TEST_F(ApplicationTest, OpenUrlAcceptsOnlyWebUrls) {
    struct Case {
        std::string url;
        bool ok;
    };
    // The scheme may be in upper case, a host must follow it, and blanks and control characters
    // are refused anywhere, while bytes above 0x7F pass. The row with the zero byte gives its
    // length, 20 characters plus the zero and the x, because a plain literal would end at the
    // zero.
    const Case cases[] = {
        {"https://example.com/login?port=5000", true},
        {"http://127.0.0.1:8080/", true},
        {"HTTPS://example.com", true},
        {"https://example.com/\xE0\xB9\x84", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n--help", false},
        {"https://example.com/\t", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/\x7F", false},
        {" https://example.com", false},
        {"https://example.com; rm -rf ~", false},
        {"example.com", false},
    };
    for (const auto& c : cases) {
        opened_.clear();
        LogCapture log;
        EXPECT_EQ(Application::OpenURL(c.url), c.ok) << c.url;
        if (c.ok) {
            ASSERT_EQ(opened_.size(), 1u) << c.url;
            EXPECT_EQ(opened_[0], c.url);
            EXPECT_EQ(log.Count(LogLevel::Warning), 0) << c.url;
        } else {
            EXPECT_TRUE(opened_.empty()) << c.url;
            EXPECT_EQ(log.Count(LogLevel::Warning), 1) << c.url;
            // Some refused URLs contain a line break, which must not split the warning over two
            // lines.
            for (const auto& line : log.lines()) EXPECT_EQ(line.text.find('\n'), std::string::npos);
        }
    }
}

// With no opener installed the URL goes to "xdg-open" from PATH as one
// argument; a stand-in script records what it got.
TEST_F(ApplicationTest, OpenUrlSpawnsXdgOpenWithOneArgument) {
    Application::SetUrlOpener(nullptr);
    // SetUp only removed the folder, so the script needs it made first.
    fs::create_directories(dir_);
    const fs::path record = dir_ / "argv.txt";
    {
        std::ofstream script(dir_ / "xdg-open");
        // The script writes to a .tmp file and then renames it, so once the record exists it is
        // complete and the waiting loop cannot read half of it.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << record.string() << ".tmp\"\nmv \""
               << record.string() << ".tmp\" \"" << record.string() << "\"\n";
    }
    fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
    ScopedEnv path("PATH", (dir_.string() + ":/usr/bin:/bin").c_str());
    // Holds characters a shell would act on. If the URL went through one, the touch would create
    // the file "x", which is checked at the end; ${IFS} takes the place of a blank, which would be
    // refused.
    const std::string url = "https://example.com/a?b=1&c=$(touch${IFS}" + (dir_ / "x").string() + ")';`\"";
    ASSERT_TRUE(Application::OpenURL(url));
    // OpenURL may return before the script is done, so this polls for up to 500 * 10 ms = 5 s.
    for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(fs::exists(dir_ / "x"));
}

TEST_F(ApplicationTest, OpenUrlReportsTheOpenersResult) {
    Application::SetUrlOpener([](const std::string&) { return false; });
    EXPECT_FALSE(Application::OpenURL("https://example.com"));
}

TEST_F(ApplicationTest, ScreenshotNeedsAHandler) {
    {
        LogCapture log;
        // With no handler the call fails with one warning.
        EXPECT_FALSE(Application::CaptureScreenshot("shot.png"));
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    }
    std::vector<fs::path> captured;
    Application::SetScreenCaptureHandler([&](const fs::path& p) {
        captured.push_back(p);
        return true;
    });
    // The data folder must be set first, since a relative name is resolved against it; the
    // absolute path passes through unchanged.
    Application::SetDataPath(dir_);
    EXPECT_TRUE(Application::CaptureScreenshot("Screenshot_20240131_235959.png"));
    EXPECT_TRUE(Application::CaptureScreenshot(dir_ / "abs.png"));
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(captured[0], dir_ / "Screenshot_20240131_235959.png");  // relative: in the data folder
    EXPECT_EQ(captured[1], dir_ / "abs.png");
}

TEST_F(ApplicationTest, QuitSetsAFlag) {
    EXPECT_FALSE(Application::quitRequested());
    // Only a flag and an exit code are set and the process runs on. The code is 0 unless given,
    // and a second call replaces it.
    Application::Quit();
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_EQ(Application::exitCode(), 0);
    Application::Quit(3);
    EXPECT_EQ(Application::exitCode(), 3);
    Application::ClearQuitRequest();
    EXPECT_FALSE(Application::quitRequested());
}

}  // namespace
}  // namespace engine
