/*
 * Builds a time-stamped file name, asks the engine to capture the screen under it and logs the
 * outcome.
 */
#include "game/ui/ScreenshotTool.h"

#include "engine/core/Application.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace game {

std::string ScreenshotTool::FileName(const std::string& name, std::chrono::system_clock::time_point localTime) {
    return engine::Format::Composite(kFileNameFormat, name, localTime);
}

std::string ScreenshotTool::Capture() {
    // The name is built once, so the capture, the log and the returned value agree even if the
    // second changes meanwhile.
    const std::string file = FileName(customFilename, std::chrono::system_clock::now());
    if (engine::Application::CaptureScreenshot(file))
        engine::Log::Info("📸 บันทึกภาพหน้าจอ: " + file);
    else
        engine::Log::Warning("⚠️ no screen to capture (nothing is drawn in this build): " + file + " not written");
    return file;
}

}  // namespace game
