#pragma once
// Named entry points into the running game, for scripts and tools (the
// headless runner's "invoke", "state" and "fail" actions), and the named
// sections of the state snapshot (the runner's --dump and snapshot records).
//
// Contract for the owners:
//   - A subsystem registers its operations under "Class.Method"
//     ("GameManager.SetGameState", "RefHolder.OnRespawn") and its section under
//     its own key ("player", "playerInfo", ...) when its manager is created
//     (Awake), and unregisters both in OnDestroy. The manager that owns the
//     state section "game" gives {"state": NAME, ...}.
//   - A registration of a name that exists replaces it.
//   - An operation takes a JSON array of arguments, checks them with the Arg*
//     helpers, and returns false with a one-line reason when it cannot act.
//     It runs on the main thread between frames; it must not keep `args`.
//   - A section returns a JSON value describing the manager now; it must not
//     change the game.
// Exceptions thrown by an operation or a section are caught here and become
// an error, never leaving Call or Snapshot. Main thread only.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Operations {
public:
    using Json = nlohmann::ordered_json;
    using Operation = std::function<bool(const Json& args, std::string* error)>;
    using Section = std::function<Json()>;

    Operations() = delete;

    static void Register(const std::string& name, Operation op);
    static void Unregister(const std::string& name);
    static bool Has(const std::string& name);
    // Sorted by name.
    static std::vector<std::string> Names();
    // False with "unknown operation NAME" when none is registered, or with the
    // operation's own reason. `args` must be an array. `error` may be null.
    static bool Call(const std::string& name, const Json& args, std::string* error);

    static void RegisterSection(const std::string& name, Section section);
    static void UnregisterSection(const std::string& name);
    static bool HasSection(const std::string& name);
    // One key per registered section, in registration order.
    static Json Snapshot();

    // Drops every operation and section (end of a run: a World is torn down
    // without OnDestroy, so registrations of its managers would outlive them).
    static void Clear();

    // Name of the operation being called ("" outside Call).
    static const std::string& current();
};

// Argument i of the operation being called, or nullopt with
// "argument i of NAME must be a KIND" in *error.
std::optional<std::string> ArgString(const Operations::Json& args, size_t i, std::string* error);
// A whole number in int range (2.0 counts, 2.5 does not).
std::optional<int> ArgInt(const Operations::Json& args, size_t i, std::string* error);
// A finite number that a float holds (NaN, infinities and values beyond the
// float range are refused: they would reach positions and timers silently).
std::optional<float> ArgFloat(const Operations::Json& args, size_t i, std::string* error);
// The same, within [min, max]: "argument i of NAME must be a number from MIN to MAX".
struct ArgRange {
    float min;
    float max;
};
std::optional<float> ArgFloatIn(const Operations::Json& args, size_t i, std::string* error, ArgRange range);
// The bounded kinds of the game's operations, read by ArgFloatIn:
//   seconds: a duration of a timed effect, 0 to one day (a negative wait is no
//            duration; a wait longer than a day is never reached by a run);
//   speed:   a forward speed in units per second, 0 to 1000 (the run's own
//            speeds stay below about 150; beyond this a run's positions lose
//            their precision within minutes);
//   volume:  a sound volume, 0 to 1.
inline constexpr ArgRange kArgSeconds{0.f, 86400.f};
inline constexpr ArgRange kArgSpeed{0.f, 1000.f};
inline constexpr ArgRange kArgVolume{0.f, 1.f};
std::optional<bool> ArgBool(const Operations::Json& args, size_t i, std::string* error);
std::optional<Operations::Json> ArgObject(const Operations::Json& args, size_t i, std::string* error);
// False with "NAME takes N argument(s), got M" unless args has exactly n.
bool ArgCount(const Operations::Json& args, size_t n, std::string* error);

}  // namespace engine
