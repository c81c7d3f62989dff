#pragma once
// The ear of the scene. Global volume and pause are kept per World (in the
// AudioSystem) and apply to every source; the desktop mixer reads them.
#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    static float volume();
    static void SetVolume(float v);  // clamped to [0, 1]
    static bool pause();
    static void SetPause(bool on);
};

}  // namespace engine
