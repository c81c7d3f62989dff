/*
 * Turns trace events and log lines into one JSON object per line of a file. Open has to succeed
 * before Attach, which subscribes the writer to both sinks; the sinks call Write, which stamps
 * each record and adds it to a memory buffer that Flush moves to the file. Close takes the sinks
 * off first, then flushes and closes the file. A failed write stays recorded in failed_ until the
 * next successful Open.
 */
#include "apps/runner/TraceWriter.h"

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace runner {
namespace {
constexpr size_t kBlock = 1 << 16;
}

TraceWriter::~TraceWriter() { Close(); }

bool TraceWriter::Open(const std::string& path, ClockFn clock, std::string* error) {
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        if (error) *error = "cannot write trace " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    clock_ = std::move(clock);
    // A flush comes once the buffer reaches one block, so the second block is room for the record
    // that crosses the mark: 65,000 bytes plus a record of 1,000 pass 65,536 without growing the
    // string.
    buffer_.reserve(kBlock * 2);
    failed_ = false;
    return true;
}

void TraceWriter::Attach() {
    if (!file_ || traceSink_) return;
    traceSink_ = engine::Trace::AddSink(
        [this](std::string_view kind, const engine::Json& fields) { Write(kind, fields); });
    logSink_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
        Write("log", nlohmann::ordered_json{{"level", engine::LogLevelName(level)}, {"text", std::string(text)}});
    });
}

void TraceWriter::Detach() {
    if (traceSink_) engine::Trace::RemoveSink(traceSink_);
    if (logSink_) engine::Log::RemoveSink(logSink_);
    traceSink_ = logSink_ = 0;
}

void TraceWriter::Write(std::string_view kind, const nlohmann::ordered_json& fields) {
    if (!file_) return;
    Clock c = clock_ ? clock_() : Clock{};
    nlohmann::ordered_json rec;
    rec["t"] = c.t;
    rec["frame"] = c.frame;
    rec["kind"] = std::string(kind);
    if (fields.is_object()) {
        // The stamp wins: a field that reuses one of the three reserved names is dropped.
        for (auto& [key, value] : fields.items())
            if (key != "t" && key != "frame" && key != "kind") rec[key] = value;
    } else if (!fields.is_null()) {
        rec["value"] = fields;
    }
    // Log text and game strings may carry broken UTF-8; it must not end the run.
    WriteBuffered(rec.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void TraceWriter::WriteBuffered(const std::string& line) {
    buffer_ += line;
    buffer_ += '\n';
    if (buffer_.size() >= kBlock) Flush();
}

bool TraceWriter::Flush() {
    if (!file_) return !failed_;
    if (!buffer_.empty()) {
        // The buffer is emptied even after a short write, so it cannot pile up on a full disk;
        // failed_ keeps the loss visible.
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
        buffer_.clear();
    }
    if (std::fflush(file_) != 0) failed_ = true;
    return !failed_;
}

bool TraceWriter::Close() {
    Detach();
    if (!file_) return !failed_;
    Flush();
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

}  // namespace runner
