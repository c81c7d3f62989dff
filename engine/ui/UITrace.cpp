/*
 * Writes UI changes as "ui" trace records, naming each object by the path UIPath::Of builds;
 * callers may call these methods freely, since each one tests Trace::Enabled itself.
 */
#include "engine/ui/UITrace.h"

#include "engine/core/Trace.h"
#include "engine/ui/UIPath.h"

namespace engine {

bool UITrace::Enabled() { return Trace::Enabled(); }

void UITrace::Shown(GameObject& go) {
    if (Trace::Enabled()) Trace::Emit("ui", Json{{"path", UIPath::Of(go)}, {"show", true}});
}

void UITrace::Hidden(GameObject& go) {
    if (Trace::Enabled()) Trace::Emit("ui", Json{{"path", UIPath::Of(go)}, {"hide", true}});
}

void UITrace::TextChanged(GameObject& go, std::string_view text) {
    if (Trace::Enabled()) Trace::Emit("ui", Json{{"path", UIPath::Of(go)}, {"text", text}});
}

}  // namespace engine
