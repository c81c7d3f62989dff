#include "engine/core/Trace.h"

#include <vector>

namespace engine {
namespace {
struct Entry {
    int id;
    Trace::Sink sink;
};
std::vector<Entry>& Sinks() {
    static std::vector<Entry> s;
    return s;
}
int nextId = 1;
}  // namespace

bool Trace::Enabled() { return !Sinks().empty(); }

void Trace::Emit(std::string_view kind, Json fields) {
    auto& s = Sinks();
    for (size_t i = 0; i < s.size(); ++i) {
        auto sink = s[i].sink;
        if (sink) sink(kind, fields);
    }
}

int Trace::AddSink(Sink sink) {
    int id = nextId++;
    Sinks().push_back({id, std::move(sink)});
    return id;
}

void Trace::RemoveSink(int id) {
    auto& s = Sinks();
    for (auto it = s.begin(); it != s.end(); ++it)
        if (it->id == id) {
            s.erase(it);
            return;
        }
}

}  // namespace engine
