#pragma once
// A named sound asset. Headless only its length matters; the desktop mixes
// its samples when it has them and synthesises a short sound from the name
// otherwise.
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    float length = 0.f;  // seconds at pitch 1
    int frequency = 44100;
    int channels = 1;
    // Interleaved samples in [-1, 1]; null when the clip has no data.
    std::shared_ptr<const std::vector<float>> samples;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

inline AudioClipPtr MakeAudioClip(std::string name, float lengthSeconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->length = lengthSeconds;
    return c;
}

}  // namespace engine
