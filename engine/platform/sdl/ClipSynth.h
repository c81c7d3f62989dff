#pragma once
// Stand-in samples for clips that carry no data, so every sound of the game
// is heard and each one is told apart: the clip name's hash picks the pitch,
// the waveform and the envelope. A one-shot is short (0.08..0.6 s, never
// longer than the clip); a looping clip (music) is a soft two-bar arpeggio.
// Results are cached by name and loop flag for the process.
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class ClipSynth {
public:
    using Samples = std::shared_ptr<const std::vector<float>>;

    // Mono samples at sampleRate.
    static Samples For(std::string_view clipName, float clipLength, bool loop, int sampleRate);
    // FNV-1a of the name; the synthesised sound is a function of it.
    static unsigned Hash(std::string_view name);
    // The base frequency in Hz chosen for a name (110..880).
    static float FrequencyFor(std::string_view name);
};

}  // namespace engine
