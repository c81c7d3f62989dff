#pragma once
// Poses a skeleton from its Animator's current state: each state name has a
// procedural clip (bone rotations swinging with the state's normalized time,
// and an offset of the hips), so a run, a jump, a slide or a hit reads on
// screen without imported animation. When the animator cross-fades, the pose
// blends from the pose held when the fade began to the new state's pose by
// the transition's progress; a Play switches at once. A state without a clip
// holds the rest pose (the bones' local rotations when the poser woke).
// Runs in LateUpdate, after the animator has advanced its time in Update;
// only layer 0 is posed.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class Animator;

// Euler angles in degrees: base + swing * sin(2 pi (cycles * t + phase)), t
// the state's normalized time.
struct PoseBone {
    std::string bone;
    Vec3 base{0.f};
    Vec3 swing{0.f};
    float phase = 0.f;  // in cycles
};

struct PoseClip {
    std::string state;
    float cycles = 1.f;     // swings per loop of the state
    Vec3 hipsOffset{0.f};   // added to the hips' rest position, local units
    float hipsBob = 0.f;    // up and down by |sin|, twice per swing
    std::vector<PoseBone> bones;
};

class ProceduralPose : public Component {
public:
    Ref<Animator> animator;
    std::string hipsBone = "mixamorig:Hips";
    std::vector<PoseClip> clips;

    void Awake() override;
    void LateUpdate() override;

    const PoseClip* FindClip(const std::string& state) const;

private:
    struct Joint {
        Ref<Transform> transform;
        Quat rest{1.f, 0.f, 0.f, 0.f};
        Quat from{1.f, 0.f, 0.f, 0.f};  // held when the current fade began
    };
    Joint* JointOf(const std::string& bone);
    void Target(const PoseClip* clip, float t);

    std::vector<Joint> joints_;
    std::vector<std::string> names_;
    std::vector<Quat> target_;
    Ref<Transform> hips_;
    Vec3 hipsRest_{0.f}, hipsFrom_{0.f}, hipsTarget_{0.f};
    std::string posedState_;
    bool awake_ = false;
};

}  // namespace engine
