#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float r);

protected:
    // The largest axis of the world scale scales the radius.
    void ScaledShape(const Vec3& lossyScale, WorldShape& out) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
