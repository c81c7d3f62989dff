#pragma once
// The run record and the finish line. While a run goes on the other
// subsystems raise its public counters (hits, hearts, road coins by value,
// power-ups used, dropped items; Play stamps the start time and the starting
// hearts); sendVerify completes the record and sends it to the server's run
// check, which updates the profile. Touching the finish line's trigger wins
// the run and sends the record; the game-over and pause panels send it when
// the player leaves the run. One record covers a whole run with its
// continues; a scene reload starts a fresh one. The last one created is the
// instance.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

class FinishTrigger : public engine::Component {
public:
    using Json = nlohmann::ordered_json;

    static FinishTrigger* Instance() { return instance_.get(); }

    static constexpr int kEndTimeShiftHours = 7;  // the end time is sent 7 h ahead of UTC, still marked Z

    int heartStart = 0;
    int heartEnd = 0;
    int heartBorn = 0;
    int heartPickUp = 0;
    int heartDamage = 0;
    int heartLost = 0;
    float distanceTrue = 0.f;
    float distancePlay = 0.f;
    float distanceNet = 0.f;
    float distanceSum = 0.f;
    int coinEnd = 0;
    int coinGreen = 0;
    int coinYellow = 0;
    int coinRed = 0;
    int coinWhite = 0;
    int coinRun = 0;
    int magnetUsed = 0;
    int bootsUsed = 0;
    int starUsed = 0;
    int tntUsed = 0;
    int wingsUsed = 0;
    std::string mapRank;  // never written: sent as null
    std::string sessionStartTime;
    std::string sessionEndTime;
    std::vector<int> itemsDrop;

    // Completes the record and sends it. A send while an earlier one has no
    // answer yet is ignored, so one run is never submitted twice at once; a
    // send after a failed one goes out again with the derived fields
    // recomputed.
    void sendVerify();
    // The record as sent: 28 keys in their fixed order.
    Json BuildRecord() const;
    // The server's answer, judged by the game state at the moment it arrives.
    void OnVerifyReply(bool success, const std::string& message);

    enum class SendState { None, InFlight, Sent, Failed };
    SendState sendState() const { return sendState_; }
    const Json& lastRecord() const { return lastRecord_; }

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDestroy() override;

private:
    float RunnerZ() const;
    void RegisterOperations();

    static engine::Ref<FinishTrigger> instance_;
    engine::Ref<engine::GameObject> player_;
    SendState sendState_ = SendState::None;
    Json lastRecord_;
    bool registered_ = false;
};

}  // namespace game
