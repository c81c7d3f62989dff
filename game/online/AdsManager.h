#pragma once
// The advert singleton of the phone build: starts the advertising service,
// keeps one interstitial and one rewarded advert loaded (both asked for again
// at every scene load and after every show), shows the rewarded advert when
// the game-over continue or a heart asks for it and gives the reward once it
// was watched to the end ("Respawn": the run's continue, "Heart": one more
// heart in the in-memory stock). It also owns SetFullScreenMode, run at every
// entry into the main menu and after every advert. Created once per
// application and kept across scene loads; a later copy tells the kept one
// that a scene was loaded, then destroys its own object. The desktop build
// has no adverts: no unit is ever ready there.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SingleInstance.h"
#include "engine/services/AdvertService.h"

namespace game {

class AdsManager : public engine::Component {
public:
    static AdsManager* Instance() { return instance_.get(); }

    static constexpr const char* kNotReadyText = "Ad not ready yet. Please wait a moment.";
    // Sticky immersive (4096) + full screen (4) + hidden navigation (2).
    static constexpr int kFullScreenFlags = 4102;

    std::string androidGameId;  // the advertising service's game identifier (scene data)
    std::string interstitialAndroidId = "Interstitial_Android";
    std::string rewardedAndroidId = "Rewarded_Android";
    std::string gameId, interstitialId, rewardedId;  // copied from the three above at creation
    bool interstitialReady = false;
    bool rewardedReady = false;
    std::string currentRewardType;

    // Called once the rewarded request is over: the reward given (true), or
    // the advert skipped, failed, or not ready (false). It runs once, after
    // the reward; a new request replaces one that has not ended.
    using EndCallback = std::function<void(bool rewarded)>;
    void ShowRewardedAd(const std::string& rewardType, EndCallback onEnd = {});
    void ShowInterstitialAd();
    void GiveReward(const std::string& rewardType);
    void SetFullScreenMode();
    void OnSceneLoaded();

    // The advertising service's listeners.
    void OnInitializationComplete();
    void OnInitializationFailed(engine::AdInitializationError error, const std::string& message);
    void OnAdLoaded(const std::string& unit);
    void OnAdFailedToLoad(const std::string& unit, engine::AdLoadError error, const std::string& message);
    void OnAdShowFailure(const std::string& unit, engine::AdShowError error, const std::string& message);
    void OnAdShowStart(const std::string& unit);
    void OnAdShowClick(const std::string& unit);
    void OnAdShowComplete(const std::string& unit, engine::AdShowCompletionState completionState);

    void Awake() override;
    void OnDestroy() override;

private:
    void LoadAds();
    void Load(const std::string& unit);
    engine::AdLoadListener LoadListener();
    engine::AdShowListener ShowListener();
    void EndRewarded(bool rewarded);
    void RegisterOperations();

    static engine::SingleInstance<AdsManager> instance_;
    bool registered_ = false;
    bool started_ = false;  // the service was initialised (the phone build)
    bool rewardedShowing_ = false;
    EndCallback rewardedEnd_;
};

}  // namespace game
