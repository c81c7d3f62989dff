#pragma once
// The rival line: a marker across the track at the distance of the next
// leaderboard player still ahead of the runner, labelled with that player's
// place and best distance. Play chooses the first rival (InitStartingIndex,
// after the checkpoint gate is placed); the runner crossing the line plays a
// fanfare, shows the rank-up banner with the place just taken and moves the
// line on to the next player ahead, until the leader is passed and the line
// hides. Rivals within 100 units of the run distance are skipped. The rows are
// the profile's (PlayerData.leaderboardEntries, best distance first); a
// rival's place is its index + 1. The line starts every scene with no rival
// (currentIndex −1) at its scene position; once hidden it stays hidden until
// the scene is rebuilt, and a continue does not move it.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Label;
}

namespace game {

struct LeaderboardEntry;

class LeaderboardLineController : public engine::Component {
public:
    // The last one created; null once it is destroyed.
    static LeaderboardLineController* Instance() { return instance_.get(); }

    static constexpr float kSkipMargin = 100.f;  // a rival closer than this to the run distance is skipped
    static constexpr float kFireworkScale = 2.f;

    float yOffset = -2.9f;  // the line's height when placed
    std::string playerTag = "Player";
    int currentIndex = -1;  // the rival's index in the leaderboard rows
    // Scene data; either may be absent, its update is then skipped.
    engine::Ref<engine::Label> TOP;
    engine::Ref<engine::Label> Distance;

    void InitStartingIndex();
    // The line to the rival currentIndex or, skipping rivals too close, to
    // the next one ahead; hidden when none is left.
    void MoveToCurrentIndex();

    // The rival's track position: best distance less the checkpoint offset, at least 0.
    static float TrackPosition(const LeaderboardEntry& rival, int checkpointOffset);

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDestroy() override;

private:
    void RegisterOperations();
    void PassedTheLeader();

    static engine::Ref<LeaderboardLineController> instance_;
    bool registered_ = false;
};

}  // namespace game
