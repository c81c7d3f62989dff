#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// Along the local Y axis. `height` is the full length, end caps included; a
// height below twice the radius gives a sphere.
class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float r);
    float height() const { return height_; }
    void SetHeight(float h);
    int direction() const { return 1; }  // 0 X, 1 Y, 2 Z: only Y is supported

protected:
    // Y scale stretches the height; the larger of X and Z scales the radius.
    void ScaledShape(const Vec3& lossyScale, WorldShape& out) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.f;
};

}  // namespace engine
