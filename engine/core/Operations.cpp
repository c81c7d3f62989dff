/*
 * Keeps a process-wide table of named operations that take a JSON array, and of named sections
 * whose results make up a snapshot. Call looks up an operation, pushes its name on the calling
 * stack, runs it and turns an exception into a failed result with a text. The Arg helpers check
 * one argument and on failure write a message naming the operation on top of that stack, so they
 * belong inside a running operation. Error pointers may be null, and success leaves the caller's
 * text untouched.
 */
#include "engine/core/Operations.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <utility>

#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using Json = Operations::Json;

// The map keeps operations sorted by name, which gives Names() its order; sections stay in the
// order of their first registration.
struct Registry {
    std::map<std::string, Operations::Operation, std::less<>> operations;
    std::vector<std::pair<std::string, Operations::Section>> sections;
    std::vector<std::string> calling;  // nested calls: an operation may call another
};

Registry& R() {
    static Registry r;
    return r;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Refers into the calling stack, so the result holds only until the next push or pop; the
// placeholder serves helpers used outside Call.
const std::string& CallerName() {
    static const std::string kNone = "(no operation)";
    const auto& calling = R().calling;
    return calling.empty() ? kNone : calling.back();
}

// The argument, or null with the error set for the given kind.
const Json* ArgAt(const Json& args, size_t i, const char* kind, std::string* error) {
    // The index counts from 0, in the message too: with one argument given, i = 1 reports
    // "argument 1 of ..." as missing. A value that is not an array counts as missing as well. The
    // returned pointer points into args.
    if (args.is_array() && i < args.size()) return &args[i];
    SetError(error, "argument " + std::to_string(i) + " of " + CallerName() + " must be " + kind + " (missing)");
    return nullptr;
}

void KindError(size_t i, const char* kind, std::string* error) {
    SetError(error, "argument " + std::to_string(i) + " of " + CallerName() + " must be " + kind);
}

}  // namespace

void Operations::Register(const std::string& name, Operation op) { R().operations[name] = std::move(op); }

void Operations::Unregister(const std::string& name) {
    auto& ops = R().operations;
    auto it = ops.find(name);
    if (it != ops.end()) ops.erase(it);
}

bool Operations::Has(const std::string& name) { return R().operations.count(name) > 0; }

std::vector<std::string> Operations::Names() {
    std::vector<std::string> names;
    names.reserve(R().operations.size());
    for (auto& [name, op] : R().operations) names.push_back(name);
    return names;
}

bool Operations::Call(const std::string& name, const Json& args, std::string* error) {
    auto it = R().operations.find(name);
    // An entry holding an empty function is reported as unknown too, though Has() still finds it.
    if (it == R().operations.end() || !it->second) {
        SetError(error, "unknown operation " + Format::Echo(name));
        return false;
    }
    if (!args.is_array()) {
        SetError(error, "arguments of " + Format::Echo(name) + " must be an array");
        return false;
    }
    // A copy: the operation may unregister itself (its manager destroyed).
    Operation op = it->second;
    std::string reason;
    bool ok = false;
    R().calling.push_back(name);
    try {
        ok = op(args, &reason);
    } catch (const std::exception& e) {
        reason = e.what();
        ok = false;
    } catch (...) {
        reason = "unknown error";
        ok = false;
    }
    // Reached after a throw as well, because both handlers swallow it; a name left behind would
    // make later messages blame the wrong operation.
    R().calling.pop_back();
    if (!ok) SetError(error, reason.empty() ? name + " failed" : reason);
    return ok;
}

// Replacing in place keeps the section's position and leaves one entry per name, so two sections
// do not write the same key in Snapshot.
void Operations::RegisterSection(const std::string& name, Section section) {
    for (auto& [n, s] : R().sections)
        if (n == name) {
            s = std::move(section);
            return;
        }
    R().sections.emplace_back(name, std::move(section));
}

void Operations::UnregisterSection(const std::string& name) {
    auto& sections = R().sections;
    sections.erase(std::remove_if(sections.begin(), sections.end(), [&](const auto& e) { return e.first == name; }),
                   sections.end());
}

bool Operations::HasSection(const std::string& name) {
    for (auto& [n, s] : R().sections)
        if (n == name) return true;
    return false;
}

Json Operations::Snapshot() {
    Json out = Json::object();
    // A copy: a section must not change the registry, but a faulty one may.
    auto sections = R().sections;
    for (auto& [name, section] : sections) {
        if (!section) continue;
        // Each section is guarded on its own: one that throws leaves an error object under its
        // name and the others still run.
        try {
            out[name] = section();
        } catch (const std::exception& e) {
            Log::Error("snapshot section " + name + ": " + e.what());
            out[name] = Json{{"error", e.what()}};
        } catch (...) {
            Log::Error("snapshot section " + name + ": unknown error");
            out[name] = Json{{"error", "unknown error"}};
        }
    }
    return out;
}

// The calling stack is left alone: if an operation clears the registry, Call must still find its
// name there to pop.
void Operations::Clear() {
    R().operations.clear();
    R().sections.clear();
}

const std::string& Operations::current() {
    static const std::string kEmpty;
    return R().calling.empty() ? kEmpty : R().calling.back();
}

std::optional<std::string> ArgString(const Json& args, size_t i, std::string* error) {
    const Json* a = ArgAt(args, i, "a string", error);
    if (!a) return std::nullopt;
    if (!a->is_string()) {
        KindError(i, "a string", error);
        return std::nullopt;
    }
    return a->get<std::string>();
}

// Takes 3 and 3.0 but not 3.5, and refuses what an int cannot hold instead of wrapping: 4294967295
// could otherwise become -1.
std::optional<int> ArgInt(const Json& args, size_t i, std::string* error) {
    const Json* a = ArgAt(args, i, "a whole number", error);
    if (!a) return std::nullopt;
    // Unsigned values are kept out here and compared as unsigned below; read as long long, a huge
    // one could turn negative and pass the range test.
    if (a->is_number_integer() && !a->is_number_unsigned()) {
        auto v = a->get<long long>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return static_cast<int>(v);
    } else if (a->is_number_unsigned()) {
        auto v = a->get<unsigned long long>();
        if (v <= static_cast<unsigned long long>(std::numeric_limits<int>::max())) return static_cast<int>(v);
    } else if (a->is_number_float()) {
        double v = a->get<double>();
        // The range is tested before the cast, because converting an out-of-range double to int is
        // undefined.
        if (std::isfinite(v) && std::floor(v) == v && v >= std::numeric_limits<int>::min() &&
            v <= std::numeric_limits<int>::max())
            return static_cast<int>(v);
    }
    KindError(i, "a whole number", error);
    return std::nullopt;
}

std::optional<float> ArgFloat(const Json& args, size_t i, std::string* error) {
    const Json* a = ArgAt(args, i, "a number", error);
    if (!a) return std::nullopt;
    if (!a->is_number()) {
        KindError(i, "a number", error);
        return std::nullopt;
    }
    const double v = a->get<double>();
    // 1e39 is finite as a double but beyond the largest float, about 3.4e38, so it is refused
    // before the cast.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        KindError(i, "a finite number", error);
        return std::nullopt;
    }
    return static_cast<float>(v);
}

std::optional<float> ArgFloatIn(const Json& args, size_t i, std::string* error, ArgRange range) {
    auto v = ArgFloat(args, i, error);
    // Both bounds are allowed. ArgFloat has already refused NaN, which would slip through these
    // two comparisons.
    if (v && (*v < range.min || *v > range.max)) {
        SetError(error, "argument " + std::to_string(i) + " of " + CallerName() + " must be a number from " +
                            Format::Shortest(range.min) + " to " + Format::Shortest(range.max));
        return std::nullopt;
    }
    return v;
}

std::optional<bool> ArgBool(const Json& args, size_t i, std::string* error) {
    const Json* a = ArgAt(args, i, "true or false", error);
    if (!a) return std::nullopt;
    if (!a->is_boolean()) {
        KindError(i, "true or false", error);
        return std::nullopt;
    }
    return a->get<bool>();
}

std::optional<Json> ArgObject(const Json& args, size_t i, std::string* error) {
    const Json* a = ArgAt(args, i, "an object", error);
    if (!a) return std::nullopt;
    if (!a->is_object()) {
        KindError(i, "an object", error);
        return std::nullopt;
    }
    return *a;
}

// Anything but an array counts as zero arguments, so it passes when n is 0.
bool ArgCount(const Json& args, size_t n, std::string* error) {
    size_t got = args.is_array() ? args.size() : 0;
    if (got == n) return true;
    SetError(error, CallerName() + " takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments") +
                        ", got " + std::to_string(got));
    return false;
}

}  // namespace engine
