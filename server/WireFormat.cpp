/*
 * Converts users, errors and call results to and from the JSON that travels between the services
 * process and its client. The reading and writing functions mirror each other key by key, so a key
 * changed in one must change in the other. Errors are handled recursively, since a group carries
 * its members as errors of the same form.
 */
#include "server/WireFormat.h"

namespace server::wire {

using engine::Json;
using engine::ServiceError;
using engine::ServiceErrorKind;

namespace {

// The outermost error is depth 0, so one nested at depth 8 is still read and one at depth 9 is
// replaced by the "unreadable" error. This bounds the recursion on received data.
constexpr int kMaxErrorDepth = 8;  // groups nest two levels in practice

const char* KindName(ServiceErrorKind kind) {
    switch (kind) {
        case ServiceErrorKind::Account: return "account";
        case ServiceErrorKind::Function: return "function";
        case ServiceErrorKind::Group: return "group";
        case ServiceErrorKind::Other: break;
    }
    return "other";
}

ServiceError ErrorFromDepth(const Json& j, int depth) {
    if (!j.is_object() || depth > kMaxErrorDepth) return ServiceError::Other("The service sent an unreadable error.");
    ServiceError e;
    const std::string kind = j.value("kind", std::string("other"));
    // Fetched as Json so that a message of another type becomes an empty text instead of throwing.
    const Json message = j.value("message", Json(""));
    e.message = message.is_string() ? message.get<std::string>() : std::string();
    if (kind == "account") {
        e.kind = ServiceErrorKind::Account;
        const Json code = j.value("authCode", Json(0));
        const int c = code.is_number_integer() ? code.get<int>() : 0;
        // The range is checked before the cast, so a number past the last known code becomes
        // Failure. A code added after NetworkRequestFailed needs this bound moved.
        e.authCode = c >= 0 && c <= static_cast<int>(engine::AuthError::NetworkRequestFailed)
                         ? static_cast<engine::AuthError>(c)
                         : engine::AuthError::Failure;
    } else if (kind == "function") {
        e.kind = ServiceErrorKind::Function;
        const Json code = j.value("functionCode", Json(0));
        const int c = code.is_number_integer() ? code.get<int>() : 0;
        e.functionCode = c >= 0 && c <= static_cast<int>(engine::FunctionErrorCode::Unauthenticated)
                             ? static_cast<engine::FunctionErrorCode>(c)
                             : engine::FunctionErrorCode::Unknown;
        e.details = j.value("details", Json(nullptr));
    } else if (kind == "group") {
        e.kind = ServiceErrorKind::Group;
        if (j.contains("inner") && j["inner"].is_array())
            for (const Json& member : j["inner"]) e.inner.push_back(ErrorFromDepth(member, depth + 1));
    }
    return e;
}

}  // namespace

Json UserJson(const engine::AccountUser& user) {
    return Json{{"userId", user.userId}, {"email", user.email}, {"displayName", user.displayName}};
}

std::optional<engine::AccountUser> UserFrom(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    // The null default makes a missing id fail the string test. Only the id is required; a missing
    // email or name becomes empty.
    const Json id = j.value("userId", Json(nullptr));
    if (!id.is_string() || id.get<std::string>().empty()) return std::nullopt;
    const Json email = j.value("email", Json("")), name = j.value("displayName", Json(""));
    return engine::AccountUser{id.get<std::string>(), email.is_string() ? email.get<std::string>() : "",
                               name.is_string() ? name.get<std::string>() : ""};
}

Json ErrorJson(const ServiceError& error) {
    Json j{{"kind", KindName(error.kind)}, {"message", error.message}};
    // Codes travel as the enum's numbers, so reordering the enum breaks peers built with the old
    // order.
    if (error.kind == ServiceErrorKind::Account) j["authCode"] = static_cast<int>(error.authCode);
    if (error.kind == ServiceErrorKind::Function) {
        j["functionCode"] = static_cast<int>(error.functionCode);
        // Null details are left out, and the reader's default restores them as null.
        if (!error.details.is_null()) j["details"] = error.details;
    }
    if (!error.inner.empty()) {
        Json inner = Json::array();
        for (const ServiceError& e : error.inner) inner.push_back(ErrorJson(e));
        j["inner"] = std::move(inner);
    }
    return j;
}

ServiceError ErrorFrom(const Json& j) { return ErrorFromDepth(j, 0); }

Json Success(Json value) { return Json{{"ok", true}, {"value", std::move(value)}}; }

Json Failure(const ServiceError& error) { return Json{{"ok", false}, {"error", ErrorJson(error)}}; }

}  // namespace server::wire
