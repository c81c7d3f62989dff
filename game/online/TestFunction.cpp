/*
 * Sends one small request to a server function and writes the outcome to the log. Start defers the
 * call through WhenServicesReady, and the reply is handled in the callback given to Call.
 */
#include "game/online/TestFunction.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/services/FunctionService.h"
#include "engine/services/HostedServices.h"
#include "game/online/DeveloperChecks.h"

namespace game {

void TestFunction::Start() {
    WhenServicesReady([] { CallSayHello(); });
}

void TestFunction::CallSayHello() {
    engine::Log::Info("Sending sayHello");
    engine::HostedServices::functions().Call(
        engine::FunctionService::kDefaultRegion, "sayHello", engine::Json{{"name", "Tovik"}},
        [](const engine::ServiceResult<engine::Json>& r) {
            if (!r.ok()) {
                // Either r.error or its first underlying error can be null, so both are tested
                // before the message is read.
                const engine::ServiceError* first = r.error ? r.error->FirstUnderlying() : nullptr;
                engine::Log::Error("❌ sayHello: " + (first ? first->message : std::string("no error")));
                return;
            }
            const std::string text = r.value.dump();
            engine::Log::Info("sayHello reply: " + text);
            // Parsing without exceptions turns bad text into a discarded value, which fails
            // is_object() and ends in the warning.
            const engine::Json back = engine::Json::parse(text, nullptr, false);
            if (back.is_object() && back.contains("message"))
                engine::Log::Info("sayHello message: " + (back["message"].is_string() ? back["message"].get<std::string>()
                                                                                     : back["message"].dump()));
            else
                engine::Log::Warning("⚠️ sayHello: the reply has no \"message\"");
        });
}

}  // namespace game
