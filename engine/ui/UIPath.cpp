/*
 * Turns slash-separated paths into objects and back, and drives the elements found as a user
 * would. Click, Ready and Type all start with Reach, which demands an active object, and then put
 * any selectable component through CheckSelectable before acting. Failures travel back through
 * Fail as false plus a message; on success *error is left as it was.
 */
#include "engine/ui/UIPath.h"

#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

// Returns false every time so callers can return its result directly; a null error just drops the
// message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// Finds the element and checks it is active; sets *error otherwise.
GameObject* Reach(const std::string& path, std::string* error) {
    GameObject* go = UIPath::Find(path);
    if (!go) {
        Fail(error, "no UI element at \"" + path + "\"");
        return nullptr;
    }
    if (!go->activeInHierarchy()) {
        Fail(error, "UI element \"" + path + "\" is inactive");
        return nullptr;
    }
    return go;
}

bool CheckSelectable(const Selectable& s, const std::string& path, std::string* error) {
    if (!s.IsInteractable()) return Fail(error, "UI element \"" + path + "\" is not interactable");
    if (!s.IsReachable()) return Fail(error, "UI element \"" + path + "\" does not take pointer hits");
    return true;
}

}  // namespace

GameObject* UIPath::Find(const std::string& path) {
    World* w = World::currentOrNull();
    if (!w || path.empty()) return nullptr;
    std::string_view p(path);
    size_t slash = p.find('/');
    std::string_view rootName = p.substr(0, slash);
    // "Canvas/Menu/Play" gives the root "Canvas" and the rest "Menu/Play". Without a slash, substr
    // up to npos takes the whole path as the root name.
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
    GameObject* found = nullptr;
    w->ForEachObject([&](GameObject& o) {
        if (o.transform().parent() || o.destroyPending() || o.name() != rootName) return;
        // An active match is final, while an inactive one stays only as a fallback that a later
        // active match may replace.
        if (found && found->activeInHierarchy()) return;
        GameObject* candidate = &o;
        if (!rest.empty()) {
            Transform* t = o.transform().Find(rest);
            candidate = t ? &t->gameObject() : nullptr;
        }
        if (candidate && (!found || candidate->activeInHierarchy())) found = candidate;
    });
    return found;
}

std::string UIPath::Of(const GameObject& go) {
    size_t length = 0;
    for (const Transform* t = &go.transform(); t; t = t->parent()) length += t->gameObject().name().size() + 1;
    // The buffer starts as all slashes and names are written in from the right. For "A/B", length
    // is 4 and the buffer 3: B goes to index 2, end becomes 1, and A goes to index 0.
    std::string out(length > 0 ? length - 1 : 0, '/');
    size_t end = out.size();
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
        const std::string& n = t->gameObject().name();
        out.replace(end - n.size(), n.size(), n);
        // At the root, end equals the name's size, so subtracting one more would wrap the unsigned
        // value.
        if (end < n.size() + 1) break;
        end -= n.size() + 1;
    }
    return out;
}

bool UIPath::Click(const std::string& path, std::string* error) {
    GameObject* go = Reach(path, error);
    if (!go) return false;
    // The first component found decides the outcome: if its check fails, the click fails without
    // trying the others.
    if (auto* b = go->GetComponent<Button>()) {
        if (!CheckSelectable(*b, path, error)) return false;
        b->Press();
        return true;
    }
    if (auto* t = go->GetComponent<Toggle>()) {
        if (!CheckSelectable(*t, path, error)) return false;
        // The result can be ignored because interactability was just checked. A grouped toggle
        // that must stay on still counts as clicked.
        t->Press();
        return true;
    }
    if (auto* f = go->GetComponent<InputField>()) {
        if (!CheckSelectable(*f, path, error)) return false;
        f->ActivateInputField();
        return true;
    }
    if (!World::current().GetSystem<UISystem>().SimulateClick(*go))
        return Fail(error, "UI element \"" + path + "\" has nothing to click");
    return true;
}

bool UIPath::Ready(const std::string& path, std::string* error) {
    GameObject* go = Reach(path, error);
    if (!go) return false;
    if (auto* s = go->GetComponent<Selectable>()) return CheckSelectable(*s, path, error);
    return true;
}

bool UIPath::Type(const std::string& path, const std::string& text, std::string* error) {
    GameObject* go = Reach(path, error);
    if (!go) return false;
    auto* f = go->GetComponent<InputField>();
    if (!f) return Fail(error, "UI element \"" + path + "\" is not an input field");
    if (!CheckSelectable(*f, path, error)) return false;
    f->ActivateInputField();
    f->SetText(text);
    f->DeactivateInputField();
    return true;
}

}  // namespace engine
