/*
 * Formats a time point by splitting it into a calendar day and the ticks since midnight. UtcNow
 * reads through Now, which prefers the replacement clock over the system one.
 */
#include "game/progress/IsoTime.h"

#include <cstdio>

namespace game {

namespace {
std::function<IsoTime::Clock::time_point()>& ClockFn() {
    static std::function<IsoTime::Clock::time_point()> fn;
    return fn;
}
}  // namespace

std::string IsoTime::Format(Clock::time_point t) {
    using namespace std::chrono;
    using Ticks = duration<long long, std::ratio<1, 10'000'000>>;
    // floor rounds towards the earlier day, so the time of day stays non-negative even before
    // 1970. For 06:12:34.5678901 the ticks are 223545678901: second 22354 and fraction 5678901.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const auto inDay = duration_cast<Ticks>(t - day);
    const long long ticks = inDay.count();
    const long long secondsOfDay = ticks / 10'000'000;
    const long long fraction = ticks % 10'000'000;
    char text[96];  // room for any value the compiler cannot rule out
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%07lldZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), secondsOfDay / 3600,
                  secondsOfDay / 60 % 60, secondsOfDay % 60, fraction);
    return text;
}

// The hours are added before formatting, so the date rolls over: 23:30 plus 7 is 06:30 the next
// day.
std::string IsoTime::UtcNow(int hoursAhead) { return Format(Now() + std::chrono::hours(hoursAhead)); }

void IsoTime::SetClock(std::function<Clock::time_point()> clock) { ClockFn() = std::move(clock); }

IsoTime::Clock::time_point IsoTime::Now() { return ClockFn() ? ClockFn()() : Clock::now(); }

}  // namespace game
