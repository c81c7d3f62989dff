#pragma once
// The game scene with its canvas, stepped at 1/120 s, with the trace kept:
// the "ui" records of panels shown, hidden and texts set, and the "sfx"
// records of the sounds the interface plays.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/l10n/Localization.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIPath.h"
#include "game/ui/UIManager.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {

class UiTest : public RunCoreTest {
protected:
    struct Record {
        std::string kind;
        engine::Json fields;
    };

    void SetUp() override {
        RunCoreTest::SetUp();
        engine::Localization::Reset();
        sink_ = engine::Trace::AddSink([this](std::string_view kind, const engine::Json& fields) {
            records.push_back({std::string(kind), fields});
        });
    }
    void TearDown() override {
        engine::Trace::RemoveSink(sink_);
        engine::Localization::Reset();
        RunCoreTest::TearDown();
    }

    // The game scene built and started (one frame: every Start has run).
    UIManager& Shell() {
        BuildGame();
        Step();
        UIManager* shell = UIManager::Instance();
        EXPECT_NE(shell, nullptr);
        return *shell;
    }

    static engine::GameObject* At(const std::string& path) { return engine::UIPath::Find(path); }
    static bool Shown(const engine::Ref<engine::GameObject>& panel) { return panel && panel->activeInHierarchy(); }
    static bool Shown(const std::string& path) {
        engine::GameObject* go = At(path);
        return go && go->activeInHierarchy();
    }
    bool Click(const std::string& path) {
        std::string error;
        const bool ok = engine::UIPath::Click(path, &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }

    // Clip names of the sounds played since the last Clear.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> clips;
        for (const Record& r : records)
            if (r.kind == "sfx") clips.push_back(r.fields.value("clip", ""));
        return clips;
    }
    int Count(const std::string& kind, const std::string& key, const std::string& value) const {
        int n = 0;
        for (const Record& r : records)
            if (r.kind == kind && r.fields.contains(key) && r.fields[key].is_string() && r.fields[key] == value) ++n;
        return n;
    }
    void Clear() { records.clear(); }

    std::vector<Record> records;
    engine::LogCapture log;

private:
    int sink_ = 0;
};

}  // namespace game::testing
