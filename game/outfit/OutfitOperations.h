#pragma once
// The outfit subsystem's script operations: each one checks its argument
// count, then runs on the live component it was registered for (a component
// destroyed by a reload fails the call with a reason).
#include <functional>
#include <string>

#include "engine/core/Operations.h"
#include "engine/core/Ref.h"

namespace game::outfit {

using Json = engine::Operations::Json;

template <class T>
void RegisterOperation(const std::string& name, engine::Ref<T> self, size_t count,
                       std::function<bool(T&, const Json&, std::string*)> body) {
    engine::Operations::Register(name, [name, self, count, body](const Json& args, std::string* err) {
        if (!engine::ArgCount(args, count, err)) return false;
        if (!self) {
            if (err) *err = name + ": not in the scene";
            return false;
        }
        return body(*self, args, err);
    });
}

// An id argument, handed to `fn`.
template <class T>
std::function<bool(T&, const Json&, std::string*)> WithId(std::function<void(T&, int)> fn) {
    return [fn](T& t, const Json& args, std::string* err) {
        auto id = engine::ArgInt(args, 0, err);
        if (id) fn(t, *id);
        return id.has_value();
    };
}

}  // namespace game::outfit
