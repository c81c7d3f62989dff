#pragma once
// The hosted services of one runner session: the embedded local services in
// the data directory, behind the function wrapper through which every game
// function call passes (trace records "call" and "reply", injected faults).
// With a services URL, the shared runner-services process answers instead
// (server/RemoteServices); the dump then has no "server" section.
// Installed as the engine's default services for the session's lifetime;
// created before the World and destroyed after it.
//
// Operations (scripts and tools):
//   Functions.FailNext [name, count, mode?, seconds?]   the next calls fail / answer late / never answer
//   Functions.Call     [name, payload?, region?]        calls a function as the game does; the answer is logged
//   Accounts.SignUp    [email, password]
//   Accounts.SignIn    [email, password]
//   Accounts.SignInDeveloper []                         the developer test account of the settings
//   Accounts.SignOut   []
// Dump section "server": account count, the signed-in user and their stored document.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/services/HostedServices.h"
#include "engine/services/InstrumentedFunctions.h"

namespace server {
class LocalServices;
class RemoteServices;
}

namespace runner {

class RunnerServices {
public:
    // A store that cannot be opened at all leaves the game offline (logged),
    // never stops the run.
    // `now`, when given, is the server functions' clock (a headless run's own).
    RunnerServices(const std::filesystem::path& dataDir, bool phone,
                   std::function<std::chrono::system_clock::time_point()> now = nullptr,
                   const std::string& servicesUrl = {});
    ~RunnerServices();
    RunnerServices(const RunnerServices&) = delete;
    RunnerServices& operator=(const RunnerServices&) = delete;

    bool online() const { return local_ != nullptr || remote_ != nullptr; }
    engine::InstrumentedFunctions* functions() { return functions_.get(); }

private:
    void RegisterOperations();

    std::shared_ptr<server::LocalServices> local_;
    std::shared_ptr<server::RemoteServices> remote_;
    std::shared_ptr<engine::InstrumentedFunctions> functions_;
    std::filesystem::path dataDir_;
    std::unique_ptr<engine::HostedServices::Scope> installed_;
};

}  // namespace runner
