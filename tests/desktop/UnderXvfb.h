#pragma once
// Tests that need a real GL context run under a virtual display: without one
// the test binary starts itself again under xvfb-run (1280x720, software GL)
// with the same test filter, and reports that run's result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace desktop_testing {

// In front of a command: a 1280 x 720 virtual screen with software GL.
inline constexpr const char* kUnderXvfb = "LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s \"-screen 0 1280x720x24\" ";

// True when the caller should go on (a display is there). Otherwise the test
// has been run under xvfb-run (or skipped without it) and the caller returns.
inline bool HaveDisplayOrRerun(const std::string& filter) {
    if (std::getenv("DISPLAY")) return true;
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        ADD_FAILURE() << "xvfb-run is not installed";
        return false;
    }
    char self[4096] = {};
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        ADD_FAILURE() << "cannot find the test binary";
        return false;
    }
    std::string cmd = std::string(kUnderXvfb) + self + " --gtest_filter=" + filter + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << filter << " failed under xvfb-run (run it there to see why)";
    return false;
}

// The same for the test that is running now.
inline bool HaveDisplayOrRerunThisTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return HaveDisplayOrRerun(std::string(info->test_suite_name()) + "." + info->name());
}

}  // namespace desktop_testing
