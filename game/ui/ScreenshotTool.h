#pragma once
// A developer button that saves the screen as "<customFilename>_<local time
// yyyyMMdd_HHmmss>.png" in the data folder. Where nothing is drawn (the
// headless runner) the engine has no screen to capture: the log says so and
// no file is written.
#include <chrono>
#include <string>

#include "engine/core/Component.h"

namespace game {

class ScreenshotTool : public engine::Component {
public:
    static constexpr const char* kFileNameFormat = "{0}_{1:yyyyMMdd_HHmmss}.png";

    std::string customFilename = "Screenshot";

    static std::string FileName(const std::string& name, std::chrono::system_clock::time_point localTime);
    // The file name used, whether or not a screen was there to capture.
    std::string Capture();
};

}  // namespace game
