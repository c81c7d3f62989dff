/*
 * Builds service errors and turns them into lists or log text. Each factory sets the fields of its
 * own kind and leaves the others at their defaults, so kind decides which code has meaning. A
 * group holds its members by value and so forms a tree. Flatten walks that tree depth first and
 * returns pointers to the errors that are no groups, FirstUnderlying takes the first of them, and
 * FullText prints the whole tree, groups included.
 */
#include "engine/services/ServiceError.h"

namespace engine {

const char* AuthErrorName(AuthError code) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new code without a name.
    switch (code) {
        case AuthError::None: return "None";
        case AuthError::Failure: return "Failure";
        case AuthError::InvalidEmail: return "InvalidEmail";
        case AuthError::WeakPassword: return "WeakPassword";
        case AuthError::EmailAlreadyInUse: return "EmailAlreadyInUse";
        case AuthError::WrongPassword: return "WrongPassword";
        case AuthError::UserNotFound: return "UserNotFound";
        case AuthError::MissingEmail: return "MissingEmail";
        case AuthError::MissingPassword: return "MissingPassword";
        case AuthError::InvalidCredential: return "InvalidCredential";
        case AuthError::UserDisabled: return "UserDisabled";
        case AuthError::TooManyRequests: return "TooManyRequests";
        case AuthError::NetworkRequestFailed: return "NetworkRequestFailed";
    }
    // Reached only by a value outside the enum, which is then named like an unclassified failure.
    return "Failure";
}

const char* FunctionErrorCodeName(FunctionErrorCode code) {
    switch (code) {
        case FunctionErrorCode::Unknown: return "Unknown";
        case FunctionErrorCode::InvalidArgument: return "InvalidArgument";
        case FunctionErrorCode::NotFound: return "NotFound";
        case FunctionErrorCode::AlreadyExists: return "AlreadyExists";
        case FunctionErrorCode::PermissionDenied: return "PermissionDenied";
        case FunctionErrorCode::ResourceExhausted: return "ResourceExhausted";
        case FunctionErrorCode::FailedPrecondition: return "FailedPrecondition";
        case FunctionErrorCode::Aborted: return "Aborted";
        case FunctionErrorCode::OutOfRange: return "OutOfRange";
        case FunctionErrorCode::Unimplemented: return "Unimplemented";
        case FunctionErrorCode::Internal: return "Internal";
        case FunctionErrorCode::Unavailable: return "Unavailable";
        case FunctionErrorCode::DeadlineExceeded: return "DeadlineExceeded";
        case FunctionErrorCode::Unauthenticated: return "Unauthenticated";
    }
    // A value outside the enum shares the name of the Unknown code.
    return "Unknown";
}

// The kind stays at its default, Other.
ServiceError ServiceError::Other(std::string message) {
    ServiceError e;
    e.message = std::move(message);
    return e;
}

ServiceError ServiceError::Account(AuthError code, std::string message) {
    ServiceError e;
    e.kind = ServiceErrorKind::Account;
    e.authCode = code;
    e.message = std::move(message);
    return e;
}

ServiceError ServiceError::Function(FunctionErrorCode code, std::string message,
                                    nlohmann::ordered_json details) {
    ServiceError e;
    e.kind = ServiceErrorKind::Function;
    e.functionCode = code;
    e.message = std::move(message);
    e.details = std::move(details);
    return e;
}

ServiceError ServiceError::Group(std::string message, std::vector<ServiceError> inner) {
    ServiceError e;
    e.kind = ServiceErrorKind::Group;
    e.message = std::move(message);
    e.inner = std::move(inner);
    return e;
}

namespace {
// Appends the leaves below e, never e itself. A group of A, a group of B and C, and D gives A, B,
// C, D; an empty group adds nothing.
void FlattenInto(const ServiceError& e, std::vector<const ServiceError*>& out) {
    for (const auto& member : e.inner) {
        if (member.isGroup())
            FlattenInto(member, out);
        else
            out.push_back(&member);
    }
}

void AppendText(const ServiceError& e, int depth, std::string& out) {
    // Two spaces per level; only the first line of a message that has several is indented.
    out.append(static_cast<size_t>(depth) * 2, ' ');
    switch (e.kind) {
        case ServiceErrorKind::Other: out += "Error: "; break;
        case ServiceErrorKind::Account:
            out += "AccountError(";
            out += AuthErrorName(e.authCode);
            out += "): ";
            break;
        case ServiceErrorKind::Function:
            out += "FunctionError(";
            out += FunctionErrorCodeName(e.functionCode);
            out += "): ";
            break;
        case ServiceErrorKind::Group: out += "ErrorGroup: "; break;
    }
    out += e.message;
    for (const auto& member : e.inner) {
        // The line break goes before each member, so the text ends without one.
        out += '\n';
        AppendText(member, depth + 1, out);
    }
}
}  // namespace

// The pointers lead into this error, so they are valid only while it lives and its inner vectors
// are unchanged. Do not keep the result of calling this on a temporary.
std::vector<const ServiceError*> ServiceError::Flatten() const {
    std::vector<const ServiceError*> out;
    if (!isGroup())
        out.push_back(this);
    else
        FlattenInto(*this, out);
    return out;
}

const ServiceError* ServiceError::FirstUnderlying() const {
    auto all = Flatten();
    // A group without any leaf, such as one holding only empty groups, gives null, so callers must
    // check. A lone error gives itself.
    return all.empty() ? nullptr : all.front();
}

std::string ServiceError::FullText() const {
    std::string out;
    // A group "Failed" holding an Unavailable function error "down" gives "ErrorGroup: Failed"
    // and, on the next line indented by two spaces, "FunctionError(Unavailable): down".
    AppendText(*this, 0, out);
    return out;
}

}  // namespace engine
