/*
 * Checks how the developer account is found and stored. Load takes values from the environment
 * first, then from a settings file in the given directory, and creates that file with a generated
 * password when it is absent or cannot be parsed. Each test works in its own temporary directory,
 * with the two environment variables cleared before and after.
 */
#include "engine/services/ServiceSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

struct SettingsFixture : ::testing::Test {
    SettingsFixture() {
        // Process id and test name together keep test processes running at the same time out of
        // each other's directory.
        dir = fs::temp_directory_path() / ("svc-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // A value already set on the developer's machine would win over the file and hide what is
        // being tested.
        unsetenv("RUNNER_DEV_EMAIL");
        unsetenv("RUNNER_DEV_PASSWORD");
    }
    ~SettingsFixture() override {
        fs::remove_all(dir);
        unsetenv("RUNNER_DEV_EMAIL");
        unsetenv("RUNNER_DEV_PASSWORD");
    }
    fs::path dir;
};

TEST_F(SettingsFixture, AFreshMachineGetsAGeneratedPasswordKeptForTheUserAlone) {
    auto first = DeveloperAccount::Load(dir);
    EXPECT_EQ(first.email, DeveloperAccount::kDefaultEmail);
    EXPECT_GE(first.password.size(), 24u);
    const fs::path file = dir / ServiceSettings::kFileName;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask keeps the permission bits alone; 0600 is read and write for the owner and nothing
    // for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The same account on the next start; another machine gets another password.
    EXPECT_EQ(DeveloperAccount::Load(dir).password, first.password);
    fs::path other = dir / "other";
    EXPECT_NE(DeveloperAccount::Load(other).password, first.password);
}

TEST_F(SettingsFixture, TheEnvironmentWinsOverTheFileAndAnUnreadableFileIsMadeAnew) {
    fs::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the broken text is on disk
    // before Load reads it.
    std::ofstream(dir / ServiceSettings::kFileName) << "{not json";
    auto made = DeveloperAccount::Load(dir);
    EXPECT_FALSE(made.password.empty());
    setenv("RUNNER_DEV_EMAIL", "me@example.org", 1);
    setenv("RUNNER_DEV_PASSWORD", "from-the-environment", 1);
    auto fromEnv = DeveloperAccount::Load(dir);
    EXPECT_EQ(fromEnv.email, "me@example.org");
    EXPECT_EQ(fromEnv.password, "from-the-environment");
    // Other keys survive a new key being stored.
    ServiceSettings::GetOrCreate(dir, "another", [] { return std::string("x"); });
    // This also shows that the password from the environment was not written over the stored one.
    EXPECT_EQ(ServiceSettings::Get(dir, "developerPassword"), made.password);
}

}  // namespace
}  // namespace engine
