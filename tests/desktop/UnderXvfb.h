#pragma once
// Tests that need a real GL context run under a virtual display: without one
// the test binary starts itself again on a virtual screen of its own
// (scripts/under-xvfb: 1280x720, software GL) with the same test filter, and
// reports that run's result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace desktop_testing {

// In front of a command: a 1280 x 720 virtual screen of the command's own
// with software GL (tests run side by side never share one).
inline constexpr const char* kUnderXvfb = "LIBGL_ALWAYS_SOFTWARE=1 '" RUNNER_SOURCE_DIR "/scripts/under-xvfb' ";

// Whether a virtual screen can be started here.
inline bool HaveXvfb() { return std::system("command -v Xvfb >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") == 0; }

// This test binary run again on a virtual screen with `filter`: its exit
// status (-1: the binary was not found), and all it printed into `output`.
inline int RerunOnVirtualScreen(const std::string& filter, std::string* output) {
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        *output = "cannot find the test binary";
        return -1;
    }
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("desktop-test-" + std::to_string(::getpid()) + ".log");
    const std::string cmd = std::string(kUnderXvfb) + self + " --gtest_filter=" + filter + " >" + log.string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    std::stringstream out;
    out << std::ifstream(log).rdbuf();
    std::error_code ec;
    std::filesystem::remove(log, ec);
    *output = out.str();
    return rc;
}

// True when the caller should go on (a display is there). Otherwise the test
// has been run on a virtual screen (or failed without one) and the caller returns.
inline bool HaveDisplayOrRerun(const std::string& filter) {
    if (std::getenv("DISPLAY")) return true;
    if (!HaveXvfb()) {
        ADD_FAILURE() << "Xvfb is not installed (scripts/setup installs it)";
        return false;
    }
    std::string output;
    EXPECT_EQ(RerunOnVirtualScreen(filter, &output), 0) << filter << " failed on a virtual screen:\n" << output;
    return false;
}

// The same for the test that is running now.
inline bool HaveDisplayOrRerunThisTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return HaveDisplayOrRerun(std::string(info->test_suite_name()) + "." + info->name());
}

}  // namespace desktop_testing
