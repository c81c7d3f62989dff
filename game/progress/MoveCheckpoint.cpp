/*
 * Moves the checkpoint gate ahead of the runner and celebrates each crossing. setNewCheckPoint
 * asks PointInfo for the next checkpoint, places the gate there and has the progress bar update
 * its total distance. A crossing runs that same step, with fireworks before it and the shell's
 * toggleCheckPoint after it. The step can also be run by name as an operation, which leaves out
 * those two extras.
 */
#include "game/progress/MoveCheckpoint.h"

#include <string>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/physics/Collider.h"
#include "game/effects/AudioManager.h"
#include "game/effects/ParticlesManager.h"
#include "game/progress/PlayerProgressUI.h"
#include "game/progress/PointInfo.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {
constexpr const char* kSetNewCheckPoint = "MoveCheckpoint.setNewCheckPoint";
}

void MoveCheckpoint::setNewCheckPoint() {
    // Played before PointInfo is looked up, so the sound is heard even when the gate cannot be
    // moved.
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayVictory();
    PointInfo* points = PointInfo::Instance();
    if (!points) {
        engine::Log::Error("MoveCheckpoint: no PointInfo; the gate stays where it is");
        return;
    }
    // The look-ahead is added to the score, so the search for the next checkpoint starts beyond
    // the runner's present distance.
    nextCheckpoint = static_cast<float>(points->GetNextCheckpoint(points->totalScore + kLookAhead));
    const engine::Vec3 at(0.f, 0.f, nextCheckpoint);
    transform().SetPosition(at);
    engine::Log::Joined(engine::LogLevel::Info,
                        {"SET NEW CHECKPOINTS!!!(", engine::Format::FormatF(at.x, 2), ", ", engine::Format::FormatF(at.y, 2),
                         ", ", engine::Format::FormatF(at.z, 2), ")"});
    // Called last, when nextCheckpoint and the gate's position already hold their new values.
    if (PlayerProgressUI* bar = PlayerProgressUI::Instance()) bar->updateTotalDistance();
}

void MoveCheckpoint::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (ParticlesManager* effects = ParticlesManager::Instance()) {
        engine::Transform& runner = other.transform();
        effects->PlayEffectByScaleWithParent("FireWork", runner.position(), engine::QuatIdentity(),
                                             engine::Vec3(kFireworkScale), &runner, false);
    }
    setNewCheckPoint();
    if (UIManager* shell = UIManager::Instance()) shell->toggleCheckPoint();
}

void MoveCheckpoint::Awake() {
    registered_ = true;
    engine::Ref<MoveCheckpoint> self(this);
    using engine::Operations;
    Operations::Register(kSetNewCheckPoint, [self](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 0, err)) return false;
        if (!self) {
            if (err) *err = std::string(kSetNewCheckPoint) + ": no checkpoint gate";
            return false;
        }
        // The method returns nothing, so the operation reports true even when a missing PointInfo
        // left the gate in place.
        self->setNewCheckPoint();
        return true;
    });
    Operations::RegisterSection("checkpoint", [self]() -> Operations::Json {
        if (!self) return Operations::Json::object();
        const engine::Vec3 p = self->transform().position();
        return {{"nextCheckpoint", self->nextCheckpoint}, {"position", {p.x, p.y, p.z}}};
    });
}

void MoveCheckpoint::OnDestroy() {
    // An object whose Awake never ran has registered nothing and must not remove these names.
    if (!registered_) return;
    registered_ = false;
    engine::Operations::Unregister(kSetNewCheckPoint);
    engine::Operations::UnregisterSection("checkpoint");
}

}  // namespace game
