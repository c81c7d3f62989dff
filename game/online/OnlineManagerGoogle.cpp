// Google sign-in of OnlineManager: the phone's account plugin, and the desktop
// hand-back of an ID token from the web sign-in page over the loopback
// listener. A token is never written to the log.
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/HostedServices.h"
#include "engine/services/ServiceQueue.h"
#include "engine/services/ServiceSettings.h"
#include "game/online/LoopbackTokenListener.h"
#include "game/online/OnlineManager.h"

namespace game {

namespace {

// The caller may leave the callback empty, and calling an empty std::function throws
// std::bad_function_call, so the sign-in paths below answer through this check.
void Answer(const OnlineManager::Callback& callback, bool ok, const std::string& message) {
    if (callback) callback(ok, message);
}

// Shared by three failures of the desktop sign-in: no token came, the listener could not start, or
// the account sign-in with the token did not succeed. Only the log tells them apart.
constexpr const char* kPcFailed = "❌ ล็อกอิน Google ผ่าน PC ล้มเหลว";
constexpr const char* kGoogleError = "❌ เกิดข้อผิดพลาดระหว่างล็อกอิน Google";

}  // namespace

// Call only after a successful sign-in. The account service's current user wins; the user from the
// sign-in result fills in when the service reports none. path must not be null, because it is
// assigned to a std::string.
void OnlineManager::SignedInAs(const std::optional<engine::AccountUser>& fallback, const char* path) {
    user = engine::HostedServices::accounts().CurrentUser();
    if (!user) user = fallback;
    signInPath = path;
}

// Works in two steps: the plugin supplies an ID token, then the account service exchanges it for
// an account. Each branch answers the callback once. The error box opens for a missing or failing
// plugin, but not for a cancel or for a refusal by the account service.
void OnlineManager::LoginWithGoogleMobile(Callback callback) {
    engine::GoogleSignIn* plugin = engine::HostedServices::googleSignIn();
    if (!plugin) {
        // The desktop has no account plugin: the attempt fails as a plugin failure does.
        engine::Log::Error("Google sign-in: no Google account plugin on this platform");
        Answer(callback, false, kGoogleError);
        ShowError("Login failed. Please try again.");
        return;
    }
    engine::GoogleSignInConfiguration configuration;
    configuration.webClientId = webClientId;
    configuration.requestEmail = true;
    configuration.requestIdToken = true;
    plugin->Configure(configuration);
    // Signed out first, so the account chooser is offered on every attempt.
    plugin->SignOut();
    // Held as a Ref and not as a raw this, since the replies may come later and the manager may be
    // destroyed by then.
    engine::Ref<OnlineManager> self(this);
    plugin->SignIn([self, callback](const engine::ServiceResult<engine::GoogleSignInUser>& r) {
        engine::Log::Info("Google sign-in started");
        // Tested before ok(), so that backing out of the chooser gets its own message and no error
        // box.
        if (r.canceled()) {
            engine::Log::Warning("Google sign-in cancelled");
            Answer(callback, false, "❌ ยกเลิกการล็อกอิน");
            return;
        }
        if (!r.ok()) {
            engine::Log::Error("Google sign-in failed: " + (r.error ? r.error->FullText() : std::string("no error")));
            Answer(callback, false, kGoogleError);
            ShowError("Login failed. Please try again.");
            return;
        }
        engine::HostedServices::accounts().SignInWithCredential(
            engine::AccountCredential::Google(r.value.idToken),
            [self, callback](const engine::ServiceResult<engine::AccountUser>& a) {
                if (a.canceled()) {
                    engine::Log::Warning("Account sign-in with Google cancelled");
                    Answer(callback, false, "❌ การเข้าสู่ระบบบัญชีถูกยกเลิก");
                    return;
                }
                if (!a.ok()) {
                    engine::Log::Error("Account sign-in with Google failed: " +
                                       (a.error ? a.error->FullText() : std::string("no error")));
                    if (a.error)
                        for (const engine::ServiceError* e : a.error->Flatten()) engine::Log::Error(e->message);
                    Answer(callback, false, "❌ เข้าสู่ระบบบัญชีไม่สำเร็จ");
                    return;
                }
                if (self) self->SignedInAs(a.value, "google-phone");
                Answer(callback, true, "✅ ล็อกอินสำเร็จ!");
            });
    });
}

void OnlineManager::LoginWithGooglePC_Popup(Callback callback) {
    // One listener at a time: a new attempt replaces a waiting one (the port is the same).
    tokenListener_.reset();
    // Neither a missing page setting nor a page that fails to open ends the attempt. The listener
    // is started regardless, and its time-out answers if no token arrives.
    const std::string page =
        engine::ServiceSettings::Get(engine::Application::dataPath(), "googleSignInPage").value_or(std::string());
    if (page.empty())
        engine::Log::Warning("No desktop sign-in page is set (\"googleSignInPage\"); waiting for the token anyway");
    else if (!engine::Application::OpenURL(page))
        engine::Log::Warning("The desktop sign-in page could not be opened");
    // Kept local until Start() succeeds: on failure it is destroyed on return and tokenListener_
    // stays empty, so waitingForToken() is false.
    auto listener = std::make_unique<LoopbackTokenListener>();
    listener->timeout = tokenTimeout;
    listener->port = tokenPort;
    // Fetched here, before the listener is started, and captured by reference below, so the queue
    // must outlive the listener.
    engine::ServiceQueue& queue = engine::World::current().GetSystem<engine::ServiceQueue>();
    engine::Ref<OnlineManager> self(this);
    // Runs on a listener thread; the sign-in itself runs on the main thread.
    const bool started = listener->Start([&queue, self, callback](std::optional<std::string> token) {
        queue.PostFromAnyThread([self, callback, token = std::move(token)] {
            if (self) self->tokenListener_.reset();
            if (!token) {
                engine::Log::Warning("No sign-in token came back before the time-out");
                Answer(callback, false, kPcFailed);
                return;
            }
            if (self) self->LoginWithGooglePC(*token, callback);
        });
    });
    if (!started) {
        engine::Log::Error("The sign-in listener cannot use 127.0.0.1:" + std::to_string(tokenPort));
        Answer(callback, false, kPcFailed);
        return;
    }
    // boundPort() is logged because tokenPort may be 0, which asks for any free port.
    engine::Log::Info("Waiting for the sign-in token on 127.0.0.1:" + std::to_string(listener->boundPort()));
    tokenListener_ = std::move(listener);
}

// The object alone does not prove a wait: it stays until the queued continuation drops it.
bool OnlineManager::waitingForToken() const { return tokenListener_ && tokenListener_->waiting(); }

int OnlineManager::tokenListenerPort() const { return waitingForToken() ? tokenListener_->boundPort() : 0; }

void OnlineManager::LoginWithGooglePC(const std::string& idTokenFromWeb, Callback callback) {
    engine::Ref<OnlineManager> self(this);
    engine::HostedServices::accounts().SignInWithCredential(
        engine::AccountCredential::Google(idTokenFromWeb),
        [self, callback](const engine::ServiceResult<engine::AccountUser>& r) {
            // A cancel ends here too and gets the same answer as a failure; no error box is shown.
            if (!r.ok()) {
                engine::Log::Warning("Google sign-in on PC failed: " +
                                     (r.error ? r.error->FullText() : std::string("cancelled")));
                Answer(callback, false, kPcFailed);
                return;
            }
            if (self) {
                // r.value as the fallback ensures that user is set, which the dereference in the
                // next statement needs.
                self->SignedInAs(r.value, "google-pc");
                engine::Log::Info("Signed in: " + self->user->userId);
            }
            Answer(callback, true, "เข้าสู่ระบบสำเร็จ");
        });
}

}  // namespace game
