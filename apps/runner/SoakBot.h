#pragma once
// The soak bot: a seeded player that drives a long headless run through the
// runner's own script actions. It signs in with the developer account, makes
// the profile, then turns on the services' random faults (10% of function
// calls fail, 5% answer 2 s late, 2% are lost) and plays run after run from
// the main menu: steering, jumps, slides, shots, skills, the shield and
// double speed at random moments, pauses, a continue asked for now and then,
// free or paid in credit (the game refuses it outside GameOver), and each run ends one of three
// ways in turn: a game over, a win at the finish line, or a pause left for
// the menu; the run record is sent, then the player goes back to the menu.
// The finish line lies far beyond what a run covers, so the win is the
// state the finish trigger sets followed by the send it makes.
// The same seed and length give the same script.
#include <string>

namespace runner {

class SoakBot {
public:
    static constexpr double kFailShare = 0.10, kLateShare = 0.05, kLostShare = 0.02, kLateSeconds = 2.0;
    // Run seconds before the faults start: the sign-in and the profile are set up without them.
    static constexpr double kSetupSeconds = 2.0;

    // The script of `seconds` of run time, as JSON Lines.
    static std::string Script(unsigned long long seed, double seconds);
};

}  // namespace runner
