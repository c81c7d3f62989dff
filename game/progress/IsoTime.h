#pragma once
// The run record's time text and the clock it reads. The record's times are
// ISO 8601 with seven fractional digits (100 ns ticks) and a Z:
// 2026-12-20T06:12:34.5678901Z. Tests set the clock to a fixed instant.
#include <chrono>
#include <functional>
#include <string>

namespace game {

class IsoTime {
public:
    using Clock = std::chrono::system_clock;

    IsoTime() = delete;

    static std::string Format(Clock::time_point t);
    // The current UTC time (or the test clock's), `hoursAhead` added.
    static std::string UtcNow(int hoursAhead = 0);

    // Null restores the system clock.
    static void SetClock(std::function<Clock::time_point()> clock);
    static Clock::time_point Now();
};

}  // namespace game
