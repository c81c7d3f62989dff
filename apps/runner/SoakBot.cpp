#include "apps/runner/SoakBot.h"

#include <algorithm>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

namespace runner {

namespace {

using Json = nlohmann::ordered_json;

struct Timed {
    double t;
    Json action;
};

Json Invoke(const char* name, Json args = Json::array()) { return Json{{"invoke", name}, {"args", std::move(args)}}; }

// The controls a runner uses while playing: steering, jump, slide, shoot,
// shield, double speed and the four skills.
constexpr const char* kControls[] = {"<Keyboard>/a", "<Keyboard>/d", "<Keyboard>/space", "<Keyboard>/s",
                                     "<Keyboard>/j", "<Keyboard>/j", "<Keyboard>/k", "<Keyboard>/l",
                                     "<Keyboard>/1", "<Keyboard>/2", "<Keyboard>/3", "<Keyboard>/4"};
constexpr int kControlCount = static_cast<int>(sizeof(kControls) / sizeof(kControls[0]));

}  // namespace

std::string SoakBot::Script(unsigned long long seed, double seconds) {
    std::mt19937_64 gen(seed);
    auto uniform = [&gen](double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); };
    std::vector<Timed> out;
    out.push_back({0.1, Invoke("Accounts.SignInDeveloper")});
    out.push_back({0.5, Invoke("Functions.Call", Json::array({"createPlayerData", {{"username", "Soak" + std::to_string(seed)}}}))});
    // The login button: the game's own sign-in, then the main menu reads the profile.
    out.push_back({1.0, Invoke("UIManager.bypassLogin")});
    out.push_back({1.5, Json{{"state", "MainMenu"}}});
    out.push_back({kSetupSeconds, Invoke("Functions.RandomFaults", Json::array({static_cast<long long>(seed % 2147483647),
                                                                                 kFailShare, kLateShare, kLostShare,
                                                                                 kLateSeconds}))});
    int ending = static_cast<int>(seed % 3);
    // One run per pass: play from the menu, end it, send the record, back to the menu.
    for (double start = kSetupSeconds + 1.0; start + 20.0 < seconds; ending = (ending + 1) % 3) {
        out.push_back({start, Invoke("UIManager.CallPlayFunction")});
        const double end = std::min(start + uniform(40.0, 110.0), seconds - 12.0);
        double nextPause = start + uniform(8.0, 25.0), nextContinue = start + uniform(3.0, 9.0);
        for (double t = start + 1.0; t < end - 1.0; t += uniform(0.15, 1.2)) {
            if (t >= nextPause && t + 4.0 < end - 1.0) {
                const double held = uniform(0.5, 3.0);
                out.push_back({t, Invoke("GameManager.TogglePause")});
                out.push_back({t + held, Invoke("GameManager.TogglePause")});
                t += held + 0.1;
                nextPause = t + uniform(10.0, 30.0);
                continue;
            }
            if (t >= nextContinue) {
                // Refused outside GameOver; in GameOver it takes one of the run's
                // continues, now and then the one paid in credit (a server call).
                out.push_back({t, Invoke(uniform(0.0, 1.0) < 0.3 ? "UIManager.onUseCreditClick" : "RefHolder.OnRespawn")});
                nextContinue = t + uniform(4.0, 12.0);
            }
            const char* control = kControls[std::uniform_int_distribution<int>(0, kControlCount - 1)(gen)];
            out.push_back({t, Json{{"press", control}}});
            out.push_back({t + uniform(0.05, 0.5), Json{{"release", control}}});
        }
        switch (ending) {
            case 0: out.push_back({end, Json{{"state", "GameOver"}}}); break;
            case 1: out.push_back({end, Json{{"state", "Winning"}}}); break;
            default: out.push_back({end, Json{{"state", "Paused"}}}); break;
        }
        // The panel's leave button sends the record. A win keeps its scene
        // after the answer, so there the button is pressed again: a retry
        // after a failure, ignored while a send is open, else a second copy
        // of the run that the server must not apply twice.
        // The finish trigger sends in the frame it sets Winning.
        out.push_back({ending == 1 ? end : end + 0.5, Invoke("FinishTrigger.sendVerify")});
        if (ending == 1) out.push_back({end + 3.5, Invoke("FinishTrigger.sendVerify")});
        out.push_back({end + 7.0, Invoke("GameManager.BackToMainMenu")});
        start = end + 9.0;
    }
    std::stable_sort(out.begin(), out.end(), [](const Timed& a, const Timed& b) { return a.t < b.t; });
    std::string text;
    for (Timed& a : out) {
        Json line{{"t", a.t}};
        line.update(a.action);
        text += line.dump();
        text += '\n';
    }
    return text;
}

}  // namespace runner
