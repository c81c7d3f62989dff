/*
 * Holds the one process-wide service set and hands out its members. Accounts, documents, functions
 * and the dependency check fall back to offline objects when their pointer is empty, while the
 * phone services come back as null. Offline calls post their answer to ServiceQueue, so callers
 * get it later, as they would from a real service. Install and Scope both replace the whole set,
 * without any locking.
 */
#include "engine/services/HostedServices.h"

#include "engine/services/ServiceQueue.h"

namespace engine {

namespace {

constexpr const char* kOffline = "The online services are not available.";

template <class T>
void FailOffline(const ServiceCallback<T>& done) {
    // An empty callback posts nothing, since calling an empty std::function throws.
    if (!done) return;
    // Captures a copy of done, because the caller's reference may be gone by the time the queue
    // runs this.
    ServiceQueue::Post([done] {
        done(ServiceResult<T>::Faulted(
            ServiceError::Group(kOffline, {ServiceError::Other(kOffline)})));
    });
}

class OfflineAccounts : public AccountService {
public:
    std::optional<AccountUser> CurrentUser() const override { return std::nullopt; }
    void CreateUserWithEmailAndPassword(const std::string&, const std::string&,
                                        ServiceCallback<AccountUser> done) override {
        FailOffline(done);
    }
    void SignInWithEmailAndPassword(const std::string&, const std::string&,
                                    ServiceCallback<AccountUser> done) override {
        FailOffline(done);
    }
    void SignInWithCredential(const AccountCredential&, ServiceCallback<AccountUser> done) override {
        FailOffline(done);
    }
    // Nothing to do, as CurrentUser() is already none here.
    void SignOut() override {}
};

class OfflineDocuments : public DocumentStore {
public:
    void GetDocument(const std::string&, const std::string&, ServiceCallback<DocumentSnapshot> done) override {
        FailOffline(done);
    }
    void AddDocument(const std::string&, const Json&, ServiceCallback<std::string> done) override {
        FailOffline(done);
    }
    void SetDocument(const std::string&, const std::string&, const Json&, bool,
                     ServiceCallback<NoValue> done) override {
        FailOffline(done);
    }
};

class OfflineFunctions : public FunctionService {
public:
    void Call(const std::string&, const std::string&, const std::optional<Json>&,
              ServiceCallback<Json> done) override {
        FailOffline(done);
    }
};

class OfflineDependencies : public DependencyCheck {
public:
    void CheckAndFixDependencies(ServiceCallback<DependencyStatus> done) override {
        if (!done) return;
        // The check itself succeeds and reports an unavailable status, so callers must look at the
        // value and not just at whether the result is a fault.
        ServiceQueue::Post([done] { done(ServiceResult<DependencyStatus>::Ok(DependencyStatus::UnavailableOther)); });
    }
};

ServiceSet& Current() {
    static ServiceSet set;
    return set;
}

template <class T, class Offline>
T& OrOffline(const std::shared_ptr<T>& installed) {
    // Each service type gets its own fallback object, built on first use and kept until the
    // program ends, so a reference to it outlasts any Install.
    static Offline offline;
    return installed ? *installed : offline;
}

}  // namespace

// Members left empty in the new set replace installed ones, so those services go offline or become
// null. A reference obtained earlier dangles if the old set was the last owner.
void HostedServices::Install(ServiceSet set) { Current() = std::move(set); }
const ServiceSet& HostedServices::installed() { return Current(); }

AccountService& HostedServices::accounts() { return OrOffline<AccountService, OfflineAccounts>(Current().accounts); }
DocumentStore& HostedServices::documents() { return OrOffline<DocumentStore, OfflineDocuments>(Current().documents); }
FunctionService& HostedServices::functions() {
    return OrOffline<FunctionService, OfflineFunctions>(Current().functions);
}
DependencyCheck& HostedServices::dependencies() {
    return OrOffline<DependencyCheck, OfflineDependencies>(Current().dependencies);
}
// This and the next two return null when nothing is installed, so callers must check before use.
GoogleSignIn* HostedServices::googleSignIn() { return Current().googleSignIn.get(); }
AdvertService* HostedServices::adverts() { return Current().adverts.get(); }
PhoneWindow* HostedServices::phoneWindow() { return Current().phoneWindow.get(); }

// previous_ takes its copy before the body overwrites the set, which also keeps the earlier
// services alive. Nested scopes must end in reverse order, or an outer set is restored too soon.
HostedServices::Scope::Scope(ServiceSet set) : previous_(Current()) { Current() = std::move(set); }
HostedServices::Scope::~Scope() { Current() = std::move(previous_); }

}  // namespace engine
