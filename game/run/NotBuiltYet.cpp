/*
 * Records and reports calls to unfinished subsystems, using process-wide state that outlives any
 * scene.
 */
#include "game/run/NotBuiltYet.h"

#include <set>

#include "engine/core/Log.h"

namespace game {

namespace {
std::set<std::string, std::less<>>& Warned() {
    // Built on first use, so a call made during static initialisation finds it ready.
    static std::set<std::string, std::less<>> warned;
    return warned;
}
bool gRecording = false;
std::vector<std::string>& Recorded() {
    static std::vector<std::string> calls;
    return calls;
}
}  // namespace

void NotBuiltYet::Skip(std::string_view operation) {
    // Recorded before the duplicate test: three equal calls give three entries but one warning.
    if (gRecording) Recorded().emplace_back(operation);
    auto& warned = Warned();
    if (warned.find(operation) != warned.end()) return;
    warned.emplace(operation);
    engine::Log::Warning(std::string(operation) + " skipped: not built yet");
}

void NotBuiltYet::StartRecording() {
    Recorded().clear();
    gRecording = true;
}

void NotBuiltYet::StopRecording() {
    gRecording = false;
    Recorded().clear();
}

const std::vector<std::string>& NotBuiltYet::recorded() { return Recorded(); }

}  // namespace game
