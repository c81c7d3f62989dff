#pragma once
// The run camera. Follows the runner from behind and above (third person) or
// from its head (first person, switched by a button): sideways and vertically
// with smoothing, exactly along the track. Runs after all per-frame work, in
// every state. PlayerState eases it between the menu pose (looking back at the
// character from the side) and the run pose with SmoothCameraTransition.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace engine {
class SkinnedMeshRenderer;
class Image;
}  // namespace engine

namespace game {

class PlayerMovement;

class FollowCamera : public engine::Component {
public:
    engine::Ref<engine::Transform> target;  // the player root
    engine::Ref<engine::GameObject> cam;    // turned to 8.5 degrees pitch when first person starts
    engine::Vec3 thirdPersonOffset{0.f, 3.6f, -4.9f};  // animated by the state ease
    engine::Vec3 firstPersonOffset{0.f, 2.42f, -1.f};
    engine::Vec3 firstPersonSlideOffset{0.f, 0.5f, 0.f};
    float smoothSpeed = 10.f;  // per second, for x and y
    engine::Ref<PlayerMovement> playerMovement;
    bool isFirstPerson = true;
    engine::Ref<engine::SkinnedMeshRenderer> playerMesh;  // hidden in first person
    engine::Ref<engine::Image> CameraIcon;

    // Camera poses of the state ease: rotation (pitch, yaw, roll in degrees)
    // of the run camera and the value given to thirdPersonOffset.
    static inline const engine::Vec3 kMenuRotation{0.f, 140.f, 0.f};
    static inline const engine::Vec3 kMenuOffset{-2.85f, 1.f, 2.f};
    static constexpr float kMenuDuration = 1.f;
    static inline const engine::Vec3 kRunRotation{18.5f, 0.f, 0.f};
    static inline const engine::Vec3 kRunOffset{0.f, 3.6f, -4.9f};
    static constexpr float kFirstPersonPitch = 8.5f;

    // Bound to the view-switch button.
    void toggleFirstPersion();

    // The offset used this frame for the current view and slide.
    engine::Vec3 CurrentOffset() const;

    // The state ease, hosted by PlayerState: the camera's rotation slerps and
    // `follow`'s thirdPersonOffset lerps to the targets along 3s^2 - 2s^3 of
    // s = t / duration, the first step in the frame it starts; ends exactly on
    // the targets. Stopping the routine leaves the pose where it is.
    static engine::Routine SmoothCameraTransition(engine::Ref<engine::Transform> camera,
                                                  engine::Ref<FollowCamera> follow,
                                                  engine::Quat targetRotation, engine::Vec3 targetOffset,
                                                  float duration);

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    engine::Vec3 desiredPosition_{0.f};
    bool registered_ = false;
};

}  // namespace game
