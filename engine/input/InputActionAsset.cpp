/*
 * Builds an asset of maps, actions and bindings from JSON text. LoadFromFile reads the text and
 * passes it to LoadFromString, which parses it and runs BuildMap on the entries of "maps";
 * BuildMap creates the actions first, then attaches the bindings to them. The first bad entry ends
 * the load: its reason travels up to LoadFromString, which logs it and returns no partial asset.
 * Once loaded, the asset owns its maps and searches, enables or disables them in file order.
 */
#include "engine/input/InputActionAsset.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

// Reads an optional string field; false with a reason when it is not a string.
bool Str(const Json& obj, const char* key, std::string& out, const std::string& where, std::string& reason) {
    auto it = obj.find(key);
    // A missing or null field leaves out untouched, so the caller's preset stands: an action
    // without a "type" stays "Value".
    if (it == obj.end() || it->is_null()) return true;
    if (!it->is_string()) {
        reason = where + ": \"" + key + "\" must be a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Absent or null keeps the preset, as in Str; 1 or "true" is refused, not converted.
bool Bool(const Json& obj, const char* key, bool& out, const std::string& where, std::string& reason) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return true;
    if (!it->is_boolean()) {
        reason = where + ": \"" + key + "\" must be true or false";
        return false;
    }
    out = it->get<bool>();
    return true;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "2DVector", "2DVector(mode=1)", "Dpad": the composite kinds we build.
bool ParseComposite(const std::string& path, InputAction::CompositeMode& mode, std::string& reason) {
    std::string p = Lower(path);
    // With no parenthesis find gives npos and base is the whole string. "2DVector(mode=2)" splits
    // into "2dvector" and "(mode=2)"; the second half is compared whole, so a space or a further
    // parameter is refused.
    std::string base = p.substr(0, p.find('('));
    if (base != "2dvector" && base != "dpad") {
        reason = "unsupported composite \"" + path + "\" (only 2DVector)";
        return false;
    }
    mode = InputAction::CompositeMode::DigitalNormalized;
    if (base.size() == p.size()) return true;
    std::string params = p.substr(base.size());
    if (params == "(mode=0)") mode = InputAction::CompositeMode::Analog;
    else if (params == "(mode=1)") mode = InputAction::CompositeMode::DigitalNormalized;
    else if (params == "(mode=2)") mode = InputAction::CompositeMode::Digital;
    else {
        reason = "unsupported composite parameters \"" + path + "\"";
        return false;
    }
    return true;
}

// Exact spelling only: "button" or an empty string fails and leaves type unchanged.
bool ParseType(const std::string& s, InputAction::Type& type) {
    if (s == "Value") type = InputAction::Type::Value;
    else if (s == "Button") type = InputAction::Type::Button;
    else if (s == "PassThrough") type = InputAction::Type::PassThrough;
    else return false;
    return true;
}

// The map is appended to maps only as the last step, so an entry that fails adds nothing. Actions
// come before bindings because a binding that is not a part looks up its action by name.
bool BuildMap(const Json& m, size_t mapIndex, std::vector<std::unique_ptr<InputActionMap>>& maps,
              std::string& reason) {
    std::string where = "map " + std::to_string(mapIndex);
    if (!m.is_object()) {
        reason = where + " must be an object";
        return false;
    }
    std::string name, id;
    if (!Str(m, "name", name, where, reason) || !Str(m, "id", id, where, reason)) return false;
    if (name.empty()) {
        reason = where + " has no name";
        return false;
    }
    where = "map \"" + name + "\"";
    // Lookup by name returns the first match, so a second map of the same name could not be
    // reached that way.
    for (auto& other : maps)
        if (other->name() == name) {
            reason = where + " is declared twice";
            return false;
        }
    auto map = std::make_unique<InputActionMap>(name, id);

    auto actions = m.find("actions");
    // A missing list means no actions, but an explicit null is refused, unlike the null fields Str
    // accepts.
    if (actions != m.end() && !actions->is_array()) {
        reason = where + ": \"actions\" must be an array";
        return false;
    }
    bool unsupported = false;
    if (actions != m.end()) {
        for (size_t i = 0; i < actions->size(); ++i) {
            const Json& a = (*actions)[i];
            std::string aw = where + " action " + std::to_string(i);
            if (!a.is_object()) {
                reason = aw + " must be an object";
                return false;
            }
            std::string aname, type = "Value", aid, expected, processors, interactions;
            bool check = false;
            if (!Str(a, "name", aname, aw, reason) || !Str(a, "type", type, aw, reason) || !Str(a, "id", aid, aw, reason) ||
                !Str(a, "expectedControlType", expected, aw, reason) || !Str(a, "processors", processors, aw, reason) ||
                !Str(a, "interactions", interactions, aw, reason) || !Bool(a, "initialStateCheck", check, aw, reason))
                return false;
            if (aname.empty()) {
                reason = aw + " has no name";
                return false;
            }
            aw = where + " action \"" + aname + "\"";
            InputAction::Type t;
            if (!ParseType(type, t)) {
                reason = aw + ": unknown type \"" + type + "\" (Value, Button or PassThrough)";
                return false;
            }
            // Only noted here, so a map gives one warning however many entries carry them.
            if (!processors.empty() || !interactions.empty()) unsupported = true;
            if (!map->AddAction(aname, t, aid, expected, check)) {
                reason = aw + " is declared twice";
                return false;
            }
        }
    }

    auto bindings = m.find("bindings");
    if (bindings != m.end() && !bindings->is_array()) {
        reason = where + ": \"bindings\" must be an array";
        return false;
    }
    if (bindings != m.end()) {
        // The action whose composite is still open for parts. In the order composite, up, down,
        // plain binding, left, the last entry is refused, since the plain binding closed the
        // composite.
        InputAction* compositeOwner = nullptr;
        for (size_t i = 0; i < bindings->size(); ++i) {
            const Json& b = (*bindings)[i];
            std::string bw = where + " binding " + std::to_string(i);
            if (!b.is_object()) {
                reason = bw + " must be an object";
                return false;
            }
            InputBinding binding;
            if (!Str(b, "name", binding.name, bw, reason) || !Str(b, "id", binding.id, bw, reason) ||
                !Str(b, "path", binding.path, bw, reason) || !Str(b, "action", binding.action, bw, reason) ||
                !Str(b, "interactions", binding.interactions, bw, reason) ||
                !Str(b, "processors", binding.processors, bw, reason) || !Str(b, "groups", binding.groups, bw, reason) ||
                !Bool(b, "isComposite", binding.isComposite, bw, reason) ||
                !Bool(b, "isPartOfComposite", binding.isPartOfComposite, bw, reason))
                return false;
            if (!binding.processors.empty() || !binding.interactions.empty()) unsupported = true;
            // Tested first, so an entry with both flags set counts as a part. A part joins the
            // composite's action, and its own "action" text is not looked up.
            if (binding.isPartOfComposite) {
                if (!compositeOwner) {
                    reason = bw + " (\"" + binding.name + "\") is a composite part with no composite before it";
                    return false;
                }
                std::string r;
                if (!compositeOwner->AddCompositePart(binding, &r)) {
                    reason = bw + ": " + r;
                    return false;
                }
                continue;
            }
            compositeOwner = nullptr;
            InputAction* action = nullptr;
            // AddAction refuses repeated names, so at most one action matches and going on past it
            // changes nothing.
            for (auto& a : map->actions())
                if (a->name() == binding.action) action = a.get();
            if (!action) {
                reason = bw + " (\"" + binding.path + "\") names no action of the map: \"" + binding.action + "\"";
                return false;
            }
            if (binding.isComposite) {
                InputAction::CompositeMode mode;
                std::string r;
                if (!ParseComposite(binding.path, mode, r)) {
                    reason = bw + ": " + r;
                    return false;
                }
                // The result can be dropped because AddComposite has no failing path.
                action->AddComposite(binding, mode);
                compositeOwner = action;
                continue;
            }
            std::string r;
            if (!action->AddBinding(binding, &r)) {
                reason = bw + " of action \"" + binding.action + "\": " + r;
                return false;
            }
        }
    }
    if (unsupported)
        Log::Warning(where + ": processors and interactions are not supported and are ignored");
    maps.push_back(std::move(map));
    return true;
}

}  // namespace

std::unique_ptr<InputActionAsset> InputActionAsset::LoadFromString(std::string_view text, const std::string& sourceName,
                                                                   std::string* error) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<InputActionAsset> {
        // Names and the parser's text come from the file: one printable line.
        std::string message = Format::OneLine(sourceName + ": " + reason);
        Log::Error(message);
        if (error) *error = message;
        return nullptr;
    };
    Json root;
    // parse_error is caught first because it is the narrower type and carries the byte offset; the
    // second handler takes other standard exceptions.
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        return fail("parse error at byte " + std::to_string(e.byte) + ": " + e.what());
    } catch (const std::exception& e) {
        return fail(std::string("parse error: ") + e.what());
    }
    if (!root.is_object()) return fail("the root must be an object");
    // Owns the maps as they are built, so a failure on a later map frees the earlier ones too.
    auto asset = std::make_unique<InputActionAsset>();
    std::string reason;
    if (!Str(root, "name", asset->name_, "asset", reason)) return fail(reason);
    auto maps = root.find("maps");
    if (maps == root.end() || !maps->is_array()) return fail("\"maps\" must be an array");
    // Optional, and only its type is tested; unlike those of "maps", its entries are not read.
    auto schemes = root.find("controlSchemes");
    if (schemes != root.end() && !schemes->is_array()) return fail("\"controlSchemes\" must be an array");
    for (size_t i = 0; i < maps->size(); ++i)
        if (!BuildMap((*maps)[i], i, asset->maps_, reason)) return fail(reason);
    return asset;
}

std::unique_ptr<InputActionAsset> InputActionAsset::LoadFromFile(const std::string& path, std::string* error) {
    // Binary mode keeps the bytes as they are on disk, so the offset in a parse error fits the
    // file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::string message = path + ": cannot be read";
        Log::Error(message);
        if (error) *error = message;
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // An empty file yields empty text, which the parser then rejects. The temporary string
    // outlives the call that views it.
    return LoadFromString(ss.str(), path, error);
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name) const {
    for (auto& m : maps_)
        if (m->name() == name) return m.get();
    Log::Error("InputActionAsset \"" + name_ + "\": no action map \"" + std::string(name) + "\"");
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view name) const {
    // Splits at the first slash: "Player/Move" looks for "Move" in "Player", and "A/B/C" for "B/C"
    // in "A". The lookups called here log their own misses.
    auto slash = name.find('/');
    if (slash != std::string_view::npos) {
        InputActionMap* map = FindActionMap(name.substr(0, slash));
        return map ? map->FindAction(name.substr(slash + 1)) : nullptr;
    }
    // Compares names directly, as InputActionMap::FindAction would log an error for a map without
    // the name. If several maps have it, the first in file order wins.
    for (auto& m : maps_)
        for (auto& a : m->actions())
            if (a->name() == name) return a.get();
    Log::Error("InputActionAsset \"" + name_ + "\": no action \"" + std::string(name) + "\"");
    return nullptr;
}

// Actions already enabled are untouched, since InputAction::Enable returns at once for them.
void InputActionAsset::Enable() {
    for (auto& m : maps_) m->Enable();
}

// Actions in progress fire canceled on the way, when maps further on may still be enabled.
void InputActionAsset::Disable() {
    for (auto& m : maps_) m->Disable();
}

std::unique_ptr<InputActionMap> InputActionAsset::TakeFirstMap() {
    if (maps_.empty()) return nullptr;
    auto map = std::move(maps_.front());
    // The emptied slot must go: the loops above dereference the entries without a test, so a null
    // left behind would break them.
    maps_.erase(maps_.begin());
    return map;
}

}  // namespace engine
