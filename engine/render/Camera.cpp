/*
 * Picks the main camera and turns world points into viewport and screen positions. Projection goes
 * through the view and perspective matrices in turn. Cameras join the RenderSystem's list when
 * enabled and leave it when disabled, and main searches that list.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Camera* Camera::main() {
    World* w = World::currentOrNull();
    RenderSystem* s = w ? w->FindSystem<RenderSystem>() : nullptr;
    if (!s) return nullptr;
    Camera* tagged = nullptr;
    Camera* deepest = nullptr;
    for (Camera* c : s->cameras()) {
        if (!c->isActiveAndEnabled() || c->targetTexture) continue;
        // The strict comparison keeps the first camera listed when depths are equal. Any tagged
        // camera wins over an untagged one, however deep.
        if (c->CompareTag("MainCamera") && (!tagged || c->depth > tagged->depth)) tagged = c;
        if (!deepest || c->depth > deepest->depth) deepest = c;
    }
    return tagged ? tagged : deepest;
}

Mat4 Camera::worldToCameraMatrix() const {
    Mat4 world = glm::translate(Mat4(1.f), transform().position()) * glm::mat4_cast(transform().rotation());
    // The transform looks along +z but GL's view space along -z, hence the flip. The object's
    // scale is left out.
    return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(world);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world, float aspect) const {
    Vec4 view = worldToCameraMatrix() * Vec4(world, 1.f);
    Vec4 clip = projectionMatrix(aspect) * view;
    float w = clip.w != 0.f ? clip.w : 1e-6f;
    // z is the distance in front of the camera, negative behind it.
    return Vec3((clip.x / w + 1.f) * 0.5f, (clip.y / w + 1.f) * 0.5f, -view.z);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, const Vec2& screenSize) const {
    float aspect = screenSize.y > 0.f ? screenSize.x / screenSize.y : 1.f;
    Vec3 v = WorldToViewportPoint(world, aspect);
    return Vec3(v.x * screenSize.x, v.y * screenSize.y, v.z);
}

void Camera::OnEnable() { World::current().GetSystem<RenderSystem>().AddCamera(*this); }

void Camera::OnDisable() {
    if (auto* s = World::current().FindSystem<RenderSystem>()) s->RemoveCamera(*this);
}

}  // namespace engine
