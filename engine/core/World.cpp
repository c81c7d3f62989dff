#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {
namespace {
World* gCurrent = nullptr;
}

World::World() {
    scenes_.push_back({kPersistentScene, "DontDestroyOnLoad", -1, true});
    updateList_.reserve(1024);
    lateList_.reserve(256);
    fixedList_.reserve(256);
    routines_.reserve(512);
    buildStack_.reserve(8);
    spareRecords_.reserve(8);
    spareCopies_.reserve(2 * kFreeCopiesPerPrefab);
    looseBlocks_.reserve(64);
    destroyQueue_.reserve(256);  // a biome change destroys a few hundred objects at once
    delayedDestroys_.reserve(256);
    objects_.reserve(4096);
    sceneOps_.reserve(8);
    applyingSceneOps_.reserve(8);
    gCurrent = this;
}

World::~World() {
    // Objects go first, with their OnDisable/OnDestroy (managers unregister
    // what they registered), while the systems they talk to still exist.
    gCurrent = this;
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o && !o->destroyed_ && !o->transform_->parent_) DestroyNow(*o);
    }
    FreeDead();
    ClearFreeLists();
    for (auto& r : routines_)
        if (r->handle && !r->running) {
            r->handle.destroy();
            r->handle = nullptr;
            r->finished = true;
        }
    routines_.clear();
    for (auto& o : objects_)
        if (o) {
            for (auto& c : o->components_) c->MarkDead();
            o->MarkDead();
        }
    objects_.clear();
    systems_.clear();
    if (gCurrent == this) gCurrent = nullptr;
}

World& World::current() { return *gCurrent; }
World* World::currentOrNull() { return gCurrent; }
void World::MakeCurrent() { gCurrent = this; }

// ---------------------------------------------------------------- objects --

GameObject* World::CreateGameObject(std::string_view name, Transform* parent) {
    GameObject* raw = NewObject(parent);
    raw->name_.assign(name);
    return raw;
}

GameObject* World::NewObject(Transform* parent) {
    GameObject* raw;
    if (reuse_ && reuseNext_ < reuse_->objects.size()) {
        std::unique_ptr<GameObject>& kept = reuse_->objects[reuseNext_++];
        ResetKept(*kept);
        raw = kept.get();
        objects_.push_back(std::move(kept));
    } else {
        auto go = std::make_unique<GameObject>();
        raw = go.get();
        objects_.push_back(std::move(go));
    }
    raw->sceneId_ = buildingSceneId_ >= 0 ? buildingSceneId_ : activeSceneId_;
    if (parent) {
        raw->transform_->parent_ = parent;
        parent->children_.push_back(raw->transform_);
        raw->sceneId_ = parent->gameObject().sceneId_;
        raw->activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
    }
    if (!buildStack_.empty()) buildStack_.back().objects.emplace_back(raw);
    return raw;
}

// The build in progress draws from `from` (or from nothing); the outer
// build's storage is its again when this one ends, however it ends.
struct World::ReuseScope {
    ReuseScope(World& world, FreeCopy* from) : w(world), outer(world.reuse_), outerNext(world.reuseNext_) {
        w.reuse_ = from;
        w.reuseNext_ = 0;
    }
    ~ReuseScope() {
        w.reuse_ = outer;
        w.reuseNext_ = outerNext;
    }
    ReuseScope(const ReuseScope&) = delete;
    ReuseScope& operator=(const ReuseScope&) = delete;
    World& w;
    FreeCopy* outer;
    size_t outerNext;
};

// What a build left of its kept storage: the objects are freed; the component
// memory serves a caller that adds a component to the new copy right away (an
// effect's curve) until the end of the frame.
void World::ReleaseLeftovers(FreeCopy& kept) {
    kept.objects.clear();
    for (auto& block : kept.blocks)
        if (looseBlocks_.size() < looseBlocks_.capacity()) looseBlocks_.push_back(std::move(block));
    kept.blocks.clear();
}

GameObject* World::Instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation, Transform* parent,
                               bool worldPositionStays) {
    const Pose pose{position, rotation, parent && !worldPositionStays};
    return InstantiateCopy(prefab, parent, &pose);
}

GameObject* World::Instantiate(const Prefab& prefab, Transform* parent, bool) {
    return InstantiateCopy(prefab, parent, nullptr);
}

GameObject* World::InstantiateCopy(const Prefab& prefab, Transform* parent, const Pose* pose) {
    bool nested = !buildStack_.empty();
    PushBuild();
    // The last copy kept for this prefab lends its storage to this build;
    // objects the build does not take are freed when it returns.
    FreeCopy kept;
    PrefabFree* own = nullptr;
    if (auto it = freeLists_.find(&prefab); it != freeLists_.end() && !it->second.kept.empty()) {
        own = &it->second;
        kept = std::move(own->kept.back());
        own->kept.pop_back();
    }
    const bool reusing = own != nullptr;
    const ReuseScope scope(*this, reusing ? &kept : nullptr);
    GameObject* root = NewCopyRoot(prefab, parent);
    if (prefab.build) prefab.build(*root);
    reuse_ = nullptr;
    if (reusing) {
        ReleaseLeftovers(kept);
        // The map's nodes stay where they are: `own` still points at this prefab's entry.
        if (own->spare.size() < own->spare.capacity())
            own->spare.push_back(std::move(kept));
        else if (spareCopies_.size() < spareCopies_.capacity())
            spareCopies_.push_back(std::move(kept));
    }
    // Placed before it wakes: Awake and OnEnable see the pose it was given.
    if (pose && pose->local) {
        root->transform().SetLocalPosition(pose->position);
        root->transform().SetLocalRotation(pose->rotation);
    } else if (pose) {
        root->transform().SetPosition(pose->position);
        root->transform().SetRotation(pose->rotation);
    }
    BuildRecord rec = std::move(buildStack_.back());
    buildStack_.pop_back();
    if (nested) {
        // Inside a scene build: wake with the rest of the scene.
        auto& outer = buildStack_.back();
        outer.objects.insert(outer.objects.end(), rec.objects.begin(), rec.objects.end());
        outer.components.insert(outer.components.end(), rec.components.begin(), rec.components.end());
    } else {
        FinishBuild(rec);
    }
    RecycleBuild(rec);
    return root;
}

// A copy's root, in the storage the build in progress draws from.
GameObject* World::NewCopyRoot(const Prefab& prefab, Transform* parent) {
    GameObject* root = NewObject(parent);
    root->name_.assign(prefab.name).append("(Clone)");
    root->copyOf_ = &prefab;
    return root;
}

// Build records keep their lists' capacity from one build to the next.
void World::PushBuild() {
    buildStack_.emplace_back();
    if (!spareRecords_.empty()) {
        buildStack_.back() = std::move(spareRecords_.back());
        spareRecords_.pop_back();
    }
}

void World::RecycleBuild(BuildRecord& rec) {
    rec.objects.clear();
    rec.components.clear();
    if (spareRecords_.size() < spareRecords_.capacity()) spareRecords_.push_back(std::move(rec));
}

// ------------------------------------------------------------ free lists --

size_t World::freeCopyCount(const Prefab& prefab) const {
    auto it = freeLists_.find(&prefab);
    return it == freeLists_.end() ? 0 : it->second.kept.size();
}

void World::ClearFreeLists() {
    freeLists_.clear();
    sceneKept_.clear();
    looseBlocks_.clear();
    prewarmCopies_.clear();
    prewarmScenes_.clear();
}

void World::Prewarm(const PrefabPtr& prefab, size_t copies) {
    if (!prefab || copies == 0) return;
    if (!CanPrewarmNow()) {
        prewarmCopies_.emplace_back(prefab, copies);
        return;
    }
    PrewarmNow(*prefab, copies);
}

void World::PrewarmScene(const std::string& name) {
    if (!CanPrewarmNow()) {
        prewarmScenes_.push_back(name);
        return;
    }
    PrewarmSceneNow(name);
}

void World::RunPrewarms() {
    if (!CanPrewarmNow() || (prewarmCopies_.empty() && prewarmScenes_.empty())) return;
    // Taken first: a builder may ask for more, which then runs at once.
    auto copies = std::move(prewarmCopies_);
    auto scenes = std::move(prewarmScenes_);
    prewarmCopies_.clear();
    prewarmScenes_.clear();
    // Scenes first: a copy made in a scene leaves its storage to its prefab's
    // list, which the copies asked for then top up.
    for (const std::string& name : scenes) PrewarmSceneNow(name);
    for (const auto& [prefab, count] : copies) PrewarmNow(*prefab, count);
}

// Copies built as Instantiate builds them, never woken, and destroyed at once:
// KeepFreeCopies gives their storage to the prefab's list, as for any copy.
void World::PrewarmNow(const Prefab& prefab, size_t copies) {
    const size_t want = std::min(copies, kFreeCopiesPerPrefab);
    for (size_t have = freeCopyCount(prefab); have < want; ++have) {
        PushBuild();
        GameObject* root = nullptr;
        {
            const ReuseScope scope(*this, nullptr);
            root = NewCopyRoot(prefab, nullptr);
            if (prefab.build) prefab.build(*root);
        }
        BuildRecord rec = std::move(buildStack_.back());
        buildStack_.pop_back();
        DestroyNow(*root);
        FreeDead();
        RecycleBuild(rec);
        if (freeCopyCount(prefab) <= have) break;  // the list took nothing: it is full or the copy is not reusable
    }
}

// The scene built as its additive load builds it, never woken, and unloaded
// at once into its kept storage (copies inside it go to their prefab's list).
void World::PrewarmSceneNow(const std::string& name) {
    if (sceneStorageKept(name)) return;
    const SceneRegistry::Entry* e = SceneRegistry::ByName(name);
    if (!e) {
        Log::Warning("no scene named '" + name + "' to prepare");
        return;
    }
    FreeCopy* into = SceneKeepFor(name);
    if (!into) return;
    const int id = nextSceneId_++;
    scenes_.push_back({id, name, e->buildIndex, true});
    bool built = true;
    try {
        BuildRecord rec = RunSceneBuilder(id, name, e->builder, nullptr);
        RecycleBuild(rec);
    } catch (const std::exception&) {
        built = false;  // logged; what it made goes below, nothing kept
    }
    if (built) sceneKeep_ = {id, into};
    ClearScene(id);
    FreeDead();
    sceneKeep_ = {};
    std::erase_if(scenes_, [id](const SceneRecord& s) { return s.id == id; });
}

// The kept storage a scene of this name unloads into: its entry (made while
// fewer than kKeptScenes names have one) when that holds nothing yet; else null.
FreeCopy* World::SceneKeepFor(const std::string& name) {
    auto kept = sceneKept_.find(name);
    if (kept == sceneKept_.end()) {
        if (sceneKept_.size() >= kKeptScenes) return nullptr;
        kept = sceneKept_.emplace(name, FreeCopy{}).first;
    }
    return kept->second.empty() ? &kept->second : nullptr;
}

bool World::sceneStorageKept(const std::string& name) const {
    auto it = sceneKept_.find(name);
    return it != sceneKept_.end() && !it->second.objects.empty();
}

void* World::TakeReusedStorage(const std::type_info& type) {
    if (reuse_)
        if (void* memory = TakeBlock(reuse_->blocks, type)) return memory;
    return TakeBlock(looseBlocks_, type);
}

void* World::TakeBlock(std::vector<FreeCopy::Block>& blocks, const std::type_info& type) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (*blocks[i].type != type) continue;
        Object::AdoptedLife() = std::move(blocks[i].life);
        void* memory = blocks[i].memory.release();
        blocks[i] = std::move(blocks.back());
        blocks.pop_back();
        return memory;
    }
    return nullptr;
}

// Before the dead objects are unlinked: each destroyed copy root (and its
// subtree, up to copies nested in it, which are kept on their own) goes to its
// prefab's list while that has room.
void World::KeepFreeCopies() {
    for (GameObject* g : deadObjects_) {
        if (!g->copyOf_) continue;
        PrefabFree& free = freeLists_[g->copyOf_];
        std::vector<FreeCopy>& list = free.kept;
        if (list.capacity() == 0) {
            list.reserve(kFreeCopiesPerPrefab);  // never grows: pointers into it stay
            free.spare.reserve(kFreeCopiesPerPrefab);
        }
        if (list.size() >= kFreeCopiesPerPrefab) continue;
        // Containers this prefab's copies have used first: they are already
        // as large as its copies need.
        std::vector<FreeCopy>& from = !free.spare.empty() ? free.spare : spareCopies_;
        if (from.empty()) {
            list.emplace_back();
            list.back().objects.reserve(8);
            list.back().blocks.reserve(16);
        } else {
            list.push_back(std::move(from.back()));
            from.pop_back();
        }
        MarkKept(*g, list.back());
    }
}

void World::MarkKept(GameObject& go, FreeCopy& copy) {
    // An object whose transform was destroyed on its own is not reusable.
    if (go.components_.empty() || go.components_.front().get() != go.transform_) return;
    go.keptIn_ = &copy;
    for (Transform* ch : go.transform_->children_)
        if (!ch->gameObject().copyOf_) MarkKept(ch->gameObject(), copy);
}

// Destroys the components of a kept object in place (the transform stays),
// keeping their memory and life blocks in its copy.
void World::StripKept(GameObject& go) {
    FreeCopy& copy = *go.keptIn_;
    go.keptIn_ = nullptr;
    for (size_t i = 1; i < go.components_.size(); ++i) {
        std::unique_ptr<Component>& slot = go.components_[i];
        if (!slot->reusableStorage_) {
            slot.reset();
            continue;
        }
        Component* c = slot.release();
        FreeCopy::Block block{&typeid(*c), nullptr, c->lifeBlock()};
        void* memory = dynamic_cast<void*>(c);
        c->~Component();
        block.memory.reset(memory);
        copy.blocks.push_back(std::move(block));
    }
    go.components_.resize(1);
}

// A kept object as a new one: fresh flags, a bare transform at the origin,
// and new generations so that every handle to the old one stays empty.
void World::ResetKept(GameObject& go) {
    go.tag_ = "Untagged";
    go.layer_ = 0;
    go.activeSelf_ = go.activeInHierarchy_ = true;
    go.destroyPending_ = go.destroyed_ = false;
    go.sceneId_ = -1;
    go.copyOf_ = nullptr;
    go.Revive();
    Transform& t = *go.transform_;
    t.localPosition_ = Vec3(0.f);
    t.localRotation_ = QuatIdentity();
    t.localScale_ = Vec3(1.f);
    t.parent_ = nullptr;
    t.children_.clear();
    ++Transform::changeCount_;
    t.enabled_ = true;
    t.awoken_ = t.started_ = t.enabledCalled_ = t.inStartList_ = false;
    t.destroyPending_ = t.destroyed_ = false;
    t.phaseIndex_[0] = t.phaseIndex_[1] = t.phaseIndex_[2] = -1;
    t.Revive();
}

void World::FinishBuild(BuildRecord& rec) {
    for (auto& ref : rec.objects)
        if (GameObject* go = ref.get()) AwakenObject(*go);
    for (auto& ref : rec.components)
        if (Component* c = ref.get())
            if (c->gameObject_->activeInHierarchy_) WakeComponent(*c);
}

void World::OnComponentAttached(Component& c) {
    if (!buildStack_.empty()) {
        buildStack_.back().components.emplace_back(&c);
        return;
    }
    if (c.gameObject_->activeInHierarchy_) WakeComponent(c);
}

void World::WakeComponent(Component& c) {
    if (c.destroyed_ || c.destroyPending_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        RegisterPhases(c);
        if (!c.inStartList_ && !c.started_) {
            c.inStartList_ = true;
            startList_.push_back(&c);
        }
        // Awake may destroy its object at once: then `c` is gone.
        const Ref<Component> self(c);
        c.Awake();
        if (!self) return;
    }
    if (c.enabled_ && !c.enabledCalled_ && c.gameObject_->activeInHierarchy_ && !c.destroyed_) {
        c.enabledCalled_ = true;
        c.OnEnable();
    }
}

void World::AwakenObject(GameObject& go) {
    if (go.destroyed_ || !go.activeInHierarchy_) return;
    const Ref<GameObject> self(go);
    for (size_t i = 0; i < go.components_.size(); ++i) {
        if (!self || !go.activeInHierarchy_) return;
        WakeComponent(*go.components_[i]);
    }
}

void World::RegisterPhases(Component& c) {
    if (c.phases_ & kPhaseUpdate) {
        c.phaseIndex_[0] = static_cast<int>(updateList_.size());
        updateList_.push_back(&c);
    }
    if (c.phases_ & kPhaseLateUpdate) {
        c.phaseIndex_[1] = static_cast<int>(lateList_.size());
        lateList_.push_back(&c);
    }
    if (c.phases_ & kPhaseFixedUpdate) {
        c.phaseIndex_[2] = static_cast<int>(fixedList_.size());
        fixedList_.push_back(&c);
    }
}

void World::UnregisterPhases(Component& c) {
    std::vector<Component*>* lists[3] = {&updateList_, &lateList_, &fixedList_};
    for (int i = 0; i < 3; ++i) {
        int idx = c.phaseIndex_[i];
        if (idx >= 0 && idx < static_cast<int>(lists[i]->size()) && (*lists[i])[static_cast<size_t>(idx)] == &c) {
            (*lists[i])[static_cast<size_t>(idx)] = nullptr;
            phaseDirty_[i] = true;
        }
        c.phaseIndex_[i] = -1;
    }
    if (c.inStartList_) {
        auto it = std::find(startList_.begin(), startList_.end(), &c);
        if (it != startList_.end()) *it = nullptr;
        c.inStartList_ = false;
    }
}

void World::RecomputeActive(GameObject& go, bool parentActive, std::vector<GameObject*>& on,
                            std::vector<GameObject*>& off) {
    bool now = parentActive && go.activeSelf_ && !go.destroyed_;
    if (now != go.activeInHierarchy_) {
        go.activeInHierarchy_ = now;
        (now ? on : off).push_back(&go);
    }
    for (Transform* ch : go.transform_->children_) RecomputeActive(ch->gameObject(), now, on, off);
}

void World::OnActiveChanged(GameObject& go) {
    Transform* p = go.transform_->parent_;
    bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
    // Hooks below may activate other objects: one pair of reused lists per nesting level.
    if (activeDepth_ >= activeScratch_.size()) activeScratch_.emplace_back();
    auto& scratch = activeScratch_[activeDepth_];
    std::vector<GameObject*>& on = scratch.first;
    std::vector<GameObject*>& off = scratch.second;
    on.clear();
    off.clear();
    RecomputeActive(go, parentActive, on, off);
    if (!buildStack_.empty()) return;  // hooks run when the build finishes
    struct DepthGuard {
        size_t& d;
        ~DepthGuard() { --d; }
    } guard{++activeDepth_};
    for (GameObject* g : off) {
        StopRoutinesOn(*g);
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            if (c.enabledCalled_) {
                c.enabledCalled_ = false;
                c.OnDisable();
            }
        }
    }
    for (GameObject* g : on) AwakenObject(*g);
}

void World::OnComponentEnabledChanged(Component& c) {
    if (!buildStack_.empty() || c.destroyed_) return;
    if (!c.gameObject_->activeInHierarchy_) return;
    if (c.enabled_) {
        WakeComponent(c);
        if (!c.started_ && !c.inStartList_) {
            c.inStartList_ = true;
            startList_.push_back(&c);
        }
    } else if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
}

void World::Destroy(Object* obj, float delay) {
    if (!obj || !obj->alive()) return;
    if (delay > 0.f) {
        delayedDestroys_.push_back({Ref<Object>(obj), time_.time + delay});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        if (go->destroyPending_) return;
        go->destroyPending_ = true;
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (c->destroyPending_ || dynamic_cast<Transform*>(c)) return;
        c->destroyPending_ = true;
    }
    destroyQueue_.emplace_back(obj);
}

void World::DestroyImmediate(Object* obj) {
    if (!obj || !obj->alive()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj))
        DestroyNow(*go);
    else if (auto* c = dynamic_cast<Component*>(obj))
        DestroyComponentNow(*c);
    FreeDead();
}

void World::CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
    out.push_back(&go);
    for (Transform* ch : go.transform_->children_) CollectSubtree(ch->gameObject(), out);
}

void World::DestroyNow(GameObject& go) {
    if (go.destroyed_) return;
    // Hooks below may destroy other objects at once: one reused list per nesting level.
    if (destroyDepth_ >= destroyScratch_.size()) destroyScratch_.emplace_back();
    std::vector<GameObject*>& all = destroyScratch_[destroyDepth_];
    all.clear();
    struct DepthGuard {
        size_t& d;
        ~DepthGuard() { --d; }
    } guard{++destroyDepth_};
    CollectSubtree(go, all);
    for (GameObject* g : all) {
        g->destroyed_ = true;
        StopRoutinesOn(*g);
    }
    for (GameObject* g : all)
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            if (c.enabledCalled_) {
                c.enabledCalled_ = false;
                c.OnDisable();
            }
        }
    for (GameObject* g : all)
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            if (c.awoken_ && !c.destroyed_) c.OnDestroy();
            c.destroyed_ = true;
            UnregisterPhases(c);
            c.MarkDead();
        }
    // The delayed calls of these components read dead through their life
    // blocks and are swept at the next routine step.
    for (GameObject* g : all) {
        g->activeInHierarchy_ = false;
        g->MarkDead();
        deadObjects_.push_back(g);
    }
    // Detach the root from a surviving parent now so hierarchy walks skip it.
    if (Transform* p = go.transform_->parent_) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), go.transform_), sib.end());
        go.transform_->parent_ = nullptr;
    }
}

void World::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    // Its routines go first, as an object's do: none resumes on a freed component.
    for (size_t i = 0; i < routines_.size(); ++i) {
        auto s = routines_[i];
        if (s->ownerLife == c.lifeBlock() && !s->finished) StopRoutineState(s);
    }
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
    if (c.awoken_) c.OnDestroy();
    c.destroyed_ = true;
    UnregisterPhases(c);
    for (auto& inv : invokes_)
        if (inv.host == &c) inv.cancelled = true;
    c.MarkDead();
    GameObject& go = *c.gameObject_;
    for (auto it = go.components_.begin(); it != go.components_.end(); ++it)
        if (it->get() == &c) {
            // Freed at once: nothing else owns it and every Ref already reads empty.
            std::unique_ptr<Component> dead = std::move(*it);
            go.components_.erase(it);
            break;
        }
}

void World::FreeDead() {
    if (deadObjects_.empty()) return;
    // The root objects of a scene being unloaded (copies aside: they go to
    // their prefab's list) lend their storage to its next load.
    if (sceneKeep_.into)
        for (GameObject* g : deadObjects_)
            if (g->sceneId_ == sceneKeep_.sceneId && !g->copyOf_ && !g->keptIn_ && !g->transform_->parent_)
                MarkKept(*g, *sceneKeep_.into);
    for (GameObject* g : deadObjects_) g->sceneId_ = -2;
    KeepFreeCopies();
    // Break links between dead objects before freeing them.
    for (GameObject* g : deadObjects_) {
        g->transform_->children_.clear();
        g->transform_->parent_ = nullptr;
    }
    for (auto& o : objects_)
        if (o && o->destroyed_ && o->keptIn_) {
            FreeCopy* copy = o->keptIn_;
            StripKept(*o);
            copy->objects.push_back(std::move(o));
        }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& o) { return !o || o->destroyed_; }),
                   objects_.end());
    deadObjects_.clear();
}

void World::FlushDestroys() {
    // Destroys issued by OnDestroy hooks are handled in the same flush.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        Object* obj = destroyQueue_[i].get();
        if (!obj) continue;
        if (auto* go = dynamic_cast<GameObject*>(obj))
            DestroyNow(*go);
        else if (auto* c = dynamic_cast<Component*>(obj))
            DestroyComponentNow(*c);
    }
    destroyQueue_.clear();
    FreeDead();
    RunPrewarms();
}

void World::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    Transform& root = obj->transform().root();
    std::vector<GameObject*> all;
    CollectSubtree(root.gameObject(), all);
    for (GameObject* g : all) g->sceneId_ = kPersistentScene;
}

GameObject* World::Find(const std::string& name) const {
    for (auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

GameObject* World::FindWithTag(const std::string& tag) const {
    for (auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

// ------------------------------------------------------------------ frame --

void World::Post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

void World::RunStartPass() {
    for (size_t i = 0; i < startList_.size(); ++i) {
        Component* c = startList_[i];
        if (!c) continue;
        if (c->destroyed_ || c->started_) {
            c->inStartList_ = false;
            startList_[i] = nullptr;
            continue;
        }
        if (c->enabled_ && c->gameObject_->activeInHierarchy_ && c->awoken_) {
            c->started_ = true;
            c->inStartList_ = false;
            startList_[i] = nullptr;
            c->Start();
        }
    }
    startList_.erase(std::remove(startList_.begin(), startList_.end(), nullptr), startList_.end());
}

void World::CompactPhase(std::vector<Component*>& list, int which) {
    if (!phaseDirty_[which]) return;
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        if (!list[r]) continue;
        list[r]->phaseIndex_[which] = static_cast<int>(w);
        list[w++] = list[r];
    }
    list.resize(w);
    phaseDirty_[which] = false;
}

void World::RunPhase(std::vector<Component*>& list, uint32_t phase) {
    // Components added during the pass are appended and run in this pass
    // once they have started; removed ones leave a hole until compaction.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c || !c->started_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_ || c->destroyed_) continue;
        if (phase == kPhaseUpdate)
            c->Update();
        else if (phase == kPhaseLateUpdate)
            c->LateUpdate();
        else
            c->FixedUpdate();
    }
}

void World::Step(double unscaledDt) {
    MakeCurrent();
    TimeState& t = time_;
    t.frameCount++;
    float capped = static_cast<float>(std::min<double>(unscaledDt, t.maximumDeltaTime));
    t.unscaledDeltaTime = static_cast<float>(unscaledDt);
    t.unscaledTime += unscaledDt;
    t.deltaTime = capped * t.timeScale;
    t.time += t.deltaTime;

    // (1)
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PreFrame();

    // (2)
    t.fixedAccumulator += t.deltaTime;
    if (t.timeScale > 0.f && t.fixedDeltaTime > 0.f) {
        RunStartPass();
        float frameDelta = t.deltaTime;
        while (t.fixedAccumulator + 1e-9 >= t.fixedDeltaTime) {
            t.fixedAccumulator -= t.fixedDeltaTime;
            t.fixedTime += t.fixedDeltaTime;
            t.inFixedStep = true;
            t.deltaTime = t.fixedDeltaTime;
            RunPhase(fixedList_, kPhaseFixedUpdate);
            CompactPhase(fixedList_, 2);
            for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PhysicsStep();
            t.inFixedStep = false;
            t.deltaTime = frameDelta;
        }
    }

    // (3)
    RunStartPass();
    RunPhase(updateList_, kPhaseUpdate);
    CompactPhase(updateList_, 0);

    // (4)
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Services();
    if (!posted_.empty()) {
        postedNow_.swap(posted_);
        for (auto& fn : postedNow_)
            if (fn) fn();
        postedNow_.clear();
    }

    // (5)
    RunRoutines();
    RunInvokes();
    if (!delayedDestroys_.empty()) {
        for (auto& d : delayedDestroys_)
            if (d.target && d.due <= t.time + 1e-6) {
                Destroy(d.target.get());
                d.target.Reset();
            }
        delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                              [](const DelayedDestroy& d) { return !d.target; }),
                               delayedDestroys_.end());
    }

    // (6)
    RunPhase(lateList_, kPhaseLateUpdate);
    CompactPhase(lateList_, 1);

    // (7)
    FlushDestroys();
    ApplySceneOps();
    looseBlocks_.clear();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndFrame();

    // (8)
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Draw();
}

// --------------------------------------------------------------- routines --

RoutineHandle World::StartRoutineOn(GameObject& host, Routine routine, Component* owner) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (host.destroyed_ || !host.activeInHierarchy_) {
        Log::Warning("routine not started: host object '" + host.name() + "' is inactive");
        h.destroy();
        return {};
    }
    auto s = std::allocate_shared<RoutineState>(RoutineAllocator<RoutineState>{});
    s->handle = h;
    s->host = &host;
    s->hostLife = host.lifeBlock();
    if (owner) s->ownerLife = owner->lifeBlock();
    h.promise().state = s.get();
    routines_.push_back(s);
    s->enteredFrame = time_.frameCount;
    ResumeRoutine(s);
    return RoutineHandle(s);
}

void World::ResumeRoutine(const std::shared_ptr<RoutineState>& s) {
    s->wait = WaitKind::None;
    s->child.reset();
    s->predicate = nullptr;
    s->running = true;
    s->handle.resume();
    s->running = false;
    s->enteredFrame = time_.frameCount;
    if (s->handle.done() || s->stopRequested) {
        s->handle.destroy();
        s->handle = nullptr;
        s->finished = true;
        ResumeAwaiter(s);
    }
}

void World::ResumeAwaiter(const std::shared_ptr<RoutineState>& child) {
    std::shared_ptr<RoutineState> p = child->awaiter.lock();
    if (!p || p->finished || p->running || p->wait != WaitKind::Child || p->child != child) return;
    if (!p->hostLife->alive || (p->ownerLife && !p->ownerLife->alive)) return;  // swept by RunRoutines
    ResumeRoutine(p);
}

void World::StopRoutineState(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->finished) return;
    if (s->running) {
        s->stopRequested = true;  // freed when it next suspends
        return;
    }
    if (s->handle) s->handle.destroy();
    s->handle = nullptr;
    s->finished = true;
}

void World::StopRoutinesOn(GameObject& host) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        auto s = routines_[i];
        if (s->host == &host && !s->finished) StopRoutineState(s);
    }
}

size_t World::liveRoutineCount() const {
    size_t n = 0;
    for (auto& r : routines_)
        if (!r->finished) ++n;
    return n;
}

void World::RunRoutines() {
    const TimeState& t = time_;
    bool anyFinished = false;
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineState* s = routines_[i].get();
        if (s->finished) {
            anyFinished = true;
            continue;
        }
        if (s->running || s->enteredFrame >= t.frameCount) continue;
        if (!s->hostLife->alive || (s->ownerLife && !s->ownerLife->alive)) {
            StopRoutineState(routines_[i]);
            anyFinished = true;
            continue;
        }
        bool due = false;
        switch (s->wait) {
            case WaitKind::None:
            case WaitKind::NextFrame: due = true; break;
            case WaitKind::Seconds: due = t.time + 1e-6 >= s->resumeAt; break;
            case WaitKind::SecondsRealtime: due = t.unscaledTime + 1e-6 >= s->resumeAt; break;
            case WaitKind::Until: due = !s->predicate || s->predicate(); break;
            case WaitKind::While: due = !s->predicate || !s->predicate(); break;
            case WaitKind::Child: due = !s->child || s->child->finished; break;
        }
        if (due) {
            auto keep = routines_[i];  // the vector may grow during the resume
            ResumeRoutine(keep);
            if (keep->finished) anyFinished = true;
        }
    }
    if (anyFinished)
        routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                       [](const std::shared_ptr<RoutineState>& s) { return s->finished; }),
                        routines_.end());
}

void World::AddInvoke(Component& host, std::string name, float delay, float rate, std::function<void()> fn) {
    invokes_.push_back({Ref<Component>(host), &host, std::move(name), time_.time + std::max(0.f, delay), rate,
                        std::move(fn)});
}

void World::CancelInvokes(Component& host, const std::string* name) {
    for (auto& inv : invokes_)
        if (inv.host == &host && (!name || inv.name == *name)) inv.cancelled = true;
}

bool World::HasInvoke(Component& host, const std::string& name) const {
    for (auto& inv : invokes_)
        if (!inv.cancelled && inv.host == &host && inv.name == name && inv.hostRef) return true;
    return false;
}

void World::RunInvokes() {
    if (invokes_.empty()) return;
    const double now = time_.time;
    size_t count = invokes_.size();  // calls added while firing wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        Invocation& inv = invokes_[i];
        if (inv.cancelled || !inv.hostRef) {
            inv.cancelled = true;
            continue;
        }
        if (inv.due > now + 1e-6) continue;
        // Moved out for the call, not copied (a copy of a large capture
        // allocates): the call may add entries and move the list, so a
        // repeating one goes back to its entry by index afterwards.
        std::function<void()> fn = std::move(inv.fn);
        const bool repeats = inv.rate > 0.f;
        if (repeats)
            inv.due += inv.rate;
        else
            inv.cancelled = true;
        if (fn) fn();
        if (repeats) invokes_[i].fn = std::move(fn);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const Invocation& i) { return i.cancelled; }),
                   invokes_.end());
}

// ----------------------------------------------------------------- scenes --

const World::SceneRecord* World::sceneRecord(int id) const {
    for (auto& s : scenes_)
        if (s.id == id) return &s;
    return nullptr;
}

Scene World::sceneByName(const std::string& name) const {
    for (auto& s : scenes_)
        if (s.loaded && s.name == name && s.id != kPersistentScene) return Scene(const_cast<World*>(this), s.id);
    return Scene();
}

int World::loadedSceneCount() const {
    int n = 0;
    for (auto& s : scenes_)
        if (s.loaded && s.id != kPersistentScene) ++n;
    return n;
}

std::vector<GameObject*> World::RootObjectsOf(int sceneId) const {
    std::vector<GameObject*> out;
    RootObjectsOf(sceneId, out);
    return out;
}

void World::RootObjectsOf(int sceneId, std::vector<GameObject*>& out) const {
    out.clear();
    for (auto& o : objects_)
        if (o && !o->destroyed_ && o->sceneId_ == sceneId && !o->transform_->parent_) out.push_back(o.get());
}

void World::RequestLoad(int buildIndex, const std::string& name, LoadSceneMode mode, AsyncOperationPtr op) {
    sceneOps_.push_back({PendingSceneOp::Load, buildIndex, name, mode, -1, std::move(op)});
}

AsyncOperationPtr World::NewAsyncOperation() {
    constexpr size_t kKeptOps = 8;
    for (AsyncOperationPtr& op : asyncOps_)
        if (op.use_count() == 1) {
            *op = AsyncOperation{};
            return op;
        }
    auto op = std::make_shared<AsyncOperation>();
    if (asyncOps_.size() < kKeptOps) {
        if (asyncOps_.capacity() == 0) asyncOps_.reserve(kKeptOps);
        asyncOps_.push_back(op);
    }
    return op;
}

void World::RequestUnload(int sceneId, AsyncOperationPtr op) {
    sceneOps_.push_back({PendingSceneOp::Unload, -1, {}, LoadSceneMode::Additive, sceneId, std::move(op)});
}

// An unloaded scene's record goes (its handles read as invalid), so that the
// list does not grow by one at every additive load of a long session.
void World::ForgetUnloadedScenes() {
    std::erase_if(scenes_, [](const SceneRecord& s) { return !s.loaded && s.id != kPersistentScene; });
}

void World::ClearScene(int sceneId) {
    // By index: OnDisable/OnDestroy may create objects (the list grows under
    // the pass); those made in this scene go with it.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o && !o->destroyed_ && o->sceneId_ == sceneId && !o->transform_->parent_) DestroyNow(*o);
    }
    for (auto& s : scenes_)
        if (s.id == sceneId) s.loaded = false;
}

// Runs a scene's builder into scene `sceneId` (its record made), the objects
// and components it makes drawing on `from`; returns what it made, not yet
// woken. A builder that throws is logged and its exception goes on.
World::BuildRecord World::RunSceneBuilder(int sceneId, const std::string& name, const SceneBuilder& builder,
                                          FreeCopy* from) {
    const int prevBuilding = buildingSceneId_;
    buildingSceneId_ = sceneId;
    PushBuild();
    {
        const ReuseScope scope(*this, from);
        try {
            if (builder) builder(*this);
        } catch (const std::exception& e) {
            Log::Error("scene '" + name + "' failed to build: " + e.what());
            buildStack_.pop_back();
            buildingSceneId_ = prevBuilding;
            throw;
        }
    }
    BuildRecord rec = std::move(buildStack_.back());
    buildStack_.pop_back();
    buildingSceneId_ = prevBuilding;
    return rec;
}

int World::BuildSceneInto(const std::string& name, int buildIndex, const SceneBuilder& builder) {
    int id = nextSceneId_++;
    scenes_.push_back({id, name, buildIndex, true});
    // The storage kept from this scene's last unload serves its objects and
    // components in the order they are made; what the build does not take
    // is freed (components: at the end of the frame).
    FreeCopy kept;
    if (auto it = sceneKept_.find(name); it != sceneKept_.end()) {
        kept = std::move(it->second);
        it->second = FreeCopy{};
    }
    BuildRecord rec = RunSceneBuilder(id, name, builder, &kept);
    ReleaseLeftovers(kept);
    // The emptied lists go back with their capacity for the next unload.
    if (auto it = sceneKept_.find(name); it != sceneKept_.end() && it->second.empty()) it->second = std::move(kept);
    if (activeSceneId_ < 0) activeSceneId_ = id;
    FinishBuild(rec);
    RecycleBuild(rec);
    RunPrewarms();
    return id;
}

Scene World::BuildScene(const std::string& name, const SceneBuilder& builder, int buildIndex) {
    // A scene built this way becomes the active one, as a single load would.
    activeSceneId_ = -1;
    int id = BuildSceneInto(name, buildIndex, builder);
    activeSceneId_ = id;
    return Scene(this, id);
}

void World::LoadEntryNow(const SceneRegistry::Entry& e) {
    if (Trace::Enabled())
        Trace::Emit("scene", Json{{"op", "load"}, {"name", e.name}, {"index", e.buildIndex}});
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnSceneCleared();
    for (auto& s : scenes_)
        if (s.loaded && s.id != kPersistentScene) ClearScene(s.id);
    FreeDead();
    ForgetUnloadedScenes();
    // Prefabs of the old scene may be gone: nothing waits for them.
    ClearFreeLists();
    activeSceneId_ = -1;
    BuildScene(e.name, e.builder, e.buildIndex);
}

void World::LoadSceneNow(int buildIndex) {
    const auto* e = SceneRegistry::ByIndex(buildIndex);
    if (!e) {
        Log::Error("no scene with build index " + std::to_string(buildIndex));
        return;
    }
    LoadEntryNow(*e);
}

void World::LoadSceneNow(const std::string& name) {
    const auto* e = SceneRegistry::ByName(name);
    if (!e) {
        Log::Error("no scene named '" + name + "'");
        return;
    }
    LoadEntryNow(*e);
}

void World::ApplySceneOps() {
    if (sceneOps_.empty()) return;
    // Requests made while these apply wait for the next frame; both lists keep
    // their capacity from one frame to the next.
    std::vector<PendingSceneOp>& ops = applyingSceneOps_;
    ops.clear();  // left over only if a builder threw
    ops.swap(sceneOps_);
    for (auto& op : ops) {
        if (op.kind == PendingSceneOp::Unload) {
            const SceneRecord* rec = sceneRecord(op.sceneId);
            if (rec && Trace::Enabled())
                Trace::Emit("scene", Json{{"op", "unload"}, {"name", rec->name}, {"index", rec->buildIndex}});
            if (rec && rec->loaded) {
                // Its storage is kept unless this name already has some kept
                // (or too many names have).
                if (FreeCopy* into = SceneKeepFor(rec->name)) sceneKeep_ = {op.sceneId, into};
                ClearScene(op.sceneId);
            }
            FreeDead();
            sceneKeep_ = {};
            ForgetUnloadedScenes();
        } else {
            const SceneRegistry::Entry* e =
                op.buildIndex >= 0 ? SceneRegistry::ByIndex(op.buildIndex) : SceneRegistry::ByName(op.name);
            if (!e) {
                Log::Error("scene load failed: no scene '" + op.name + "' / index " + std::to_string(op.buildIndex));
                continue;
            }
            if (op.mode == LoadSceneMode::Single) {
                LoadEntryNow(*e);
            } else {
                if (Trace::Enabled())
                    Trace::Emit("scene", Json{{"op", "loadAdditive"}, {"name", e->name}, {"index", e->buildIndex}});
                BuildSceneInto(e->name, e->buildIndex, e->builder);
            }
        }
        if (op.op) {
            op.op->isDone = true;
            op.op->progress = 1.f;
            if (op.op->completed) op.op->completed();
        }
    }
    ops.clear();
}

// ------------------------------------------------------------ static faces --

GameObject* Instantiate(const PrefabPtr& prefab, const Vec3& position, const Quat& rotation, Transform* parent,
                        bool worldPositionStays) {
    if (!prefab) {
        Log::Error("Instantiate: missing template");
        return nullptr;
    }
    return World::current().Instantiate(*prefab, position, rotation, parent, worldPositionStays);
}

GameObject* Instantiate(const PrefabPtr& prefab, Transform* parent, bool worldPositionStays) {
    if (!prefab) {
        Log::Error("Instantiate: missing template");
        return nullptr;
    }
    return World::current().Instantiate(*prefab, parent, worldPositionStays);
}

void Destroy(Object* obj, float delay) { World::current().Destroy(obj, delay); }
void DontDestroyOnLoad(GameObject* obj) { World::current().DontDestroyOnLoad(obj); }
GameObject* CreateGameObject(std::string_view name, Transform* parent) {
    return World::current().CreateGameObject(name, parent);
}
GameObject* FindWithTag(const std::string& tag) { return World::current().FindWithTag(tag); }

}  // namespace engine
