#pragma once
// How every hosted-service call reports: a result that completed, faulted or
// was cancelled, handed to the caller's continuation. Continuations run on the
// main thread at step 4 of a later frame (ServiceQueue), never inside the call.
// A fault normally carries an error group; a cancelled call carries none.
#include <functional>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/services/ServiceError.h"

namespace engine {

using Json = nlohmann::ordered_json;

enum class TaskStatus { Completed, Faulted, Canceled };

// The value of a call that only succeeds or fails.
struct NoValue {};

template <class T>
struct ServiceResult {
    TaskStatus status = TaskStatus::Completed;
    T value{};
    std::optional<ServiceError> error;  // a fault's error group, when it has one

    bool ok() const { return status == TaskStatus::Completed; }
    bool faulted() const { return status == TaskStatus::Faulted; }
    bool canceled() const { return status == TaskStatus::Canceled; }

    static ServiceResult Ok(T v) {
        ServiceResult r;
        r.value = std::move(v);
        return r;
    }
    static ServiceResult Faulted(std::optional<ServiceError> e) {
        ServiceResult r;
        r.status = TaskStatus::Faulted;
        r.error = std::move(e);
        return r;
    }
    static ServiceResult Canceled() {
        ServiceResult r;
        r.status = TaskStatus::Canceled;
        return r;
    }
};

template <class T>
using ServiceCallback = std::function<void(const ServiceResult<T>&)>;

}  // namespace engine
