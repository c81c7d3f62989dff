// Lines joined from pieces in the log's own buffer: the pieces in order, and a
// sink that logs such a line while one is being written leaves both whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

TEST(LogTest, JoinedLinesStayWholeWhenASinkLogsAnotherOneMeanwhile) {
    bool nested = false;
    // Added before the capture: it logs before the capture reads the outer line.
    const int echo = Log::AddSink([&](LogLevel, std::string_view text) {
        if (nested || text.find("pickup") == std::string_view::npos) return;
        nested = true;
        Log::Joined(LogLevel::Warning, {"seen: ", text.substr(0, 6)});
        nested = false;
    });
    LogCapture capture;
    const std::string name = "MagnetItem with a name longer than any short buffer";
    Log::Joined(LogLevel::Info, {name, ": pickup on the ground"});
    Log::Joined(LogLevel::Info, {"", "second", ""});
    Log::RemoveSink(echo);

    std::vector<std::string> texts;
    for (const auto& l : capture.lines()) texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"seen: Magnet", name + ": pickup on the ground", "second"}));
    ASSERT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(capture.lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(capture.lines()[1].level, LogLevel::Info);
}

}  // namespace
}  // namespace engine
