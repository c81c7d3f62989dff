/*
 * Plays a Google sign-in without a chooser: SignIn settles the result at once and posts it through
 * ServiceQueue. Configure has to come first, and the LocalServices object must still exist,
 * because it signs the ID token that its own SignInWithCredential later checks.
 */
#include "server/LocalGoogleSignIn.h"

#include "engine/services/ServiceQueue.h"
#include "engine/services/ServiceSettings.h"
#include "server/LocalServices.h"

namespace server {

using engine::GoogleSignInUser;
using engine::ServiceError;
using engine::ServiceResult;

LocalGoogleSignIn::LocalGoogleSignIn(std::weak_ptr<LocalServices> services, std::filesystem::path dataDir)
    : services_(std::move(services)), dataDir_(std::move(dataDir)) {}

void LocalGoogleSignIn::Configure(const engine::GoogleSignInConfiguration& configuration) {
    configuration_ = configuration;
    configured_ = true;
}

// The configuration is kept, so a later SignIn works without another Configure.
void LocalGoogleSignIn::SignOut() { signedIn_ = false; }

void LocalGoogleSignIn::SignIn(engine::ServiceCallback<GoogleSignInUser> done) {
    ServiceResult<GoogleSignInUser> result;
    // The lock keeps the account service alive until this call returns; if it is already gone,
    // sign-in fails like an unconfigured one.
    auto services = services_.lock();
    // Cancellation is tested first, so it applies even before Configure and leaves signedIn_
    // unchanged.
    if (cancelNext_ > 0) {
        --cancelNext_;
        result = ServiceResult<GoogleSignInUser>::Canceled();
    } else if (!configured_ || !services) {
        result = ServiceResult<GoogleSignInUser>::Faulted(
            ServiceError::Group("Google sign-in is not configured.", {ServiceError::Other("DEVELOPER_ERROR")}));
    } else {
        const std::string email =
            dataDir_ == ":memory:" ? std::string("google-player@runner.local")
                                   : engine::ServiceSettings::GetOrCreate(dataDir_, "googleEmail", [] {
                                         return std::string("google-player@runner.local");
                                     });
        GoogleSignInUser user;
        user.email = configuration_.requestEmail ? email : "";
        user.displayName = "Google Player";
        // Built the same way as the "sub" claim in IssueGoogleToken, so the user id and the token
        // name the same identity even when the email is withheld.
        user.userId = "google-" + email;
        if (configuration_.requestIdToken) user.idToken = services->IssueGoogleToken(email, user.displayName);
        signedIn_ = true;
        result = ServiceResult<GoogleSignInUser>::Ok(std::move(user));
    }
    if (done) engine::ServiceQueue::Post([done, result] { done(result); });
}

}  // namespace server
