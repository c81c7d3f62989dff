#pragma once
// The game scene with the hosted services faked, and one ordered list of what
// the callbacks received and what the error box showed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/online/OnlineManager.h"
#include "game/profile/PlayerData.h"
#include "tests/game/online/FakeServices.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {

class OnlineTest : public RunCoreTest {
protected:
    void SetUp() override {
        RunCoreTest::SetUp();
        BuildGame();
        Step();
        online = OnlineManager::Instance();
        profile = PlayerData::Instance();
        ASSERT_NE(online, nullptr);
        ASSERT_NE(profile, nullptr);
        sink = engine::Log::AddSink([this](engine::LogLevel, std::string_view text) {
            if (text.rfind("Error box: ", 0) == 0) events.push_back("box: " + std::string(text.substr(11)));
        });
    }
    void TearDown() override {
        engine::Log::RemoveSink(sink);
        RunCoreTest::TearDown();
    }

public:
    // Public: the case tables drive the fixture from free lambdas.
    OnlineManager::Callback Record() {
        return [this](bool ok, const std::string& message) {
            events.push_back(std::string(ok ? "true" : "false") + ", " + message);
        };
    }
    OnlineManager::NumberCallback RecordNumber() {
        return [this](bool ok, const std::string& message, int number) {
            events.push_back(std::string(ok ? "true" : "false") + ", " + message + ", " + std::to_string(number));
        };
    }
    FakeFunctions& functions() { return *fakes.functions; }

    FakeServices fakes;
    // What the callbacks received and the error box showed, in order.
    OnlineManager* online = nullptr;
    PlayerData* profile = nullptr;
    std::vector<std::string> events;
    int sink = 0;
};

}  // namespace game::testing
