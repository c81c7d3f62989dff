/*
 * Sends a log line to stderr, unless that is switched off, and then to the registered sinks in the
 * order they were added. Joined builds its line and goes through Write like the rest, and
 * LogCapture is itself a sink that copies lines. The sink list can change during delivery: depth
 * and dirty put off the erasing of removed entries until the outermost Write is done.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <algorithm>
#include <deque>
#include <string>
#include <utility>

namespace engine {
namespace {
struct SinkEntry {
    int id;
    Log::Sink sink;
};
// See Trace.cpp: a deque and deferred removal keep a running sink valid.
std::deque<SinkEntry>& Sinks() {
    static std::deque<SinkEntry> sinks;
    return sinks;
}
int depth = 0;
bool dirty = false;
int& NextId() {
    static int next = 1;
    return next;
}
bool& StderrOn() {
    static bool on = true;
    return on;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    if (StderrOn()) {
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    }
    auto& sinks = Sinks();
    ++depth;
    // Indexed, with size() read anew each round: a sink added by a running sink also receives the
    // current line, and push_back would invalidate deque iterators.
    for (size_t i = 0; i < sinks.size(); ++i)
        if (sinks[i].sink) sinks[i].sink(level, text);
    if (--depth == 0 && dirty) {
        sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [](const SinkEntry& e) { return !e.sink; }),
                    sinks.end());
        dirty = false;
    }
}

void Log::Joined(LogLevel level, std::initializer_list<std::string_view> pieces) {
    thread_local std::string buffer;
    thread_local bool inUse = false;
    // A sink that logs while the buffer holds the line being written gets a
    // string of its own.
    std::string own;
    std::string& line = inUse ? own : buffer;
    // Only the outermost call may clear the flag. When a sink calls Joined itself, the inner call
    // finds inUse set, builds its line in own and leaves the flag standing for the outer one.
    const bool outer = !inUse;
    inUse = true;
    line.clear();
    for (std::string_view piece : pieces) line.append(piece);
    Write(level, line);
    if (outer) inUse = false;
}

int Log::AddSink(Sink sink) {
    int id = NextId()++;
    Sinks().push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = Sinks();
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->id == id) {
            if (depth > 0) {
                // Emptied but left in place, so the indices of running loops do not shift; Write
                // skips empty sinks.
                it->sink = nullptr;
                dirty = true;
            } else {
                sinks.erase(it);
            }
            return;
        }
    }
}

void Log::SetStderr(bool on) { StderrOn() = on; }

LogCapture::LogCapture() {
    quietBefore_ = !StderrOn();
    sinkId_ = Log::AddSink([this](LogLevel level, std::string_view text) {
        // Copied, as the view may point into a buffer that the next Joined line overwrites.
        lines_.push_back({level, std::string(text)});
    });
}

// The sink holds a pointer to this object, so it must not outlive it.
LogCapture::~LogCapture() { Log::RemoveSink(sinkId_); }

bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.level == level) ++n;
    return n;
}

}  // namespace engine
