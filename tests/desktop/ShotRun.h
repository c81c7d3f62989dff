#pragma once
// The window game run under Xvfb from a test's own folder, its last frame read
// back as a picture. The folder, <temp>/<tag>-<pid>, is emptied before each
// test and removed after it; a failed test leaves it (pictures and logs) for
// reading.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/sdl/Png.h"
#include "tests/desktop/UnderXvfb.h"

namespace shot {

class ShotTest : public ::testing::Test {
protected:
    explicit ShotTest(const std::string& tag)
        : dir_(std::filesystem::temp_directory_path() / (tag + "-" + std::to_string(::getpid()))) {}

    void SetUp() override {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        if (!HasFailure()) std::filesystem::remove_all(dir_, ec);
    }

    // The window game under Xvfb with `args`; all it prints goes to `log`.
    static int RunGame(const std::string& args, const std::filesystem::path& log) {
        const std::string cmd =
            std::string(desktop_testing::kUnderXvfb) + RUNNER_BIN + " " + args + " >" + log.string() + " 2>&1";
        return std::system(cmd.c_str());
    }

    // The game on `script` for `seconds`, with `name`'s own data folder and
    // `options` of the runner's, and its last frame.
    engine::PngImage Shoot(const std::string& name, const std::string& script, double seconds,
                           const std::string& options = "") {
        const std::filesystem::path data = dir_ / name, lines = dir_ / (name + ".jsonl"), out = dir_ / (name + ".png");
        std::filesystem::create_directories(data);
        std::ofstream(lines) << script;
        EXPECT_EQ(RunGame("--screenshot " + out.string() + " --seconds " + std::to_string(seconds) + options +
                              " --data-dir " + data.string() + " --script " + lines.string(),
                          dir_ / (name + ".log")),
                  0)
            << name;
        engine::PngImage img;
        std::string error;
        EXPECT_TRUE(engine::Png::Read(out, &img, &error)) << error;
        return img;
    }

    const std::filesystem::path dir_;
};

}  // namespace shot
