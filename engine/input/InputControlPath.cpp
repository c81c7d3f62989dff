/*
 * Builds one fixed table of device controls on first use and answers path and property queries
 * from it. A control's identity is its position in that table: paths and aliases are lowered and
 * mapped to the index, and the property getters read the row back. Rows are appended in
 * constructor order and not removed, so an index stays valid for the whole run, but inserting a
 * row in the code shifts the later ones.
 */
#include "engine/input/InputControlPath.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

struct ControlInfo {
    InputDeviceKind device;
    std::string path;
    InputControlKind kind;
    int parent = -1;
    bool resets = false;
};

// Goes through unsigned char because std::tolower is undefined for negative char values, which
// non-ASCII bytes in a path could give.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

struct ControlTable {
    std::vector<ControlInfo> controls;
    // Several keys can lead to one index: "<gamepad>/a", "<gamepad>/cross" and
    // "<gamepad>/buttonsouth" give the same control.
    std::unordered_map<std::string, int> byLowerPath;

    int Add(InputDeviceKind device, const char* deviceName, const std::string& name, InputControlKind kind,
            int parent = -1, bool resets = false) {
        std::string path = std::string("<") + deviceName + ">/" + name;
        controls.push_back({device, path, kind, parent, resets});
        int id = static_cast<int>(controls.size()) - 1;
        // emplace keeps the first entry for a key, so a repeated name would add a row that Parse
        // could not reach.
        byLowerPath.emplace(Lower(path), id);
        return id;
    }
    // Adds a lookup key without a row: Count does not grow, and Name still gives the canonical
    // path.
    void Alias(const char* deviceName, const char* alias, int id) {
        byLowerPath.emplace(Lower(std::string("<") + deviceName + ">/" + alias), id);
    }

    ControlTable() {
        using K = InputControlKind;
        const auto kb = InputDeviceKind::Keyboard;
        // Letters take indices 0 to 25 and digits 26 to 35, so "<Keyboard>/w" is 22.
        for (char c = 'a'; c <= 'z'; ++c) Add(kb, "Keyboard", std::string(1, c), K::Button);
        for (char c = '0'; c <= '9'; ++c) Add(kb, "Keyboard", std::string(1, c), K::Button);
        // Names are appended to their prefix: prepending to a number's text makes
        // GCC 12 at -O3 report a false overlapping copy.
        for (int i = 1; i <= 12; ++i) Add(kb, "Keyboard", std::string("f").append(std::to_string(i)), K::Button);
        for (int i = 0; i <= 9; ++i) Add(kb, "Keyboard", std::string("numpad").append(std::to_string(i)), K::Button);
        for (const char* n :
             {"space", "enter", "tab", "backquote", "quote", "semicolon", "comma", "period", "slash", "backslash",
              "leftBracket", "rightBracket", "minus", "equals", "leftShift", "rightShift", "leftAlt", "rightAlt",
              "leftCtrl", "rightCtrl", "leftMeta", "rightMeta", "contextMenu", "escape", "leftArrow", "rightArrow",
              "upArrow", "downArrow", "backspace", "pageDown", "pageUp", "home", "end", "insert", "delete",
              "capsLock", "numLock", "printScreen", "scrollLock", "pause", "numpadEnter", "numpadDivide",
              "numpadMultiply", "numpadPlus", "numpadMinus", "numpadPeriod", "numpadEquals"})
            Add(kb, "Keyboard", n, K::Button);

        const auto ms = InputDeviceKind::Mouse;
        for (const char* n : {"leftButton", "rightButton", "middleButton", "forwardButton", "backButton"})
            Add(ms, "Mouse", n, K::Button);
        Add(ms, "Mouse", "position", K::Vector);
        // Movement belongs to one frame, so delta and scroll are flagged to reset, while position
        // keeps its last value.
        Add(ms, "Mouse", "delta", K::Vector, -1, true);
        Add(ms, "Mouse", "scroll", K::Vector, -1, true);

        const auto gp = InputDeviceKind::Gamepad;
        int south = Add(gp, "Gamepad", "buttonSouth", K::Button);
        int east = Add(gp, "Gamepad", "buttonEast", K::Button);
        int west = Add(gp, "Gamepad", "buttonWest", K::Button);
        int north = Add(gp, "Gamepad", "buttonNorth", K::Button);
        for (const char* n : {"leftShoulder", "rightShoulder", "start", "select", "leftStickPress", "rightStickPress"})
            Add(gp, "Gamepad", n, K::Button);
        Add(gp, "Gamepad", "leftTrigger", K::Axis);
        Add(gp, "Gamepad", "rightTrigger", K::Axis);
        Add(gp, "Gamepad", "leftStick", K::Vector);
        Add(gp, "Gamepad", "rightStick", K::Vector);
        // InputSystem reaches the parts as dpad + 1 to dpad + 4, so they must be added directly
        // after the dpad and in this order.
        int dpad = Add(gp, "Gamepad", "dpad", K::Vector);
        for (const char* n : {"dpad/up", "dpad/down", "dpad/left", "dpad/right"}) Add(gp, "Gamepad", n, K::Button, dpad);
        Alias("Gamepad", "a", south);
        Alias("Gamepad", "cross", south);
        Alias("Gamepad", "b", east);
        Alias("Gamepad", "circle", east);
        Alias("Gamepad", "x", west);
        Alias("Gamepad", "square", west);
        Alias("Gamepad", "y", north);
        Alias("Gamepad", "triangle", north);
    }
};

// The function-local static is built on the first call, so even a caller running during static
// initialisation finds a finished table.
const ControlTable& Table() {
    static const ControlTable table;
    return table;
}

}  // namespace

std::optional<int> InputControlPath::Parse(std::string_view path) {
    const auto& t = Table();
    auto it = t.byLowerPath.find(Lower(path));
    if (it == t.byLowerPath.end()) return std::nullopt;
    return it->second;
}

int InputControlPath::Count() { return static_cast<int>(Table().controls.size()); }
// at() throws std::out_of_range for an index outside the table, including -1, so test a Parent
// result before passing it to these getters.
const std::string& InputControlPath::Name(int control) { return Table().controls.at(control).path; }
InputDeviceKind InputControlPath::Device(int control) { return Table().controls.at(control).device; }
InputControlKind InputControlPath::Kind(int control) { return Table().controls.at(control).kind; }
int InputControlPath::Parent(int control) { return Table().controls.at(control).parent; }
bool InputControlPath::ResetsEachFrame(int control) { return Table().controls.at(control).resets; }

}  // namespace engine
