#include "engine/core/Trace.h"

#include <algorithm>
#include <deque>

namespace engine {
namespace {
struct Entry {
    int id;
    Trace::Sink sink;
};
// A deque keeps a running sink in place when another is added during a call;
// removals during a call are deferred until the outermost call returns.
std::deque<Entry>& Sinks() {
    static std::deque<Entry> s;
    return s;
}
int nextId = 1;
int depth = 0;
bool dirty = false;
}  // namespace

bool Trace::Enabled() { return !Sinks().empty(); }

void Trace::Emit(std::string_view kind, Json fields) {
    auto& s = Sinks();
    ++depth;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].sink) s[i].sink(kind, fields);
    if (--depth == 0 && dirty) {
        s.erase(std::remove_if(s.begin(), s.end(), [](const Entry& e) { return !e.sink; }), s.end());
        dirty = false;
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
            if (depth > 0) {
                it->sink = nullptr;
                dirty = true;
            } else {
                s.erase(it);
            }
            return;
        }
}

}  // namespace engine
