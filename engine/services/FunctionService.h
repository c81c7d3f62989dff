#pragma once
// The hosted callable server functions. A call names a region and a function
// and passes nothing or one JSON payload map; the result is the function's
// JSON answer. A failed call is a fault whose group holds, when the function
// itself refused, a Function error with the function's message.
// Continuations run through ServiceQueue, never inside the call.
#include <optional>
#include <string>

#include "engine/services/ServiceResult.h"

namespace engine {

class FunctionService {
public:
    virtual ~FunctionService() = default;

    // The region of the service's default instance.
    static constexpr const char* kDefaultRegion = "us-central1";

    virtual void Call(const std::string& region, const std::string& name, const std::optional<Json>& payload,
                      ServiceCallback<Json> done) = 0;
};

}  // namespace engine
