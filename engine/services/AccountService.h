#pragma once
// The hosted account service: e-mail sign-up and sign-in, sign-in with a
// Google ID-token credential, the current user kept on the device, sign-out.
// Failures are groups whose first member is an Account error with its code
// (ServiceError.h). Continuations run through ServiceQueue, never inside the call.
#include <optional>
#include <string>

#include "engine/services/ServiceResult.h"

namespace engine {

struct AccountUser {
    std::string userId;
    std::string email;
    std::string displayName;
};

// A sign-in credential from an identity provider: a Google ID token and an
// optional access token.
struct AccountCredential {
    std::string provider;  // "google.com"
    std::string idToken;
    std::string accessToken;

    static AccountCredential Google(std::string idToken, std::string accessToken = {}) {
        return {"google.com", std::move(idToken), std::move(accessToken)};
    }
};

class AccountService {
public:
    virtual ~AccountService() = default;

    // The signed-in account, kept across starts of the application; none when
    // signed out. Changes only when a sign-in completes or on SignOut.
    virtual std::optional<AccountUser> CurrentUser() const = 0;

    // Success signs the new account in.
    virtual void CreateUserWithEmailAndPassword(const std::string& email, const std::string& password,
                                                ServiceCallback<AccountUser> done) = 0;
    virtual void SignInWithEmailAndPassword(const std::string& email, const std::string& password,
                                            ServiceCallback<AccountUser> done) = 0;
    virtual void SignInWithCredential(const AccountCredential& credential,
                                      ServiceCallback<AccountUser> done) = 0;
    // Immediate; CurrentUser() is none afterwards.
    virtual void SignOut() = 0;
};

}  // namespace engine
