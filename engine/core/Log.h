#pragma once
// Developer log: three levels, written to stderr and to every attached sink
// (the headless trace, test captures). Never shown to players.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);
    // A line joined from pieces in a buffer each thread keeps between lines:
    // a line logged again and again in play allocates nothing once the
    // buffer has grown to it.
    static void Joined(LogLevel level, std::initializer_list<std::string_view> pieces);

    // Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Headless runs and tests can keep stderr quiet.
    static void SetStderr(bool on);
};

// Records every log line while it lives; tests use it to check warnings.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    int Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    int sinkId_ = 0;
    bool quietBefore_ = false;
};

}  // namespace engine
