/*
 * Writes one sample record to the document store once the dependency check has passed, and logs
 * the new document's id or the error text.
 */
#include "game/online/DocumentStoreTest.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/services/DocumentStore.h"
#include "engine/services/HostedServices.h"
#include "engine/services/ServiceSettings.h"
#include "game/online/DeveloperChecks.h"
#include "game/progress/IsoTime.h"

namespace game {

void DocumentStoreTest::Start() {
    // AddSample is static, so nothing of the component is captured and its destruction before the
    // answer does no harm.
    WhenServicesReady([] { AddSample(); });
}

void DocumentStoreTest::AddSample() {
    const auto& dir = engine::Application::dataPath();
    // An absent setting falls back to the fixed text beside it, so the record has its full set of
    // keys either way.
    const engine::Json sample = {
        {"username", engine::ServiceSettings::Get(dir, "sampleUsername").value_or("Sample Runner")},
        {"score", engine::Random::Range(1000, 9999)},  // 1,000 to 9,998
        {"level", 3},
        {"email", engine::ServiceSettings::Get(dir, "sampleEmail").value_or("sample@runner.local")},
        {"isVIP", false},
        {"character", "Knight"},
        {"timestamp", IsoTime::UtcNow()},
    };
    engine::HostedServices::documents().AddDocument(
        "players", sample, [](const engine::ServiceResult<std::string>& r) {
            if (r.ok()) engine::Log::Info("✅ Sample document added: " + r.value);
            else engine::Log::Error("❌ Sample document not added: " + (r.error ? r.error->FullText() : std::string()));
        });
}

}  // namespace game
