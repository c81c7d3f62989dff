#pragma once
// The engine's world: every object, the frame loop, time, routines, scenes
// and the engine systems. One World is current at a time; the static faces
// (Time, SceneManager, Destroy, Instantiate, ...) act on it.
//
// Frame order (Step):
//   1 systems' PreFrame (device events -> input callbacks)
//   2 fixed steps: FixedUpdate, then systems' PhysicsStep, per 0.02 s of scaled time
//   3 Start for new components, then Update
//   4 systems' Services and posted continuations (queued in an earlier frame)
//   5 routines, delayed calls and delayed destroys that are due
//   6 LateUpdate
//   7 end of frame: destroys, then scene loads/unloads/reloads; systems' EndFrame
//   8 systems' Draw
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/System.h"
#include "engine/core/Time.h"

namespace engine {

// The storage of one destroyed prefab copy, kept for the next copy of that
// prefab: its objects emptied to a bare transform, and the memory of its
// destroyed components (each with its life block) by exact type.
struct FreeCopy {
    struct RawDelete {
        void operator()(void* p) const noexcept { ::operator delete(p); }
    };
    struct Block {
        const std::type_info* type;
        std::unique_ptr<void, RawDelete> memory;
        std::shared_ptr<LifeBlock> life;
    };
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<Block> blocks;
    bool empty() const { return objects.empty() && blocks.empty(); }
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& current();
    static World* currentOrNull();
    void MakeCurrent();

    // ---- objects ----
    // Created in the scene being built, else the active scene. Outside a build
    // its components wake as they are added.
    // The name is copied into the object's own (a reused object keeps its capacity).
    GameObject* CreateGameObject(std::string_view name = "GameObject", Transform* parent = nullptr);
    GameObject* Instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr, bool worldPositionStays = true);
    GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr, bool worldPositionStays = false);
    // GameObject or Component; applies at the end of the frame, or after
    // `delay` scaled seconds. Destroying a destroyed or pending object is harmless.
    void Destroy(Object* obj, float delay = 0.f);
    // Immediate destruction for tools and teardown; hooks run now.
    void DestroyImmediate(Object* obj);
    void DontDestroyOnLoad(GameObject* obj);

    // Destroyed copies of a prefab whose storage waits for its next Instantiate
    // (at most kFreeCopiesPerPrefab; further ones are freed). A reused copy is
    // built and woken as a new one. A scene load empties every list.
    static constexpr size_t kFreeCopiesPerPrefab = 32;
    size_t freeCopyCount(const Prefab& prefab) const;
    // The same for scenes loaded additively: an unloaded scene's objects and
    // components wait for its next additive load (one copy per scene name, at
    // most kKeptScenes names), which takes them as a prefab copy does.
    static constexpr size_t kKeptScenes = 8;
    bool sceneStorageKept(const std::string& name) const;
    void ClearFreeLists();
    // Makes that storage ready before play needs it, so that the first copies
    // of a prefab (up to `copies`, at most kFreeCopiesPerPrefab) and the first
    // additive load of a scene allocate nothing: the objects are built as a
    // copy or the scene would be and freed at once into the lists above,
    // never woken (no Awake, OnEnable or OnDestroy runs, nothing registers).
    // Asked during a build or a destroy hook, it waits until that has
    // finished; the next scene load forgets it with the lists.
    void Prewarm(const PrefabPtr& prefab, size_t copies);
    void PrewarmScene(const std::string& name);
    // Memory of a kept component of exactly this type for the copy being
    // built, its life block handed to the object constructed there; else null.
    void* TakeReusedStorage(const std::type_info& type);

    GameObject* Find(const std::string& name) const;  // active objects only
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (!o || o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (!o || o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
            for (auto* t : o->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }
    size_t objectCount() const { return objects_.size(); }
    template <class F>
    void ForEachObject(F&& f) const {
        for (auto& o : objects_)
            if (o && !o->destroyed_) f(*o);
    }

    // ---- frame ----
    void Step(double unscaledDt);
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }

    // Runs fn on the main thread in a later frame, at step 4. Never inside the call.
    void Post(std::function<void()> fn);

    template <class T>
    T& GetSystem() {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        if (it != systemIndex_.end()) return static_cast<T&>(*systems_[it->second]);
        auto s = std::make_unique<T>(*this);
        T& ref = *s;
        systemIndex_[std::type_index(typeid(T))] = systems_.size();
        systems_.push_back(std::move(s));
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(systems_[it->second].get());
    }

    // ---- scenes ----
    // Builds a registered scene now (tests, application start): the active
    // scene is replaced (persistent objects stay).
    void LoadSceneNow(int buildIndex);
    void LoadSceneNow(const std::string& name);
    // Builds an unregistered scene now from a builder (tests).
    Scene BuildScene(const std::string& name, const SceneBuilder& builder, int buildIndex = -1);
    void RequestLoad(int buildIndex, const std::string& name, LoadSceneMode mode, AsyncOperationPtr op);
    void RequestUnload(int sceneId, AsyncOperationPtr op);
    // A fresh operation for a load or unload request; one nobody holds any more
    // is handed out again instead of a new one.
    AsyncOperationPtr NewAsyncOperation();
    Scene activeScene() const { return Scene(const_cast<World*>(this), activeSceneId_); }
    Scene sceneByName(const std::string& name) const;
    int loadedSceneCount() const;

    struct SceneRecord {
        int id;
        std::string name;
        int buildIndex;
        bool loaded;
    };
    const SceneRecord* sceneRecord(int id) const;
    std::vector<GameObject*> RootObjectsOf(int sceneId) const;
    void RootObjectsOf(int sceneId, std::vector<GameObject*>& out) const;  // out cleared first
    int persistentSceneId() const { return kPersistentScene; }

    // ---- routines (used by the free functions of Routine.h) ----
    RoutineHandle StartRoutineOn(GameObject& host, Routine routine, Component* owner = nullptr);
    void StopRoutineState(const std::shared_ptr<RoutineState>& s);
    void StopRoutinesOn(GameObject& host);
    void AddInvoke(Component& host, std::string name, float delay, float rate, std::function<void()> fn);
    void CancelInvokes(Component& host, const std::string* name);
    bool HasInvoke(Component& host, const std::string& name) const;
    size_t liveRoutineCount() const;

    // ---- internals used by GameObject/Component ----
    void OnComponentAttached(Component& c);
    void OnActiveChanged(GameObject& go);
    void OnComponentEnabledChanged(Component& c);
    bool building() const { return !buildStack_.empty(); }

private:
    static constexpr int kPersistentScene = 0;

    struct BuildRecord {
        std::vector<Ref<GameObject>> objects;
        std::vector<Ref<Component>> components;
    };
    // `host` is compared, never followed: it may be freed while the entry
    // waits for the next sweep (hostLife then reads dead).
    struct Invocation {
        Ref<Component> hostRef;  // reads empty once the host is destroyed (its storage may be reused)
        Component* host;
        std::string name;
        double due;
        float rate;  // <= 0: once
        std::function<void()> fn;
        bool cancelled = false;
    };
    struct DelayedDestroy {
        Ref<Object> target;
        double due;
    };
    struct PendingSceneOp {
        enum Kind { Load, Unload } kind;
        int buildIndex;
        std::string name;
        LoadSceneMode mode;
        int sceneId;
        AsyncOperationPtr op;
    };

    void RegisterPhases(Component& c);
    void UnregisterPhases(Component& c);
    void WakeComponent(Component& c);
    void AwakenObject(GameObject& go);
    void EnableSubtree(GameObject& go);
    void DisableSubtree(GameObject& go);
    void RecomputeActive(GameObject& go, bool parentActive, std::vector<GameObject*>& turnedOn,
                         std::vector<GameObject*>& turnedOff);
    void RunStartPass();
    void RunPhase(std::vector<Component*>& list, uint32_t phase);
    void CompactPhase(std::vector<Component*>& list, int which);
    void RunRoutines();
    void RunInvokes();
    void ResumeRoutine(const std::shared_ptr<RoutineState>& s);
    void ResumeAwaiter(const std::shared_ptr<RoutineState>& child);
    struct Pose {
        Vec3 position;
        Quat rotation;
        bool local;
    };
    GameObject* InstantiateCopy(const Prefab& prefab, Transform* parent, const Pose* pose);
    GameObject* NewCopyRoot(const Prefab& prefab, Transform* parent);
    struct ReuseScope;
    void ReleaseLeftovers(FreeCopy& kept);
    GameObject* NewObject(Transform* parent);
    void PushBuild();
    void RecycleBuild(BuildRecord& rec);
    void KeepFreeCopies();
    void MarkKept(GameObject& go, FreeCopy& copy);
    void StripKept(GameObject& go);
    void ResetKept(GameObject& go);
    static void* TakeBlock(std::vector<FreeCopy::Block>& blocks, const std::type_info& type);
    void FlushDestroys();
    void DestroyNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void CollectSubtree(GameObject& go, std::vector<GameObject*>& out);
    void ApplySceneOps();
    void ClearScene(int sceneId);
    void ForgetUnloadedScenes();
    int BuildSceneInto(const std::string& name, int buildIndex, const SceneBuilder& builder);
    BuildRecord RunSceneBuilder(int sceneId, const std::string& name, const SceneBuilder& builder, FreeCopy* from);
    FreeCopy* SceneKeepFor(const std::string& name);
    void FinishBuild(BuildRecord& rec);
    void FreeDead();
    bool CanPrewarmNow() const { return buildStack_.empty() && destroyDepth_ == 0; }
    void RunPrewarms();
    void PrewarmNow(const Prefab& prefab, size_t copies);
    void PrewarmSceneNow(const std::string& name);
    void LoadEntryNow(const SceneRegistry::Entry& e);

    TimeState time_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> updateList_, lateList_, fixedList_;
    bool phaseDirty_[3] = {false, false, false};
    std::vector<Component*> startList_;
    std::vector<BuildRecord> buildStack_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<GameObject*> deadObjects_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::vector<Invocation> invokes_;
    std::vector<std::function<void()>> posted_, postedNow_;
    std::vector<std::unique_ptr<System>> systems_;
    std::unordered_map<std::type_index, size_t> systemIndex_;
    std::vector<SceneRecord> scenes_;
    std::vector<PendingSceneOp> sceneOps_;
    std::vector<PendingSceneOp> applyingSceneOps_;
    std::vector<AsyncOperationPtr> asyncOps_;  // the last few handed out, for reuse  // the frame's requests while they apply
    int activeSceneId_ = -1;
    int nextSceneId_ = 1;
    int buildingSceneId_ = -1;
    std::deque<std::pair<std::vector<GameObject*>, std::vector<GameObject*>>> activeScratch_;
    size_t activeDepth_ = 0;
    std::deque<std::vector<GameObject*>> destroyScratch_;
    size_t destroyDepth_ = 0;
    std::vector<BuildRecord> spareRecords_;
    // A prefab's kept copies, and the emptied containers of its copies taken
    // since: they go back to the same prefab, so their capacity fits its copies.
    struct PrefabFree {
        std::vector<FreeCopy> kept;
        std::vector<FreeCopy> spare;
    };
    std::unordered_map<const Prefab*, PrefabFree> freeLists_;
    std::vector<FreeCopy> spareCopies_;  // emptied containers of prefabs whose own spares are full
    std::vector<FreeCopy::Block> looseBlocks_;  // left by this frame's reuse builds
    std::unordered_map<std::string, FreeCopy> sceneKept_;  // by scene name
    std::vector<std::pair<PrefabPtr, size_t>> prewarmCopies_;  // asked while they could not run
    std::vector<std::string> prewarmScenes_;
    struct SceneKeep {
        int sceneId = -1;
        FreeCopy* into = nullptr;
    } sceneKeep_;                        // the scene being unloaded whose objects FreeDead keeps
    FreeCopy* reuse_ = nullptr;          // the copy whose storage the build in progress draws from
    size_t reuseNext_ = 0;               // its next object
};

// Static faces on World::current().
GameObject* Instantiate(const PrefabPtr& prefab, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr, bool worldPositionStays = true);
GameObject* Instantiate(const PrefabPtr& prefab, Transform* parent = nullptr, bool worldPositionStays = false);
void Destroy(Object* obj, float delay = 0.f);
void DontDestroyOnLoad(GameObject* obj);
GameObject* CreateGameObject(std::string_view name = "GameObject", Transform* parent = nullptr);
GameObject* FindWithTag(const std::string& tag);
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return World::current().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return World::current().FindObjectsOfType<T>(includeInactive);
}

}  // namespace engine
