// The preference file under a hard kill: a child process rewrites it and is
// killed with SIGKILL at seeded random points of the write. Each time the
// file is the old or the new version byte for byte, and the game starts from
// it with that version's music volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/HeadlessRun.h"
#include "e2e/KillChild.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kKills = 200;
constexpr int kFiller = 4000;  // entries besides the volume: a write of some 300 KB
constexpr float kOldVolume = 0.3f, kNewVolume = 0.7f;

// Makes the store one version: the music volume and its own filler entries.
void FillVersion(bool newVersion) {
    engine::Prefs::DeleteAll();
    engine::Prefs::SetFloat("MusicVolume", newVersion ? kNewVolume : kOldVolume);
    const std::string prefix = newVersion ? "New_" : "Old_";
    for (int i = 0; i < kFiller; ++i) engine::Prefs::SetString(prefix + std::to_string(i), std::string(40, 'v'));
}

// The child: loads the old version, tells the parent, writes the new one.
int RewriteInChild(const fs::path& file, int readyFd) {
    engine::Log::SetStderr(false);
    engine::Prefs::Load(file);
    FillVersion(true);
    if (!e2e::SignalReady(readyFd)) return 3;
    return engine::Prefs::Save() ? 0 : 4;
}

class PrefsCrashSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = dir_ / "data" / "prefs.json";
        engine::Log::SetStderr(false);
    }
    void TearDown() override { engine::Log::SetStderr(true); }

    // One version written the ordinary way; returns its text.
    std::string WriteVersion(bool newVersion) {
        fs::remove_all(file_.parent_path());
        engine::Prefs::Load(file_);
        FillVersion(newVersion);
        EXPECT_TRUE(engine::Prefs::Save());
        return e2e::ReadAll(file_);
    }

    long long RewriteAndKillAfter(std::optional<std::chrono::microseconds> delay, bool* killed) {
        return e2e::RunChildAndKillAfter([this](int readyFd) { return RewriteInChild(file_, readyFd); }, delay,
                                         killed);
    }

    // The runner with this data folder: the music volume it read. Its first
    // start in the test is checked for leaks, as every run is.
    float GameMusicVolume() {
        const Json d = e2e::GameDumpFrom(file_.parent_path(), dir_ / "dump.json", starts_++ == 0);
        if (d.is_discarded() || !d.contains("audio") || !d["audio"]["musicVolume"].is_number()) {
            ADD_FAILURE() << "no music volume in the dump";
            return -1.f;
        }
        return d["audio"]["musicVolume"].get<float>();
    }

    const e2e::TestFolder dir_{"prefs_crash"};
    fs::path file_;
    int starts_ = 0;
};

TEST_F(PrefsCrashSafetyTest, KilledWriteLeavesTheOldOrTheNewVersionAndTheGameStarts) {
    const std::string newText = WriteVersion(true);
    const std::string oldText = WriteVersion(false);
    ASSERT_NE(oldText, newText);

    // How long a whole rewrite takes here; kill points spread over three times that.
    bool killed = false;
    long long writeMicros = 0;
    for (int i = 0; i < 3; ++i) {
        WriteVersion(false);
        writeMicros = std::max(writeMicros, RewriteAndKillAfter(std::nullopt, &killed));
        ASSERT_FALSE(killed);
        ASSERT_EQ(e2e::ReadAll(file_), newText);
    }

    std::mt19937 rng(20261227);
    std::uniform_int_distribution<long long> delay(0, 3 * std::max(writeMicros, 1000LL));
    int sawOld = 0, sawNew = 0;
    for (int k = 0; k < kKills; ++k) {
        SCOPED_TRACE(k);
        WriteVersion(false);
        RewriteAndKillAfter(std::chrono::microseconds(delay(rng)), &killed);
        const std::string text = e2e::ReadAll(file_);
        const bool isOld = text == oldText, isNew = text == newText;
        ASSERT_TRUE(isOld || isNew) << "a mix of " << text.size() << " bytes";
        sawOld += isOld;
        sawNew += isNew;
        EXPECT_FALSE(fs::exists(file_.string() + ".bad"));
        EXPECT_FLOAT_EQ(GameMusicVolume(), isOld ? kOldVolume : kNewVolume);
    }
    RecordProperty("killedBeforeRename", sawOld);
    RecordProperty("killedAfterRename", sawNew);
    // The kill points fell before and after the rename, not all on one side.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

}  // namespace
