#pragma once
// The failure of a hosted-service call: an overall message and its ordered
// underlying errors. An underlying error may itself be a group; Flatten()
// replaces such groups by their members, in order. Errors raised by an account
// service carry its error code; errors raised by a server function itself are
// function errors and carry the function's own message.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// The account service's error codes. AuthErrorName gives the name a caller
// shows after "error: " for a code it has no text of its own for.
enum class AuthError {
    None,
    Failure,  // anything the service does not classify
    InvalidEmail,
    WeakPassword,
    EmailAlreadyInUse,
    WrongPassword,
    UserNotFound,
    MissingEmail,
    MissingPassword,
    InvalidCredential,
    UserDisabled,
    TooManyRequests,
    NetworkRequestFailed,
};
const char* AuthErrorName(AuthError code);

// The callable-function service's status codes for a failed call.
enum class FunctionErrorCode {
    Unknown,
    InvalidArgument,
    NotFound,
    AlreadyExists,
    PermissionDenied,
    ResourceExhausted,
    FailedPrecondition,
    Aborted,
    OutOfRange,
    Unimplemented,
    Internal,
    Unavailable,
    DeadlineExceeded,
    Unauthenticated,
};
const char* FunctionErrorCodeName(FunctionErrorCode code);

enum class ServiceErrorKind {
    Other,     // transport, storage or any error of no service kind
    Account,   // raised by the account service: authCode is set
    Function,  // raised by a server function: functionCode, message its own
    Group,     // a group: message is the overall message, inner its members
};

struct ServiceError {
    ServiceErrorKind kind = ServiceErrorKind::Other;
    std::string message;
    AuthError authCode = AuthError::None;
    FunctionErrorCode functionCode = FunctionErrorCode::Unknown;
    nlohmann::ordered_json details;  // a function error's details, may be null
    std::vector<ServiceError> inner;

    static ServiceError Other(std::string message);
    static ServiceError Account(AuthError code, std::string message);
    static ServiceError Function(FunctionErrorCode code, std::string message,
                                 nlohmann::ordered_json details = nullptr);
    static ServiceError Group(std::string message, std::vector<ServiceError> inner);

    bool isGroup() const { return kind == ServiceErrorKind::Group; }
    // The members of this group with nested groups replaced by their members,
    // in order; a lone error that is no group flattens to itself.
    std::vector<const ServiceError*> Flatten() const;
    // The first underlying error after flattening, or none.
    const ServiceError* FirstUnderlying() const;
    // Every message with its kind and code, nested groups indented: for logs.
    std::string FullText() const;
};

}  // namespace engine
