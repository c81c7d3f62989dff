#pragma once
// The advertising service: initialise with a game identifier, load an advert
// unit, show a loaded unit. Listeners are sets of callbacks (capture a Ref,
// not a raw pointer, to reach a component); each callback runs on the main
// thread through ServiceQueue, never inside the call. An empty callback is
// not called.
#include <functional>
#include <string>

namespace engine {

enum class AdInitializationError { Unknown, InternalError, InvalidArgument, AdBlockerDetected };
enum class AdLoadError { Unknown, InitializeFailed, Internal, InvalidArgument, NoFill, Timeout };
enum class AdShowError { Unknown, NotInitialized, NotReady, VideoPlayerError, InvalidArgument, NoConnection,
                         AlreadyShowing, InternalError };
enum class AdShowCompletionState { Skipped, Completed, Unknown };

const char* AdInitializationErrorName(AdInitializationError e);
const char* AdLoadErrorName(AdLoadError e);
const char* AdShowErrorName(AdShowError e);
const char* AdShowCompletionStateName(AdShowCompletionState s);

struct AdInitializationListener {
    std::function<void()> onInitializationComplete;
    std::function<void(AdInitializationError, const std::string& message)> onInitializationFailed;
};

struct AdLoadListener {
    std::function<void(const std::string& unit)> onAdLoaded;
    std::function<void(const std::string& unit, AdLoadError, const std::string& message)> onAdFailedToLoad;
};

struct AdShowListener {
    std::function<void(const std::string& unit, AdShowError, const std::string& message)> onAdShowFailure;
    std::function<void(const std::string& unit)> onAdShowStart;
    std::function<void(const std::string& unit)> onAdShowClick;
    std::function<void(const std::string& unit, AdShowCompletionState)> onAdShowComplete;
};

class AdvertService {
public:
    virtual ~AdvertService() = default;
    virtual void Initialize(const std::string& gameId, bool testMode, AdInitializationListener listener) = 0;
    virtual bool isInitialized() const = 0;
    virtual void Load(const std::string& unit, AdLoadListener listener) = 0;
    virtual void Show(const std::string& unit, AdShowListener listener) = 0;
};

}  // namespace engine
