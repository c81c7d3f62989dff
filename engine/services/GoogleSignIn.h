#pragma once
// The phone's Google account plugin: configured before each sign-in, it offers
// the account chooser and yields the chosen account's ID token. Cancelling the
// chooser is a cancelled result; any other failure a fault.
// Continuations run through ServiceQueue.
#include <string>

#include "engine/services/ServiceResult.h"

namespace engine {

struct GoogleSignInConfiguration {
    std::string webClientId;
    bool requestEmail = false;
    bool requestIdToken = false;
    bool requestProfile = false;
    bool useGameSignIn = false;
    bool forceTokenRefresh = false;
};

struct GoogleSignInUser {
    std::string idToken;
    std::string email;
    std::string displayName;
    std::string userId;
};

class GoogleSignIn {
public:
    virtual ~GoogleSignIn() = default;
    virtual void Configure(const GoogleSignInConfiguration& configuration) = 0;
    virtual void SignOut() = 0;
    virtual void SignIn(ServiceCallback<GoogleSignInUser> done) = 0;
};

}  // namespace engine
