#pragma once
// Writes the run trace as JSON Lines: {"t", "frame", "kind", ...fields}.
// Attach() makes it a sink of engine::Trace and engine::Log (kind "log" with
// "level" and "text"). Records are buffered and written in blocks; Close()
// (or the destructor) flushes. "t" and "frame" come from the clock function,
// read at each record.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace runner {

class TraceWriter {
public:
    struct Clock {
        double t = 0;
        long long frame = 0;
    };
    using ClockFn = std::function<Clock()>;

    TraceWriter() = default;
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // False with the reason when the file cannot be created.
    bool Open(const std::string& path, ClockFn clock, std::string* error);
    bool isOpen() const { return file_ != nullptr; }
    void Attach();
    void Detach();

    // fields: an object merged after t, frame, kind; anything else goes under "value".
    void Write(std::string_view kind, const nlohmann::ordered_json& fields);
    // False when a write failed since Open.
    bool Flush();
    bool Close();
    bool failed() const { return failed_; }

private:
    void WriteBuffered(const std::string& line);

    std::FILE* file_ = nullptr;
    std::string path_;
    ClockFn clock_;
    std::string buffer_;
    int traceSink_ = 0;
    int logSink_ = 0;
    bool failed_ = false;
};

}  // namespace runner
