/*
 * Tries the account service in two steps after the dependency check: a registration first, then a
 * sign-in if that registration fails.
 */
#include "game/online/EmailAuthTest.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/services/DependencyCheck.h"
#include "engine/services/HostedServices.h"
#include "engine/services/ServiceSettings.h"
#include "game/online/DeveloperChecks.h"

namespace game {

void EmailAuthTest::Start() {
    if (testEmail.empty() || testPassword.empty()) {
        const engine::DeveloperAccount account = engine::DeveloperAccount::Load(engine::Application::dataPath());
        // Each field is filled on its own, so an email set on the component can go with a password
        // from the settings.
        if (testEmail.empty()) testEmail = account.email;
        if (testPassword.empty()) testPassword = account.password;
    }
    // Copies are captured because the answer may come after the component is gone.
    WhenServicesReady([email = testEmail, password = testPassword] { RegisterThenLogin(email, password); });
}

void EmailAuthTest::RegisterThenLogin(const std::string& email, const std::string& password) {
    engine::HostedServices::accounts().CreateUserWithEmailAndPassword(
        email, password, [email, password](const engine::ServiceResult<engine::AccountUser>& r) {
            if (r.ok()) {
                engine::Log::Info("✅ Test account registered: " + r.value.userId);
                return;
            }
            // Every registration error leads here, not just a taken email; if the cause was
            // another one, the sign-in's own result is what gets logged as the error.
            engine::Log::Warning("⚠️ The test account may exist already; signing in instead");
            Login(email, password);
        });
}

void EmailAuthTest::Login(const std::string& email, const std::string& password) {
    engine::HostedServices::accounts().SignInWithEmailAndPassword(
        email, password, [](const engine::ServiceResult<engine::AccountUser>& r) {
            if (r.ok()) engine::Log::Info("✅ Test account signed in: " + r.value.userId);
            else engine::Log::Error("❌ Test sign-in failed: " + (r.error ? r.error->FullText() : std::string()));
        });
}

}  // namespace game
