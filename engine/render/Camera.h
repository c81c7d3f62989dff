#pragma once
// A perspective camera looking along its transform's forward (+Z) axis, with
// +Y up. Screen points are in pixels from the bottom-left corner, z the
// distance in front of the camera along its forward axis.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Color.h"
#include "engine/render/Texture.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    float depth = 0.f;  // higher draws later
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0.f};
    int cullingMask = -1;
    // Set: the camera draws into this render target, not the screen, and is
    // never the screen's camera.
    TexturePtr targetTexture;

    // The enabled camera tagged "MainCamera" (the highest depth among them),
    // else the enabled camera of highest depth; null when there is none.
    // Cameras with a target texture are not considered.
    static Camera* main();

    // World to camera space as OpenGL expects it (camera looks down -Z).
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    Vec3 WorldToScreenPoint(const Vec3& world, const Vec2& screenSize) const;
    Vec3 WorldToViewportPoint(const Vec3& world, float aspect) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
