#pragma once
// The phone build's Google account plugin, played locally: the "chooser"
// picks the Google identity of the settings file ("googleEmail", made on
// first use) and hands out an ID token that only the local account service
// accepts. Tests can make the next sign-ins cancelled.
#include <filesystem>
#include <memory>

#include "engine/services/GoogleSignIn.h"

namespace server {

class LocalServices;

class LocalGoogleSignIn : public engine::GoogleSignIn {
public:
    LocalGoogleSignIn(std::weak_ptr<LocalServices> services, std::filesystem::path dataDir);

    void Configure(const engine::GoogleSignInConfiguration& configuration) override;
    void SignOut() override;
    void SignIn(engine::ServiceCallback<engine::GoogleSignInUser> done) override;

    void CancelNext(int count) { cancelNext_ = count; }
    bool signedIn() const { return signedIn_; }

private:
    std::weak_ptr<LocalServices> services_;
    std::filesystem::path dataDir_;
    engine::GoogleSignInConfiguration configuration_;
    bool configured_ = false;
    bool signedIn_ = false;
    int cancelNext_ = 0;
};

}  // namespace server
