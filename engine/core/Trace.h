#pragma once
// Structured trace of what happened in a run (headless runner, tests). Engine
// and game code emit records; nothing is built when no sink listens.
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

namespace engine {

using Json = nlohmann::ordered_json;

class Trace {
public:
    using Sink = std::function<void(std::string_view kind, const Json& fields)>;
    static bool Enabled();
    // fields are merged after "t", "frame", "kind" by the sink.
    static void Emit(std::string_view kind, Json fields);
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

}  // namespace engine
