/*
 * Connects the game to its online services for one run and lets scripts disturb or call them. The
 * constructor opens either the shared services at a URL or the embedded ones, and falls back to
 * the offline service when that fails. It wraps the function service so that calls can be traced
 * and given faults, then installs the set for as long as the object lives. The operations
 * registered afterwards act on that wrapper or on the installed accounts service. Requests report
 * their outcome in the log, not to the script.
 */
#include "apps/runner/RunnerServices.h"

#include <exception>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Trace.h"
#include "engine/services/ServiceSettings.h"
#include "server/GameFunctions.h"
#include "server/LocalServices.h"
#include "server/RemoteServices.h"

namespace runner {

using engine::Json;
using engine::Operations;

namespace {

// The destructor unregisters by this list, so an operation added to RegisterOperations needs its
// name here too, or it stays registered after the run.
constexpr const char* kOperations[] = {"Functions.FailNext", "Functions.RandomFaults", "Functions.Call", "Accounts.SignUp",
                                       "Accounts.SignIn",    "Accounts.SignInDeveloper", "Accounts.SignOut"};

// Gives the outer message plus those of the flattened error tree, and null when there is no error.
Json ErrorJson(const std::optional<engine::ServiceError>& error) {
    if (!error) return nullptr;
    Json errors = Json::array();
    for (const auto* e : error->Flatten()) errors.push_back(e->message);
    return Json{{"message", error->message}, {"errors", std::move(errors)}};
}

void LogAccount(const char* what, const engine::ServiceResult<engine::AccountUser>& r) {
    if (r.ok()) {
        engine::Log::Info(std::string(what) + ": signed in as " + r.value.userId);
        return;
    }
    // The first underlying error carries the code worth logging. A result can fail with no error
    // at all, which is logged as "no reason".
    const auto* first = r.error ? r.error->FirstUnderlying() : nullptr;
    engine::Log::Warning(std::string(what) + " failed: " +
                         (first ? std::string(engine::AuthErrorName(first->authCode)) + " " + first->message
                                : std::string("no reason")));
}

}  // namespace

RunnerServices::RunnerServices(const std::filesystem::path& dataDir, bool phone,
                               std::function<std::chrono::system_clock::time_point()> now,
                               const std::string& servicesUrl)
    : dataDir_(dataDir) {
    engine::ServiceSet set;
    // The two sources exclude each other. If opening either one throws, the set stays empty and
    // the constructor goes on, so a dead server costs the run its online features but does not
    // stop it.
    if (!servicesUrl.empty()) {
        try {
            remote_ = server::RemoteServices::Open(server::RemoteOptions{servicesUrl});
            set = remote_->Services();
            engine::Log::Info("Using the shared services at " + servicesUrl);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("The shared services cannot be used; the game runs offline: ") + e.what());
            remote_.reset();
        }
    } else {
        try {
            server::LocalServicesOptions options;
            options.dataDir = dataDir;
            options.functions.gameVersion = engine::Application::version();
            // An empty clock leaves the option's default in place; a headless run passes its
            // frame-based clock here, so that server times agree with game times.
            if (now) options.functions.now = std::move(now);
            local_ = server::LocalServices::Open(options);
            set = local_->Services(phone);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("The local services cannot start; the game runs offline: ") + e.what());
            local_.reset();
        }
    }
    // Every function call of the game passes here, online or not.
    std::shared_ptr<engine::FunctionService> inner = set.functions;
    if (!inner) {
        // The offline stand-in (a static of the engine), not whatever was installed before.
        engine::HostedServices::Scope none{engine::ServiceSet{}};
        // An aliasing pointer with no owner: it points at the engine's static object and never
        // deletes it. The empty scope is needed only while the service is looked up.
        inner = std::shared_ptr<engine::FunctionService>(std::shared_ptr<engine::FunctionService>{},
                                                         &engine::HostedServices::functions());
    }
    // Shared, because the operations registered below keep their own copies of the pointer.
    functions_ = std::make_shared<engine::InstrumentedFunctions>(std::move(inner));
    functions_->SetCallObserver(
        [](const std::string& name, const std::optional<Json>& payload, std::optional<engine::FaultMode> fault) {
            // Leaves before the payload is copied into a record that no trace would take.
            if (!engine::Trace::Enabled()) return;
            Json fields{{"function", name}, {"payload", payload ? *payload : Json(nullptr)}};
            // The field is present only when a fault was injected into this call, so its absence
            // means an undisturbed call.
            if (fault) fields["fault"] = engine::FaultModeName(*fault);
            engine::Trace::Emit("call", std::move(fields));
        });
    functions_->SetReplyObserver(
        [](const std::string& name, bool ok, const Json& data, const std::optional<engine::ServiceError>& error) {
            if (!engine::Trace::Enabled()) return;
            // A reply record carries either data or error, never both; "ok" tells which to expect.
            Json fields{{"function", name}, {"ok", ok}};
            if (ok)
                fields["data"] = data;
            else
                fields["error"] = ErrorJson(error);
            engine::Trace::Emit("reply", std::move(fields));
        });
    // The wrapper takes the place of the plain service before the set is installed, so calls made
    // through the installed set can be observed and given faults.
    set.functions = functions_;
    installed_ = std::make_unique<engine::HostedServices::Scope>(std::move(set));
    RegisterOperations();
    if (local_) {
        // The section owns a share of the local services, which therefore stay alive until it is
        // unregistered. With remote or offline services there is no such section.
        auto local = local_;
        Operations::RegisterSection("server", [local] { return local->Dump(); });
    }
}

RunnerServices::~RunnerServices() {
    // Operations and the section go first, so that a script can no longer reach the services when
    // the installed set is withdrawn.
    for (const char* name : kOperations) Operations::Unregister(name);
    Operations::UnregisterSection("server");
    installed_.reset();
}

void RunnerServices::RegisterOperations() {
    // The handlers capture the shared wrapper and not this object, so they do not depend on its
    // address.
    auto functions = functions_;
    Operations::Register("Functions.FailNext", [functions](const Json& args, std::string* error) {
        // The count is checked first, so a wrong call gets the whole usage line. For example
        // [name, 2] queues two faults of mode fail with 0 seconds, and [name, 1, "late", 1.5] one
        // late fault with 1.5 seconds.
        if (!args.is_array() || args.size() < 2 || args.size() > 4) {
            if (error) *error = "Functions.FailNext takes [name, count, mode?, seconds?]";
            return false;
        }
        auto name = engine::ArgString(args, 0, error);
        auto count = engine::ArgInt(args, 1, error);
        if (!name || !count) return false;
        engine::FaultMode mode = engine::FaultMode::Fail;
        if (args.size() > 2) {
            auto text = engine::ArgString(args, 2, error);
            if (!text) return false;
            if (!engine::ParseFaultMode(*text, mode)) {
                if (error) *error = "Functions.FailNext mode must be fail, late or lost";
                return false;
            }
        }
        double seconds = 0;
        if (args.size() > 3) {
            auto s = engine::ArgFloatIn(args, 3, error, engine::kArgSeconds);
            if (!s) return false;
            seconds = *s;
        }
        // Zero or a negative count would queue nothing, so it is an error the script notices.
        if (*count < 1 || seconds < 0) {
            if (error) *error = "Functions.FailNext needs a count from 1 and seconds from 0";
            return false;
        }
        functions->AddFault(*name, *count, mode, seconds);
        return true;
    });
    Operations::Register("Functions.RandomFaults", [functions](const Json& args, std::string* error) {
        if (!args.is_array() || args.size() < 4 || args.size() > 5) {
            if (error) *error = "Functions.RandomFaults takes [seed, failShare, lateShare, lostShare, lateSeconds?]";
            return false;
        }
        auto seed = engine::ArgInt(args, 0, error);
        if (!seed) return false;
        engine::InstrumentedFunctions::RandomFaults faults;
        faults.seed = static_cast<unsigned long long>(*seed);
        // The order of the pointers must match the arguments: [7, 0.1, 0.2, 0.05] means seed 7,
        // then shares for fail 0.1, late 0.2 and lost 0.05.
        double* shares[] = {&faults.fail, &faults.late, &faults.lost};
        for (size_t i = 0; i < 3; ++i) {
            auto v = engine::ArgFloatIn(args, i + 1, error, engine::ArgRange{0.f, 1.f});
            if (!v) return false;
            *shares[i] = *v;
        }
        if (args.size() > 4) {
            auto s = engine::ArgFloatIn(args, 4, error, engine::kArgSeconds);
            if (!s) return false;
            faults.lateSeconds = *s;
        }
        // Each share is within 0 to 1 by now, but their sum may not be: 0.5, 0.4 and 0.2 make 1.1
        // and are refused.
        if (!functions->SetRandomFaults(faults)) {
            if (error) *error = "Functions.RandomFaults: the three shares together must be at most 1";
            return false;
        }
        return true;
    });
    Operations::Register("Functions.Call", [functions](const Json& args, std::string* error) {
        if (!args.is_array() || args.empty() || args.size() > 3) {
            if (error) *error = "Functions.Call takes [name, payload?, region?]";
            return false;
        }
        auto name = engine::ArgString(args, 0, error);
        if (!name) return false;
        std::optional<Json> payload;
        // Null counts as no payload, so a region can be given without one: [name, null, region].
        if (args.size() > 1 && !args[1].is_null()) {
            payload = engine::ArgObject(args, 1, error);
            if (!payload) return false;
        }
        std::string region = server::GameFunctions::kGameRegion;
        if (args.size() > 2) {
            auto r = engine::ArgString(args, 2, error);
            if (!r) return false;
            region = *r;
        }
        // Copied because the reply handler may run after the arguments are gone.
        const std::string fn = *name;
        // The operation succeeds once the call is made. A failing reply only logs a warning and
        // does not fail the script action.
        functions->Call(region, fn, payload, [fn](const engine::ServiceResult<Json>& r) {
            if (r.ok())
                engine::Log::Info("Functions.Call " + fn + ": " + r.value.dump());
            else
                engine::Log::Warning("Functions.Call " + fn + " failed: " + (r.error ? r.error->message : "cancelled"));
        });
        return true;
    });
    // Builds the handler for both sign-up and sign-in, which differ in one call. The name is
    // captured as a bare pointer, so callers must pass text that lives on, such as the literals
    // below.
    auto account = [](const char* op, bool create) {
        return [op, create](const Json& args, std::string* error) {
            if (!engine::ArgCount(args, 2, error)) return false;
            auto email = engine::ArgString(args, 0, error);
            auto password = engine::ArgString(args, 1, error);
            if (!email || !password) return false;
            auto done = [op](const engine::ServiceResult<engine::AccountUser>& r) { LogAccount(op, r); };
            // The accounts service is looked up when the operation runs, so it is the one
            // installed at that moment.
            if (create)
                engine::HostedServices::accounts().CreateUserWithEmailAndPassword(*email, *password, done);
            else
                engine::HostedServices::accounts().SignInWithEmailAndPassword(*email, *password, done);
            return true;
        };
    };
    Operations::Register("Accounts.SignUp", account("Accounts.SignUp", true));
    Operations::Register("Accounts.SignIn", account("Accounts.SignIn", false));
    // A copy of the path, so the handler below does not hold this object.
    const auto dataDir = dataDir_;
    Operations::Register("Accounts.SignInDeveloper", [dataDir](const Json& args, std::string* error) {
        if (!engine::ArgCount(args, 0, error)) return false;
        // Loaded from the data folder at each use, not once at registration.
        const auto dev = engine::DeveloperAccount::Load(dataDir);
        engine::HostedServices::accounts().SignInWithEmailAndPassword(
            dev.email, dev.password,
            [](const engine::ServiceResult<engine::AccountUser>& r) { LogAccount("Accounts.SignInDeveloper", r); });
        return true;
    });
    Operations::Register("Accounts.SignOut", [](const Json& args, std::string* error) {
        if (!engine::ArgCount(args, 0, error)) return false;
        engine::HostedServices::accounts().SignOut();
        return true;
    });
}

}  // namespace runner
