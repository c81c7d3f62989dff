/*
 * Turns the advert enums into fixed upper-case names. Each function returns a string literal, so
 * the pointer is never null, stays valid for the whole run and must not be freed.
 */
#include "engine/services/AdvertService.h"

namespace engine {

const char* AdInitializationErrorName(AdInitializationError e) {
    switch (e) {
        case AdInitializationError::Unknown: return "UNKNOWN";
        case AdInitializationError::InternalError: return "INTERNAL_ERROR";
        case AdInitializationError::InvalidArgument: return "INVALID_ARGUMENT";
        case AdInitializationError::AdBlockerDetected: return "AD_BLOCKER_DETECTED";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. With no
    // default label in the switch, compilers can still warn when a new enumerator is left out.
    return "UNKNOWN";
}

const char* AdLoadErrorName(AdLoadError e) {
    switch (e) {
        case AdLoadError::Unknown: return "UNKNOWN";
        case AdLoadError::InitializeFailed: return "INITIALIZE_FAILED";
        // Internal gives the same text as InternalError in the other two error enums, so this name
        // alone does not tell which step failed.
        case AdLoadError::Internal: return "INTERNAL_ERROR";
        case AdLoadError::InvalidArgument: return "INVALID_ARGUMENT";
        case AdLoadError::NoFill: return "NO_FILL";
        case AdLoadError::Timeout: return "TIMEOUT";
    }
    return "UNKNOWN";
}

const char* AdShowErrorName(AdShowError e) {
    switch (e) {
        case AdShowError::Unknown: return "UNKNOWN";
        case AdShowError::NotInitialized: return "NOT_INITIALIZED";
        case AdShowError::NotReady: return "NOT_READY";
        case AdShowError::VideoPlayerError: return "VIDEO_PLAYER_ERROR";
        case AdShowError::InvalidArgument: return "INVALID_ARGUMENT";
        case AdShowError::NoConnection: return "NO_CONNECTION";
        case AdShowError::AlreadyShowing: return "ALREADY_SHOWING";
        case AdShowError::InternalError: return "INTERNAL_ERROR";
    }
    return "UNKNOWN";
}

const char* AdShowCompletionStateName(AdShowCompletionState s) {
    switch (s) {
        // Skipped is the zero value here, so a value-initialised state reads as SKIPPED, not
        // UNKNOWN.
        case AdShowCompletionState::Skipped: return "SKIPPED";
        case AdShowCompletionState::Completed: return "COMPLETED";
        case AdShowCompletionState::Unknown: return "UNKNOWN";
    }
    return "UNKNOWN";
}

}  // namespace engine
