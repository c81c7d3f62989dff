/*
 * Tracks registered colliders in a Bullet collision world and uses it for trigger events and scene
 * queries. Both start with SyncTransforms, which copies changed poses and shapes into Bullet. A
 * step then collects touching pairs through NearCallback, compares their keys with the previous
 * step's and delivers only the new ones. Queries use Bullet's trees to cull and decide each
 * candidate with the exact shape tests here, reading the collider's synced shape. Serials tie a
 * pair to one registration, so a collider that leaves and returns counts as new.
 */
#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace {
constexpr int kIgnoreRaycastLayer = 2;
// Rays are cut at this length (world units).
constexpr float kMaxRayDistance = 1e5f;
// Contacts deeper than this (negative = penetrating) count as overlapping.
constexpr float kTouchDistance = 1e-4f;

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Collider* ColliderOf(const btCollisionObject* o) { return static_cast<Collider*>(o->getUserPointer()); }

// The range test comes first because shifting a 32-bit value by 32 or more, or by a negative
// count, is undefined.
bool LayerInMask(int layer, uint32_t mask) { return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0; }

// Whether point p lies within `margin` of the shape (margin 0: inside or on it).
bool WithinDistance(const Collider::WorldShape& s, const Vec3& p, float margin) {
    // Undoing the rotation lets each case work in the shape's own axes. It finds the closest point
    // of the box or core segment, then compares squared distances, so no square root is needed.
    Vec3 local = glm::inverse(s.rotation) * (p - s.center);
    Vec3 closest(0.f);
    float reach = margin;
    switch (s.kind) {
        case Collider::ShapeKind::Box:
            closest = glm::clamp(local, -s.halfExtents, s.halfExtents);
            break;
        case Collider::ShapeKind::Sphere:
            // A sphere is its centre point grown by the radius: radius 1 and margin 0.5 reach 1.5,
            // so a point 1.4 away passes with 1.96 <= 2.25.
            reach += s.radius;
            break;
        case Collider::ShapeKind::Capsule:
            closest = Vec3(0.f, std::clamp(local.y, -s.halfSegment, s.halfSegment), 0.f);
            reach += s.radius;
            break;
    }
    Vec3 d = local - closest;
    return glm::dot(d, d) <= reach * reach;
}

bool DestroyPending(const Collider& c) {
    if (c.destroyPending()) return true;
    // The flag may sit only on an ancestor, so the whole parent chain is checked.
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (t->gameObject().destroyPending()) return true;
    return false;
}

// Puts the smaller serial in the high half, so both orders give one key: (7, 3) and (3, 7) both
// become 3 << 32 | 7.
uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}

// Entry distance of the ray (o + t d, |d| = 1, o outside) into the shape, with
// the outward normal there; false when it misses or the entry is behind o.
bool RayBox(const Vec3& o, const Vec3& d, const Vec3& half, float& t, Vec3& normal) {
    // Intersects the ray with the three pairs of parallel faces; it is inside the box between the
    // latest entry and the earliest exit. From (-3, 0, 0) along +X with half size 1, X gives entry
    // 2 and exit 4, so t = 2 and the normal is -X.
    float tNear = -std::numeric_limits<float>::infinity(), tFar = std::numeric_limits<float>::infinity();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces never crosses them, so it is either between them all along
        // or a miss. Dividing would give infinity or NaN.
        if (d[i] == 0.f) {
            if (std::abs(o[i]) > half[i]) return false;
            continue;
        }
        float t0 = (-half[i] - o[i]) / d[i], t1 = (half[i] - o[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > tNear) {
            tNear = t0;
            axis = i;
        }
        tFar = std::min(tFar, t1);
    }
    if (axis < 0 || tNear > tFar || tNear < 0.f) return false;
    t = tNear;
    normal = Vec3(0.f);
    normal[axis] = d[axis] < 0.f ? 1.f : -1.f;
    return true;
}

bool RaySphere(const Vec3& o, const Vec3& d, float radius, float& t, Vec3& normal) {
    // With |d| = 1 the hit solves t * t + 2 * b * t + c = 0. From (0, 0, -3) along +Z with radius
    // 1, b = -3, c = 8 and disc = 1, so t = 3 - 1 = 2.
    float b = glm::dot(o, d);
    float c = glm::dot(o, o) - radius * radius;
    // Outside the sphere and heading away from its centre: both roots would lie behind the origin.
    if (c > 0.f && b > 0.f) return false;
    float disc = b * b - c;
    if (disc < 0.f) return false;
    // The clamp covers an origin on the surface, or inside it by rounding, where the entry root
    // can be negative.
    t = std::max(0.f, -b - std::sqrt(disc));
    Vec3 p = o + d * t;
    float len = glm::length(p);
    // A zero-radius sphere can be hit at its very centre, which has no outward direction, so the
    // normal faces back along the ray.
    normal = len > 0.f ? p / len : -d;
    return true;
}

// Capsule on the local Y axis: the finite cylinder's side, else the end spheres.
bool RayCapsule(const Vec3& o, const Vec3& d, float radius, float halfSegment, float& t, Vec3& normal) {
    bool found = false;
    float a = d.x * d.x + d.z * d.z;
    // A ray parallel to the axis has a = 0 and can only enter through an end sphere.
    if (a > 0.f) {
        float b = o.x * d.x + o.z * d.z;
        float c = o.x * o.x + o.z * o.z - radius * radius;
        float disc = b * b - a * c;
        if (disc >= 0.f) {
            float ts = (-b - std::sqrt(disc)) / a;
            float y = o.y + d.y * ts;
            // The quadratic describes an endless cylinder, so an entry beyond the segment is left
            // to the end spheres.
            if (ts >= 0.f && std::abs(y) <= halfSegment) {
                t = ts;
                Vec3 n(o.x + d.x * ts, 0.f, o.z + d.z * ts);
                float len = glm::length(n);
                normal = len > 0.f ? n / len : -d;
                found = true;
            }
        }
    }
    for (float end : {-halfSegment, halfSegment}) {
        float te;
        Vec3 ne;
        // The nearest entry wins, which discards the halves of the end spheres buried in the
        // cylinder. A tie keeps the earlier hit.
        if (RaySphere(o - Vec3(0.f, end, 0.f), d, radius, te, ne) && (!found || te < t)) {
            t = te;
            normal = ne;
            found = true;
        }
    }
    return found;
}

bool RayShape(const Collider::WorldShape& s, const Vec3& origin, const Vec3& dir, float& t, Vec3& normal) {
    Quat inv = glm::inverse(s.rotation);
    // Moves the ray into the shape's axes. Rotation keeps lengths, so t is also the world
    // distance, and only the normal has to be rotated back.
    Vec3 o = inv * (origin - s.center);
    Vec3 d = inv * dir;
    bool hit = false;
    switch (s.kind) {
        case Collider::ShapeKind::Box:
            hit = RayBox(o, d, s.halfExtents, t, normal);
            break;
        case Collider::ShapeKind::Sphere:
            hit = RaySphere(o, d, s.radius, t, normal);
            break;
        case Collider::ShapeKind::Capsule:
            hit = RayCapsule(o, d, s.radius, s.halfSegment, t, normal);
            break;
    }
    if (hit) normal = s.rotation * normal;
    return hit;
}

// Visits the broadphase leaves the ray's box crosses and keeps the nearest exact hit.
struct NearestRayVisitor : btDbvt::ICollide {
    NearestRayVisitor(const Vec3& o, const Vec3& d, float reach, uint32_t mask)
        : origin(o), dir(d), nearest(reach), mask(mask) {}
    using btDbvt::ICollide::Process;
    void Process(const btDbvtNode* leaf) override {
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        Collider* c = ColliderOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        int layer = c->gameObject().layer();
        // The ignored layer is refused even when the caller's mask includes it.
        if (layer == kIgnoreRaycastLayer || !LayerInMask(layer, mask)) return;
        const Collider::WorldShape& s = c->synced();
        // Besides skipping the shape the ray starts in, this meets the ray tests' precondition
        // that the origin is outside.
        if (WithinDistance(s, origin, 0.f)) return;
        float t;
        Vec3 n;
        // nearest starts as the reach, so a hit exactly at full reach counts. On equal distances
        // the collider visited first stays.
        if (!RayShape(s, origin, dir, t, n) || t > nearest || (collider && t == nearest)) return;
        nearest = t;
        normal = n;
        collider = c;
    }

    Vec3 origin, dir;
    float nearest;
    uint32_t mask;
    Vec3 normal{0.f};
    Collider* collider = nullptr;
};

template <class F>
struct LeafVisitor : btDbvt::ICollide {
    explicit LeafVisitor(F& f) : fn(f) {}
    using btDbvt::ICollide::Process;
    void Process(const btDbvtNode* leaf) override {
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        fn(ColliderOf(static_cast<btCollisionObject*>(proxy->m_clientObject)));
    }
    // Held by reference, so the callable must outlive the visitor.
    F& fn;
};
}  // namespace

struct PhysicsWorld::Impl {
    // Raw pointers suffice here: the list is filled and emptied within a step, before any trigger
    // hook can destroy a collider.
    struct Touch {
        uint64_t key;
        Collider* a;
        Collider* b;
    };
    // This list lives through the hooks, so it holds Refs that can be tested for existence, plus
    // the serials that show whether each registration is still the same one.
    struct Enter {
        Ref<Collider> a, b;
        uint32_t serialA, serialB;
    };

    // Declaration order matters: world is built from the three members above it and, being last,
    // is destroyed before them.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};

    std::vector<Touch> touching;     // overlapping reporting pairs found this step
    std::vector<uint64_t> previous;  // keys of last step's, sorted
    std::vector<Enter> entering;
    btManifoldArray manifolds;
    btAlignedObjectArray<const btDbvtNode*> queryStack;
    bool delivering = false;
};

PhysicsWorld::PhysicsWorld(World&) : impl_(std::make_unique<Impl>()) {
    // Pairs are found in the step, with a persistent stack: moving a proxy
    // then allocates nothing.
    impl_->broadphase.m_deferedcollide = true;
    impl_->world.setForceUpdateAllAabbs(false);
    impl_->dispatcher.setNearCallback(&PhysicsWorld::NearCallback);
    // These are starting capacities, not limits; they spare early growth.
    colliders_.reserve(512);
    impl_->touching.reserve(256);
    impl_->previous.reserve(256);
    impl_->entering.reserve(64);
    impl_->manifolds.reserve(8);
    impl_->queryStack.reserve(128);
    bodies_.reserve(64);
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders may outlive this world. Clearing their links stops their destructors from calling
    // Unregister on a dead PhysicsWorld.
    for (Collider* c : colliders_) {
        impl_->world.removeCollisionObject(c->body_.get());
        c->physics_ = nullptr;
        c->serial_ = 0;
        c->index_ = -1;
    }
    colliders_.clear();
}

namespace {
// Order of the body list: by object.
struct BodyBefore {
    bool operator()(const std::pair<const GameObject*, int>& e, const GameObject* k) const {
        // std::less gives a total order even for pointers to unrelated objects, which plain < does
        // not promise.
        return std::less<const GameObject*>()(e.first, k);
    }
};
}  // namespace

// The first entry not before `go` (where it is, or would be inserted).
std::vector<std::pair<const GameObject*, int>>::iterator PhysicsWorld::BodySlot(const GameObject* go) {
    return std::lower_bound(bodies_.begin(), bodies_.end(), go, BodyBefore{});
}

bool PhysicsWorld::HasBody(const GameObject* go) const {
    auto it = std::lower_bound(bodies_.cbegin(), bodies_.cend(), go, BodyBefore{});
    return it != bodies_.cend() && it->first == go;
}

void PhysicsWorld::AddBody(const GameObject& go) {
    auto it = BodySlot(&go);
    if (it != bodies_.end() && it->first == &go)
        ++it->second;
    else
        bodies_.insert(it, {&go, 1});
}

void PhysicsWorld::RemoveBody(const GameObject& go) {
    auto it = BodySlot(&go);
    // The entry goes only when its count reaches zero, so removing one of two bodies on an object
    // leaves it listed.
    if (it != bodies_.end() && it->first == &go && --it->second <= 0) bodies_.erase(it);
}

const GameObject* PhysicsWorld::BodyOwner(const Collider& c) const {
    // Skips the parent walk, with its search at every level, when no object has a body.
    if (bodies_.empty()) return nullptr;
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (HasBody(&t->gameObject())) return &t->gameObject();
    return nullptr;
}

// Two colliders of one object, or of one rigid body, never report each other.
bool PhysicsWorld::PairReports(const Collider& a, const Collider& b) const {
    if (!a.isTrigger() && !b.isTrigger()) return false;
    if (&a.gameObject() == &b.gameObject()) return false;
    const GameObject* ra = BodyOwner(a);
    const GameObject* rb = BodyOwner(b);
    // At least one side needs a body, and the owners must differ. One null owner passes; two null
    // owners fail.
    return (ra || rb) && ra != rb;
}

void PhysicsWorld::Register(Collider& c) {
    if (c.physics_) return;
    c.physics_ = this;
    c.serial_ = nextSerial_++;
    // After wrapping round, 0 is skipped because it marks an unregistered collider.
    if (nextSerial_ == 0) nextSerial_ = 1;
    c.index_ = static_cast<int>(colliders_.size());
    colliders_.push_back(&c);
    // Must come before addCollisionObject, which reads the shape and transform to compute the
    // object's bounding box; a new collider has no shape until this sync.
    SyncCollider(c, true);
    impl_->world.addCollisionObject(c.body_.get());
}

void PhysicsWorld::Unregister(Collider& c) {
    if (c.physics_ != this) return;
    impl_->world.removeCollisionObject(c.body_.get());
    auto i = static_cast<size_t>(c.index_);
    // Fills the gap with the last entry, so list order is not kept: removing slot 1 of 5 moves
    // slot 4 there. If c is itself last it is rewritten in place, which is why its index is reset
    // only afterwards.
    colliders_[i] = colliders_.back();
    colliders_[i]->index_ = static_cast<int>(i);
    colliders_.pop_back();
    c.physics_ = nullptr;
    c.serial_ = 0;
    c.index_ = -1;
}

bool PhysicsWorld::SyncCollider(Collider& c, bool force) {
    // A root's pose is its local values (no matrix to build); a child's is
    // its world matrix. The two keys differ in [3][3] (0 vs 1).
    const Transform& t = c.transform();
    Mat4 key(0.f);
    if (!t.parent()) {
        Quat q = t.localRotation();
        key[0] = Vec4(t.localPosition(), 0.f);
        key[1] = Vec4(q.x, q.y, q.z, q.w);
        key[2] = Vec4(t.localScale(), 0.f);
    } else {
        key = t.localToWorldMatrix();
    }
    // The key holds only the pose; shapeDirty_ covers changes to size and centre. False tells
    // SyncTransforms that the bounding box needs no refresh.
    if (!force && !c.shapeDirty_ && key == c.syncedMatrix_) return false;
    c.syncedMatrix_ = key;
    c.shapeDirty_ = false;
    c.synced_ = c.ComputeWorldShape();
    c.ApplyShapeToBody();
    return true;
}

void PhysicsWorld::SyncTransforms() {
    uint64_t changes = Transform::changeCount();
    // When neither the transform change count nor a shape has changed, the pass over all colliders
    // is skipped, so repeated queries stay cheap.
    if (changes == syncedChangeCount_ && !shapesDirty_) return;
    syncedChangeCount_ = changes;
    shapesDirty_ = false;
    for (Collider* c : colliders_)
        if (SyncCollider(*c, false)) impl_->world.updateSingleAabb(c->body_.get());
}

void PhysicsWorld::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                const btDispatcherInfo& info) {
    Collider* a = ColliderOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    Collider* b = ColliderOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    // Bullet takes a plain function here, so the world is reached through a collider. Both are
    // registered, hence physics_ is set.
    PhysicsWorld& self = *a->physics_;
    // Pairs that cannot report leave before the narrowphase, which saves its cost.
    if (!self.PairReports(*a, *b)) return;
    Impl& impl = *self.impl_;
    // Only this step's contacts count: cached points from earlier steps could
    // report an overlap that has already ended.
    if (pair.m_algorithm) {
        impl.manifolds.resize(0);
        pair.m_algorithm->getAllContactManifolds(impl.manifolds);
        for (int i = 0; i < impl.manifolds.size(); ++i) impl.manifolds[i]->clearManifold();
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    if (!pair.m_algorithm) return;
    // Fetched again because the default callback may have just created the algorithm. The array is
    // emptied first since getAllContactManifolds appends.
    impl.manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(impl.manifolds);
    for (int i = 0; i < impl.manifolds.size(); ++i) {
        const btPersistentManifold* m = impl.manifolds[i];
        for (int j = 0; j < m->getNumContacts(); ++j)
            if (m->getContactPoint(j).getDistance() <= kTouchDistance) {
                impl.touching.push_back({PairKey(a->serial_, b->serial_), a, b});
                // One close contact is enough; returning here keeps each pair to a single entry.
                return;
            }
    }
}

void PhysicsWorld::PhysicsStep() {
    // A hook that triggers another step would otherwise rebuild the entering list while Deliver is
    // walking it.
    if (impl_->delivering) return;
    SyncTransforms();
    Impl& impl = *impl_;
    impl.touching.clear();
    // Runs the pair search that the deferred setting postponed; without it the cache would miss
    // colliders that moved.
    impl.broadphase.calculateOverlappingPairs(&impl.dispatcher);
    impl.dispatcher.dispatchAllCollisionPairs(impl.broadphase.getOverlappingPairCache(), impl.world.getDispatchInfo(),
                                              &impl.dispatcher);
    // Sorting makes the delivery order depend on serials instead of tree layout, and it lets the
    // next step binary-search these keys.
    std::sort(impl.touching.begin(), impl.touching.end(),
              [](const Impl::Touch& x, const Impl::Touch& y) { return x.key < y.key; });
    impl.entering.clear();
    for (const auto& t : impl.touching) {
        // A pair already touching last step is not new. With 3-7 before and 3-7, 3-9 now, only 3-9
        // enters.
        if (std::binary_search(impl.previous.begin(), impl.previous.end(), t.key)) continue;
        Collider* lo = t.a->serial_ < t.b->serial_ ? t.a : t.b;
        Collider* hi = lo == t.a ? t.b : t.a;
        impl.entering.push_back({Ref<Collider>(lo), Ref<Collider>(hi), lo->serial_, hi->serial_});
    }
    // Replaced as a whole, so a pair that separates drops out and can enter again later.
    impl.previous.clear();
    for (const auto& t : impl.touching) impl.previous.push_back(t.key);
    impl.touching.clear();
    // Last, because hooks may destroy colliders: by now the raw pointers in touching are gone and
    // previous is complete.
    Deliver();
}

namespace {
// Every component of `go`, enabled or not, while `go` and `other` exist.
void SendTriggerEnter(GameObject& go, const Ref<Collider>& other) {
    const Ref<GameObject> self(go);
    const auto& comps = go.components();
    // A hook may destroy the object or add components, so self is tested before comps is touched
    // and the size is read again each time.
    for (size_t i = 0; self && i < comps.size(); ++i) {
        Collider* o = other.get();
        if (!o) return;
        Component* c = comps[i].get();
        if (c->alive()) c->OnTriggerEnter(*o);
    }
}
}  // namespace

void PhysicsWorld::Deliver() {
    Impl& impl = *impl_;
    impl.delivering = true;
    auto inPlay = [this](Collider* c, uint32_t serial) {
        // A disabled collider has lost its serial and a re-enabled one has a new serial, so either
        // fails the comparison even though the object still exists.
        return c && c->physics_ == this && c->serial_ == serial && !DestroyPending(*c);
    };
    // Hooks may destroy, disable or create colliders: a pair whose side left
    // since the pair list was made is skipped.
    for (size_t i = 0; i < impl.entering.size(); ++i) {
        Impl::Enter& e = impl.entering[i];
        if (!inPlay(e.a.get(), e.serialA) || !inPlay(e.b.get(), e.serialB)) continue;
        SendTriggerEnter(e.a->gameObject(), e.b);
        // The first side's handler may have deactivated or destroyed the second.
        if (!e.a || !inPlay(e.b.get(), e.serialB)) continue;
        // Here the first collider need only exist: if it disabled itself in its own hook, the
        // second side is still told.
        SendTriggerEnter(e.b->gameObject(), e.a);
    }
    impl.entering.clear();
    impl.delivering = false;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit* hit,
                           uint32_t layerMask) {
    // Written as !(x > 0) so that NaN is rejected too; an infinite distance passes and is cut to
    // kMaxRayDistance below.
    if (!Finite(origin) || !Finite(dir) || !(maxDistance > 0.f)) return false;
    float len = glm::length(dir);
    if (!(len > 1e-12f)) return false;
    SyncTransforms();
    Vec3 d = dir / len;
    float reach = std::min(maxDistance, kMaxRayDistance);
    // Bullet's tree only culls; each candidate is intersected exactly.
    btVector3 from = ToBt(origin), to = ToBt(origin + d * reach);
    btVector3 inverse;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i) {
        // A zero component gets a huge finite inverse in place of a division by zero.
        inverse[i] = d[i] == 0.f ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / d[i];
        signs[i] = inverse[i] < 0 ? 1u : 0u;
    }
    const btVector3 zero(0, 0, 0);
    NearestRayVisitor visitor(origin, d, reach, layerMask);
    // Bullet keeps recently moved and settled proxies in separate trees, so both must be searched.
    // The reach given to the tree stays fixed, and the visitor rejects farther hits itself.
    for (btDbvt& set : impl_->broadphase.m_sets)
        set.rayTestInternal(set.m_root, from, to, inverse, signs, reach, zero, zero, impl_->queryStack, visitor);
    if (!visitor.collider) return false;
    if (hit) {
        hit->distance = visitor.nearest;
        hit->point = origin + d * visitor.nearest;
        hit->normal = visitor.normal;
        hit->collider = visitor.collider;
    }
    return true;
}

template <class F>
void PhysicsWorld::ForEachSphereCandidate(const Vec3& center, float radius, uint32_t layerMask, F&& f) {
    // A zero radius is allowed and acts as a point test; NaN, negative and infinite radii find
    // nothing.
    if (!Finite(center) || !(radius >= 0.f) || !std::isfinite(radius)) return;
    SyncTransforms();
    auto visit = [&](Collider* c) {
        // The tree query only compares boxes, so the exact distance decides. f must not start
        // another query, because the traversal stack is shared.
        if (LayerInMask(c->gameObject().layer(), layerMask) && WithinDistance(c->synced(), center, radius)) f(c);
    };
    LeafVisitor<decltype(visit)> visitor(visit);
    btDbvtVolume volume = btDbvtVolume::FromCR(ToBt(center), radius);
    for (btDbvt& set : impl_->broadphase.m_sets)
        set.collideTVNoStackAlloc(set.m_root, volume, impl_->queryStack, visitor);
}

bool PhysicsWorld::CheckSphere(const Vec3& center, float radius, uint32_t layerMask) {
    bool found = false;
    // The traversal has no early exit, so this visits as many candidates as OverlapSphere.
    ForEachSphereCandidate(center, radius, layerMask, [&](Collider*) { found = true; });
    return found;
}

size_t PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results,
                                   uint32_t layerMask) {
    // Clearing before the input checks means an invalid sphere returns 0 with an empty list.
    results.clear();
    ForEachSphereCandidate(center, radius, layerMask, [&](Collider* c) { results.push_back(c); });
    return results.size();
}

}  // namespace engine
