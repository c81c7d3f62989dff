#pragma once
// Records every sound started or stopped, for the desktop mixer (which drains
// the record each frame) and for tests, and keeps the own clips of playing
// sources running: at the end of each frame (EndFrame) their play heads
// advance by the unscaled frame time times their pitch.
// Each play also goes to the trace as kind "sfx".
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/core/Transform.h"

namespace engine {

class AudioSource;
class World;

enum class AudioEventKind { Play, OneShot, Stop };

struct AudioPlayEvent {
    AudioEventKind kind = AudioEventKind::Play;
    uint64_t sourceId = 0;
    std::string source;  // the source's object name
    AudioClipPtr clip;   // null for Stop
    bool oneShot = false;
    bool loop = false;
    bool mute = false;
    float pitch = 1.f;
    float volume = 1.f;  // source volume times the one-shot scale
    float spatialBlend = 0.f;
    Vec3 position{0.f};
    double time = 0.0;  // scaled World time of the call
    long long frame = 0;

    const std::string& clipName() const;
};

class AudioSystem : public System {
public:
    // Beyond this many undrained events the oldest half is dropped (a run with
    // no mixer attached must not grow without bound).
    static constexpr size_t kMaxPendingEvents = 8192;

    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    void EndFrame() override;

    const std::vector<AudioPlayEvent>& events() const { return events_; }
    // Moves the pending events into out (cleared first) and empties the record.
    void Drain(std::vector<AudioPlayEvent>& out);
    void ClearEvents() { events_.clear(); }
    // Plays (own and one-shot) recorded since the system was made, drained or not.
    long long totalPlays() const { return totalPlays_; }
    // Sources whose own clip is playing. A source leaves the list when its
    // clip ends, on Stop, when disabled and when destroyed.
    const std::vector<AudioSource*>& playingSources() const { return playing_; }

    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float v) { listenerVolume_ = v; }
    bool listenerPaused() const { return listenerPaused_; }
    void SetListenerPaused(bool on) { listenerPaused_ = on; }

    // Called by AudioSource.
    uint64_t NextSourceId() { return ++lastSourceId_; }
    void RecordPlay(AudioSource& source, const AudioClipPtr& clip, bool oneShot, float volume);
    void RecordStop(AudioSource& source);
    void StartOwnClip(AudioSource& source);
    void EndOwnClip(AudioSource& source);

private:
    void Push(AudioPlayEvent e);

    World& world_;
    std::vector<AudioPlayEvent> events_;
    std::vector<AudioSource*> playing_;
    long long totalPlays_ = 0;
    uint64_t lastSourceId_ = 0;
    float listenerVolume_ = 1.f;
    bool listenerPaused_ = false;
    bool warnedOverflow_ = false;
};

}  // namespace engine
