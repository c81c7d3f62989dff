#pragma once
// Call sites of the run core that reach subsystems which are not in the game
// yet (sound hub, adverts, online, skills, run record, obstacle pools, UI).
// Each such call goes through Skip("Class.Operation"): it logs one warning per
// operation and does nothing else. Whoever builds the subsystem replaces the
// Skip call with the real one.
#include <string>
#include <string_view>
#include <vector>

namespace game {

class NotBuiltYet {
public:
    NotBuiltYet() = delete;

    static void Skip(std::string_view operation);
    // A value read from a subsystem that is not there: Skip, then the value
    // the missing field starts with.
    template <class T>
    static T Read(std::string_view field, T startValue) {
        Skip(field);
        return startValue;
    }

    // Tests: every Skip since the last StartRecording, in call order.
    static void StartRecording();
    static void StopRecording();
    static const std::vector<std::string>& recorded();
};

}  // namespace game
