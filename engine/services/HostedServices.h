#pragma once
// The default instances of the hosted services, installed once by the
// application (apps/runner wires the local services in) and read by the game.
// Accounts, documents, functions and the dependency check always answer: with
// nothing installed they are offline stand-ins whose calls fault (the check
// answers UnavailableOther). The phone-only services (Google sign-in plugin,
// adverts, window flags) are none where the platform has none.
#include <memory>

#include "engine/services/AccountService.h"
#include "engine/services/AdvertService.h"
#include "engine/services/DependencyCheck.h"
#include "engine/services/DocumentStore.h"
#include "engine/services/FunctionService.h"
#include "engine/services/GoogleSignIn.h"
#include "engine/services/PhoneWindow.h"

namespace engine {

struct ServiceSet {
    std::shared_ptr<AccountService> accounts;
    std::shared_ptr<DocumentStore> documents;
    std::shared_ptr<FunctionService> functions;
    std::shared_ptr<DependencyCheck> dependencies;
    std::shared_ptr<GoogleSignIn> googleSignIn;
    std::shared_ptr<AdvertService> adverts;
    std::shared_ptr<PhoneWindow> phoneWindow;
};

class HostedServices {
public:
    HostedServices() = delete;

    static void Install(ServiceSet set);
    static const ServiceSet& installed();

    static AccountService& accounts();
    static DocumentStore& documents();
    static FunctionService& functions();
    static DependencyCheck& dependencies();
    static GoogleSignIn* googleSignIn();
    static AdvertService* adverts();
    static PhoneWindow* phoneWindow();

    // Installs a set for its lifetime and puts the previous one back (tests).
    class Scope {
    public:
        explicit Scope(ServiceSet set);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ServiceSet previous_;
    };
};

}  // namespace engine
