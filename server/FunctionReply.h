#pragma once
// What a server function answers: a JSON result, or a function error (code
// and the function's own message). A result that must change nothing (a
// refusal the client reads as "success": false, a duplicate, a plain answer)
// is marked so that nothing the call did is committed.
#include <string>

#include "engine/services/ServiceError.h"
#include "engine/services/ServiceResult.h"

namespace server {

struct FunctionReply {
    bool ok = true;
    bool commit = true;  // false: the call's transaction is rolled back
    engine::Json data = engine::Json::object();
    engine::ServiceError error;

    static FunctionReply Ok(engine::Json data) {
        FunctionReply r;
        r.data = std::move(data);
        return r;
    }
    static FunctionReply NoChange(engine::Json data) {
        FunctionReply r = Ok(std::move(data));
        r.commit = false;
        return r;
    }
    static FunctionReply Error(engine::FunctionErrorCode code, std::string message) {
        FunctionReply r;
        r.ok = false;
        r.commit = false;
        r.error = engine::ServiceError::Function(code, std::move(message));
        return r;
    }
};

}  // namespace server
