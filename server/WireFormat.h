#pragma once
// What the shared services process and its HTTP client say to each other: the
// request paths, and the JSON forms of users, errors and call results. Both
// ends use these functions, so an error crosses the wire with its kind, codes,
// message and members intact and the game reads it as the embedded services
// would have answered it.
//
// Every request is a POST of one JSON object; every answer is
// {"ok": true, "value": ...} or {"ok": false, "error": ERROR} where ERROR is
// {"kind", "message", "authCode"?, "functionCode"?, "details"?, "inner"?}.
// Requests other than sign-up and sign-in carry "Authorization: Bearer TOKEN".
#include <optional>
#include <string>

#include "engine/services/AccountService.h"
#include "engine/services/ServiceError.h"
#include "engine/services/ServiceResult.h"

namespace server::wire {

inline constexpr const char* kSignUp = "/v1/accounts/signUp";      // {email, password} -> {user, token, expiresIn}
inline constexpr const char* kSignIn = "/v1/accounts/signIn";      // {email, password} -> {user, token, expiresIn}
inline constexpr const char* kSignOut = "/v1/accounts/signOut";    // {} -> {}: the token ends
inline constexpr const char* kGetDocument = "/v1/documents/get";   // {collection, id} -> {exists, data}
inline constexpr const char* kAddDocument = "/v1/documents/add";   // {collection, fields} -> {id}
inline constexpr const char* kSetDocument = "/v1/documents/set";   // {collection, id, fields, merge} -> {}
inline constexpr const char* kCall = "/v1/functions/call";         // {region, name, payload?} -> result
inline constexpr const char* kTestFail = "/v1/test/failNext";      // {function, count}: only with the test flag

engine::Json UserJson(const engine::AccountUser& user);
std::optional<engine::AccountUser> UserFrom(const engine::Json& j);

engine::Json ErrorJson(const engine::ServiceError& error);
// A malformed error reads as an Other error saying so (never throws).
engine::ServiceError ErrorFrom(const engine::Json& j);

engine::Json Success(engine::Json value);
engine::Json Failure(const engine::ServiceError& error);

}  // namespace server::wire
