/*
 * Completes the run's counters into one record, submits it through OnlineManager and reacts to the
 * answer. sendVerify takes the final readings from the runner, PointInfo and PlayerInfo,
 * BuildRecord turns the fields into JSON, and OnVerifyReply decides by the game state whether to
 * reload the scene, reopen the game-over panel or do nothing more. sendState_ links the two
 * halves: InFlight blocks a second send until the reply sets Sent or Failed. The derived fields
 * are overwritten on each send, while the counters are only read here.
 */
#include "game/ui/UIManager.h"
#include "game/progress/FinishTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/progress/IsoTime.h"
#include "game/online/OnlineManager.h"
#include "game/profile/PlayerData.h"
#include "game/progress/PointInfo.h"
#include "game/run/GameManager.h"
#include "game/run/PlayerInfo.h"
#include "game/ui/UIManager.h"
#include "game/run/RefHolder.h"

namespace game {

engine::Ref<FinishTrigger> FinishTrigger::instance_;

namespace {
// The worn slots in the order their ids are sent.
constexpr const char* kWornSlots[] = {"Hat", "Shirt", "Bottom", "Shoes", "Wing", "Gun"};

const char* SendStateName(FinishTrigger::SendState s) {
    switch (s) {
        case FinishTrigger::SendState::None: return "none";
        case FinishTrigger::SendState::InFlight: return "inFlight";
        case FinishTrigger::SendState::Sent: return "sent";
        case FinishTrigger::SendState::Failed: return "failed";
    }
    return "none";
}
}  // namespace

void FinishTrigger::Awake() {
    instance_ = this;
    RegisterOperations();
}

void FinishTrigger::Start() {
    if (RefHolder* context = RefHolder::Instance()) player_ = context->thePlayer;
}

void FinishTrigger::OnDestroy() {
    if (registered_) {
        registered_ = false;
        engine::Operations::Unregister("FinishTrigger.sendVerify");
        engine::Operations::UnregisterSection("runRecord");
    }
    // A later object may have become the instance already, so the reference is cleared only when
    // it still points here.
    if (instance_.get() == this) instance_.Reset();
}

void FinishTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    // The state changes before the send because OnVerifyReply judges by it: under Winning a
    // successful answer neither reloads the scene nor opens a panel.
    if (GameManager* manager = GameManager::Instance()) manager->SetGameState(GameState::Winning);
    sendVerify();
}

// Without a runner the track position counts as 0, so distanceTrue is then the checkpoint offset
// alone.
float FinishTrigger::RunnerZ() const { return player_ ? player_->transform().position().z : 0.f; }

void FinishTrigger::sendVerify() {
    // The same run must not reach the server twice at once: the first copy's
    // answer decides (a retry after a failure goes through).
    if (sendState_ == SendState::InFlight) {
        engine::Log::Warning("Run record: a send is still waiting for its answer; this one is ignored");
        return;
    }
    UIManager* shell = UIManager::Instance();
    if (shell && shell->gameOverPanel) shell->gameOverPanel->SetActive(false);
    // The runner's z counts from the checkpoint the run started at, so the offset is added back: z
    // 1,200 with an offset of 50,000 gives distanceTrue 51,200, and with 3 starting hearts
    // distancePlay is 51,203.
    distanceTrue = RunnerZ() + (PointInfo::Instance() ? static_cast<float>(PointInfo::Instance()->addingPoint) : 0.f);
    distancePlay = distanceTrue + static_cast<float>(heartStart);
    // With no PlayerInfo on the runner, heartEnd keeps whatever value it had before.
    if (PlayerInfo* info = player_ ? player_->GetComponent<PlayerInfo>() : nullptr) heartEnd = info->life;
    sessionEndTime = IsoTime::UtcNow(kEndTimeShiftHours);
    engine::Log::Info("🏁 Player reached the finish line!");
    if (player_)
        if (auto* collider = player_->GetComponent<engine::Collider>()) collider->SetEnabled(false);
    // Sent as a negative count: 2 hits give heartLost -2. It is assigned, not accumulated, so a
    // retry yields the same number.
    heartLost = -heartDamage;
    coinEnd = PointInfo::coinCount;

    // Stored before the online manager is looked up, so the runRecord section shows the built
    // record even when it could not be sent. That early return leaves sendState_ unchanged and a
    // later call can try again.
    lastRecord_ = BuildRecord();
    OnlineManager* online = OnlineManager::Instance();
    if (!online) {
        engine::Log::Error("Run record not sent: no online manager");
        return;
    }
    // Set before the submit call: if the answer came back within that call, setting it afterwards
    // would overwrite the result with InFlight and block each later send.
    sendState_ = SendState::InFlight;
    engine::Ref<FinishTrigger> self(this);
    // The answer may arrive after a scene change has destroyed this object, so the callback holds
    // a Ref and drops the answer when it is empty.
    online->SubmitRunData(lastRecord_, [self](bool success, const std::string& message) {
        if (self) self->OnVerifyReply(success, message);
    });
}

FinishTrigger::Json FinishTrigger::BuildRecord() const {
    Json clothes = Json::array();
    for (const char* slot : kWornSlots) {
        // -1 stands for nothing worn and is left out. The list can therefore be shorter than the
        // slot table, and an entry's position does not tell its slot: only shoes and a gun worn
        // gives two ids.
        const int id = engine::Prefs::GetInt(std::string("Equipped_") + slot, -1);
        if (id != -1) clothes.push_back(id);
    }
    Json drops = Json::array();
    for (int id : itemsDrop) drops.push_back(id);
    const PlayerData* profile = PlayerData::Instance();
    const int level = profile ? profile->level : 0;
    // The shared PlayerInfo is consulted only when there is no runner. A runner lacking the
    // component goes straight to the default character name.
    PlayerInfo* info = player_ ? player_->GetComponent<PlayerInfo>() : PlayerInfo::Instance();
    const std::string character = info ? info->currentCharacter : std::string("Tovik");

    // The JSON type keeps insertion order, so the order of these assignments is the order of the
    // keys sent. Empty lists go out as [] because they start as arrays, not as a default null
    // value.
    Json record = Json::object();
    record["heartStart"] = heartStart;
    record["heartEnd"] = heartEnd;
    record["heartBorn"] = heartBorn;
    record["heartDamage"] = heartDamage;
    record["heartLost"] = heartLost;
    record["heartPickUp"] = heartPickUp;
    record["distanceTrue"] = distanceTrue;
    record["distancePlay"] = distancePlay;
    record["distanceNet"] = distanceNet;
    record["distanceSum"] = distanceSum;
    record["coinEnd"] = coinEnd;
    record["coinRun"] = coinRun;
    record["coinGreen"] = coinGreen;
    record["coinRed"] = coinRed;
    record["coinYellow"] = coinYellow;
    record["coinWhite"] = coinWhite;
    record["magnetUsed"] = magnetUsed;
    record["bootsUsed"] = bootsUsed;
    record["starUsed"] = starUsed;
    record["tntUsed"] = tntUsed;
    record["wingsUsed"] = wingsUsed;
    record["sessionStartTime"] = sessionStartTime;
    record["sessionEndTime"] = sessionEndTime;
    record["mapRank"] = nullptr;
    record["level"] = level;
    record["itemsDrop"] = std::move(drops);
    record["character"] = character;
    record["clothItemIds"] = std::move(clothes);
    return record;
}

void FinishTrigger::OnVerifyReply(bool success, const std::string& message) {
    sendState_ = success ? SendState::Sent : SendState::Failed;
    const GameManager* manager = GameManager::Instance();
    // Without a manager the state falls back to Login, which matches neither branch below: the
    // outcome is then only kept in sendState_.
    const GameState state = manager ? manager->CurrentState() : GameState::Login;
    if (success) {
        engine::Log::Info("✅ ส่งข้อมูลไป server แล้ว");
        // These are the states in which the player is leaving the run. Reloading the active scene
        // brings a fresh record, and the time scale returns to 1 so that the new run moves at
        // normal speed.
        if (state == GameState::GameOver || state == GameState::Paused) {
            engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex());
            engine::Time::SetTimeScale(1.f);
        }
        return;
    }
    // In other states a failure is neither shown nor logged here. On game over the panel that
    // sendVerify hid comes back, which lets the player try again.
    if (state != GameState::GameOver) return;
    OnlineManager::ShowError("Internet connection required to save progress. Please try again.");
    if (UIManager* shell = UIManager::Instance(); shell && shell->gameOverPanel) shell->gameOverPanel->SetActive(true);
    engine::Log::Warning("⚠️ " + message);
}

void FinishTrigger::RegisterOperations() {
    using engine::Operations;
    registered_ = true;
    engine::Ref<FinishTrigger> self(this);
    // Runs the same path as the game, in-flight check included. A true result means the call was
    // made, not that a record was sent or accepted.
    Operations::Register("FinishTrigger.sendVerify", [self](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 0, err)) return false;
        if (!self) {
            if (err) *err = "FinishTrigger.sendVerify: no run record";
            return false;
        }
        self->sendVerify();
        return true;
    });
    // Counters are read live, while derived fields such as heartEnd and distanceTrue hold the
    // values of the last sendVerify, or their initial ones before it.
    Operations::RegisterSection("runRecord", [self]() -> Operations::Json {
        if (!self) return Operations::Json::object();
        Json drops = Json::array();
        for (int id : self->itemsDrop) drops.push_back(id);
        return {{"heartStart", self->heartStart},   {"heartEnd", self->heartEnd},
                {"heartBorn", self->heartBorn},     {"heartPickUp", self->heartPickUp},
                {"heartDamage", self->heartDamage}, {"heartLost", self->heartLost},
                {"distanceTrue", self->distanceTrue}, {"distancePlay", self->distancePlay},
                {"distanceNet", self->distanceNet}, {"distanceSum", self->distanceSum},
                {"coinEnd", self->coinEnd},         {"coinGreen", self->coinGreen},
                {"coinYellow", self->coinYellow},   {"coinRed", self->coinRed},
                {"coinWhite", self->coinWhite},     {"coinRun", self->coinRun},
                {"magnetUsed", self->magnetUsed},   {"bootsUsed", self->bootsUsed},
                {"starUsed", self->starUsed},       {"tntUsed", self->tntUsed},
                {"wingsUsed", self->wingsUsed},     {"sessionStartTime", self->sessionStartTime},
                {"sessionEndTime", self->sessionEndTime}, {"itemsDrop", drops},
                {"lastRecord", self->lastRecord_.is_null() ? Json(nullptr) : self->lastRecord_},
                {"sendState", SendStateName(self->sendState_)}};
    });
}

}  // namespace game
