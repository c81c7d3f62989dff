/*
 * Runs the cycle of loading, showing and rewarding adverts through callbacks from the advertising
 * service. Awake starts the service, its completion asks for both units, and each loaded unit sets
 * a ready flag that the next show uses up. When a show completes, the reward is given first, then
 * the waiting caller is told, and last the full screen mode is set and the same unit is loaded
 * again. Listeners and registered operations hold a Ref to the manager, so a call that comes after
 * its destruction does nothing.
 */
#include "game/online/AdsManager.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/World.h"
#include "engine/services/HostedServices.h"
#include "game/online/OnlineManager.h"
#include "game/profile/PlayerData.h"
#include "game/run/RefHolder.h"
#include "game/ui/UIManager.h"

namespace game {

engine::SingleInstance<AdsManager> AdsManager::instance_;

void AdsManager::Awake() {
    if (!instance_.Claim(*this)) {
        // A rebuilt scene: the kept instance asks for both adverts again.
        instance_->OnSceneLoaded();
        return;
    }
    engine::DontDestroyOnLoad(&gameObject());
    // The identifiers must be in place before the service starts, since loading, showing and
    // matching of units all use these copies.
    gameId = androidGameId;
    interstitialId = interstitialAndroidId;
    rewardedId = rewardedAndroidId;
    // Comes before the platform test, so the operations and the status section exist on the
    // desktop too.
    RegisterOperations();
    engine::AdvertService* service = engine::HostedServices::adverts();
    if (engine::Application::platform() != engine::Application::Platform::Phone || !service) {
        engine::Log::Info("Advert start-up skipped on the desktop");
        return;
    }
    // Set before the call, so a completion that arrives while Initialize is still running gets
    // past the test in Load.
    started_ = true;
    engine::Ref<AdsManager> self(this);
    service->Initialize(gameId, /*testMode=*/false,
                        {[self] {
                             if (self) self->OnInitializationComplete();
                         },
                         [self](engine::AdInitializationError e, const std::string& message) {
                             if (self) self->OnInitializationFailed(e, message);
                         }});
}

// A copy that lost the claim registered nothing and must not remove the operations of the kept
// one. The names here have to match those in RegisterOperations.
void AdsManager::OnDestroy() {
    if (registered_) {
        registered_ = false;
        for (const char* name : {"ShowRewardedAd", "ShowInterstitialAd", "SetFullScreenMode"})
            engine::Operations::Unregister(std::string("AdsManager.") + name);
        engine::Operations::UnregisterSection("adverts");
    }
    instance_.Release(*this);
}

engine::AdLoadListener AdsManager::LoadListener() {
    engine::Ref<AdsManager> self(this);
    return {[self](const std::string& unit) {
                if (self) self->OnAdLoaded(unit);
            },
            [self](const std::string& unit, engine::AdLoadError e, const std::string& message) {
                if (self) self->OnAdFailedToLoad(unit, e, message);
            }};
}

// The lambdas fill the listener by position: failure, start, click, completion. Each tests the Ref
// first, because an advert can end after the manager is gone.
engine::AdShowListener AdsManager::ShowListener() {
    engine::Ref<AdsManager> self(this);
    return {[self](const std::string& unit, engine::AdShowError e, const std::string& message) {
                if (self) self->OnAdShowFailure(unit, e, message);
            },
            [self](const std::string& unit) {
                if (self) self->OnAdShowStart(unit);
            },
            [self](const std::string& unit) {
                if (self) self->OnAdShowClick(unit);
            },
            [self](const std::string& unit, engine::AdShowCompletionState state) {
                if (self) self->OnAdShowComplete(unit, state);
            }};
}

// Does nothing until start-up was requested, so callers need no platform test of their own. The
// result comes later through the listener.
void AdsManager::Load(const std::string& unit) {
    if (!started_) return;
    if (engine::AdvertService* service = engine::HostedServices::adverts()) service->Load(unit, LoadListener());
}

void AdsManager::LoadAds() {
    Load(interstitialId);
    Load(rewardedId);
}

void AdsManager::OnSceneLoaded() { LoadAds(); }

void AdsManager::OnInitializationComplete() {
    engine::Log::Info("Adverts initialised");
    LoadAds();
}

// started_ stays true after a failure, so later scene loads still ask for both adverts.
void AdsManager::OnInitializationFailed(engine::AdInitializationError error, const std::string& message) {
    engine::Log::Error(std::string("Advert initialisation failed: ") + engine::AdInitializationErrorName(error) +
                       " - " + message);
}

// Sets the flag that lets a show go ahead. A unit that matches neither identifier is only logged.
void AdsManager::OnAdLoaded(const std::string& unit) {
    if (unit == interstitialId)
        interstitialReady = true;
    else if (unit == rewardedId)
        rewardedReady = true;
    engine::Log::Info("Advert loaded: " + unit);
}

// Nothing is retried at once. The next request comes with a scene load, or for the rewarded unit
// when a player asks for it while it is not ready.
void AdsManager::OnAdFailedToLoad(const std::string& unit, engine::AdLoadError error, const std::string& message) {
    engine::Log::Warning("Advert failed to load: " + unit + " - " + engine::AdLoadErrorName(error) + " - " + message);
}

void AdsManager::ShowRewardedAd(const std::string& rewardType, EndCallback onEnd) {
    currentRewardType = rewardType;
    // A request that has not ended yet gives way to this one: its caller is
    // told it ended without a reward, so its buttons come back.
    if (rewardedEnd_) EndRewarded(false);
    // Stored only after the older request has ended, because EndRewarded calls and clears whatever
    // is stored. In the other order the new caller would get the older request's false.
    rewardedEnd_ = std::move(onEnd);
    // Asks for a load so that a later try can succeed, then answers false. The callback runs
    // before this method returns, so callers must be ready for an immediate answer.
    if (!rewardedReady) {
        Load(rewardedId);
        OnlineManager::ShowError(kNotReadyText);
        EndRewarded(false);
        return;
    }
    rewardedReady = false;
    // Both flags change before Show, since a failure may be reported during the call. If
    // rewardedShowing_ were still false then, OnAdShowFailure would not end the request.
    rewardedShowing_ = true;
    if (engine::AdvertService* service = engine::HostedServices::adverts()) service->Show(rewardedId, ShowListener());
}

// Has no callback: when no advert is ready, the game just goes on.
void AdsManager::ShowInterstitialAd() {
    if (!interstitialReady) {
        engine::Log::Info("Interstitial advert not ready");
        return;
    }
    interstitialReady = false;
    if (engine::AdvertService* service = engine::HostedServices::adverts())
        service->Show(interstitialId, ShowListener());
}

// The callback is moved out and the member cleared before the call. A callback that starts a new
// rewarded request can then store its own without having it wiped here, and none runs twice. An
// empty callback is allowed.
void AdsManager::EndRewarded(bool rewarded) {
    rewardedShowing_ = false;
    EndCallback end = std::move(rewardedEnd_);
    rewardedEnd_ = nullptr;
    if (end) end(rewarded);
}

void AdsManager::OnAdShowFailure(const std::string& unit, engine::AdShowError error, const std::string& message) {
    engine::Log::Error("Advert show failed: " + unit + " - " + engine::AdShowErrorName(error) + " - " + message);
    // The flag filters out a failure that arrives after the request has already ended.
    if (unit == rewardedId && rewardedShowing_) EndRewarded(false);
}

void AdsManager::OnAdShowStart(const std::string&) {}
void AdsManager::OnAdShowClick(const std::string&) {}

void AdsManager::OnAdShowComplete(const std::string& unit, engine::AdShowCompletionState completionState) {
    // Both parts are needed: a finished interstitial earns nothing, and neither does a rewarded
    // advert that was skipped.
    const bool rewarded = unit == rewardedId && completionState == engine::AdShowCompletionState::Completed;
    if (rewarded) {
        engine::Log::Info("Rewarded advert watched: reward " + currentRewardType);
        // Given before EndRewarded, so the callback already sees the new state, such as the added
        // heart.
        GiveReward(currentRewardType);
    }
    if (unit == rewardedId && rewardedShowing_) EndRewarded(rewarded);
    // Runs for both units and also after a skipped advert. The load is needed because showing the
    // advert cleared its ready flag.
    SetFullScreenMode();
    Load(unit);
}

void AdsManager::GiveReward(const std::string& rewardType) {
    RefHolder* context = RefHolder::Instance();
    // Tested before the type, so a heart also needs a RefHolder although it is added to
    // PlayerData.
    if (!context) {
        engine::Log::Warning("Reward " + rewardType + " not given: no run context");
        return;
    }
    // The match is exact and case-sensitive; other text is only logged.
    if (rewardType == "Respawn") {
        context->OnRespawn();
    } else if (rewardType == "Heart") {
        // In memory only: the next profile read replaces the stock.
        if (PlayerData* profile = PlayerData::Instance()) profile->heartAmount += 1;
    } else {
        engine::Log::Info("No reward matched: " + rewardType);
    }
}

void AdsManager::SetFullScreenMode() {
    engine::PhoneWindow* window = engine::HostedServices::phoneWindow();
    if (!window) {
        // The desktop window has no system bars to hide.
        engine::Log::Info("Full screen mode: no phone window");
        return;
    }
    engine::Log::Info("Full screen mode: sticky immersive");
    // A value returned here is the error text, so an empty result means success.
    if (auto error = window->SetSystemUiVisibility(kFullScreenFlags)) {
        engine::Log::Warning("Full screen not restored: " + *error);
        // The on-screen message needs a UIManager, while the log line is written in either case.
        if (UIManager::Instance()) OnlineManager::ShowError("Fullscreen Error: " + *error);
    }
}

void AdsManager::RegisterOperations() {
    registered_ = true;
    using engine::Operations;
    using Json = Operations::Json;
    engine::Ref<AdsManager> self(this);
    // Gives the operations a pointer to the manager, or null with the error filled in once it is
    // gone.
    auto live = [self](std::string* err) -> AdsManager* {
        if (!self && err) *err = "no advert manager";
        return self.get();
    };
    Operations::Register("AdsManager.ShowRewardedAd", [live](const Json& args, std::string* err) {
        if (!engine::ArgCount(args, 1, err)) return false;
        auto type = engine::ArgString(args, 0, err);
        // The manager is looked up only after the argument was read, so the error from ArgString
        // is not overwritten.
        AdsManager* ads = type ? live(err) : nullptr;
        if (!ads) return false;
        // The operation returns true once the request is made; how it ended appears in the log, at
        // once if no advert was ready.
        ads->ShowRewardedAd(*type, [](bool rewarded) {
            engine::Log::Info(std::string("AdsManager.ShowRewardedAd -> (") + (rewarded ? "true" : "false") + ")");
        });
        return true;
    });
    // Both methods take no arguments and share one wrapper. `op = op` copies the pointer into the
    // lambda, since a structured binding cannot be captured directly before C++20.
    for (auto [name, op] : {std::pair{"AdsManager.ShowInterstitialAd", &AdsManager::ShowInterstitialAd},
                            std::pair{"AdsManager.SetFullScreenMode", &AdsManager::SetFullScreenMode}})
        Operations::Register(name, [live, op = op](const Json& args, std::string* err) {
            if (!engine::ArgCount(args, 0, err)) return false;
            AdsManager* ads = live(err);
            if (!ads) return false;
            (ads->*op)();
            return true;
        });
    Operations::RegisterSection("adverts", [self]() -> Json {
        // The section stays callable after the manager is gone and then reports an empty object.
        if (!self) return Json::object();
        return {{"started", self->started_},
                {"gameId", self->gameId},
                {"interstitial", {{"unit", self->interstitialId}, {"ready", self->interstitialReady}}},
                {"rewarded",
                 {{"unit", self->rewardedId}, {"ready", self->rewardedReady}, {"showing", self->rewardedShowing_}}},
                {"currentRewardType", self->currentRewardType}};
    });
}

}  // namespace game
