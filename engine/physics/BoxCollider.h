/*
 * Stores a box's full local edge lengths, one unit each by default; halving waits until scaling.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vec3 size() const { return size_; }
    void SetSize(const Vec3& s);

protected:
    void ScaledShape(const Vec3& lossyScale, WorldShape& out) const override;

private:
    Vec3 size_{1.f};
};

}  // namespace engine
