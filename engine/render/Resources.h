#pragma once
// Packaged assets by path ("ItemUIPrefab/601", "Textures/Tovik/210"). The
// path is only a key of this registry: nothing is ever read from the file
// system through it. Paths are relative, '/'-separated, without ".." or "."
// segments or backslashes; anything else is refused with a warning.
//
// Assets are registered at start-up (scene data, asset tables); Load returns
// null for a path that is missing or registered with another type.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class Resources {
public:
    template <class T>
    using Factory = std::function<std::shared_ptr<T>()>;

    template <class T>
    static bool Register(std::string_view path, std::shared_ptr<T> asset) {
        return RegisterErased(path, std::type_index(typeid(T)), [asset] { return std::shared_ptr<const void>(asset); });
    }
    // The factory runs on every Load.
    template <class T>
    static bool RegisterFactory(std::string_view path, Factory<T> factory) {
        if (!factory) return false;
        return RegisterErased(path, std::type_index(typeid(T)),
                              [f = std::move(factory)] { return std::shared_ptr<const void>(f()); });
    }

    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        auto p = LoadErased(path, std::type_index(typeid(T)));
        return std::const_pointer_cast<T>(std::static_pointer_cast<const T>(p));
    }

    static bool Contains(std::string_view path);
    static void Unregister(std::string_view path);
    static void Clear();
    // Relative registry key check, without logging.
    static bool IsValidPath(std::string_view path);

private:
    using ErasedFactory = std::function<std::shared_ptr<const void>()>;
    static bool RegisterErased(std::string_view path, std::type_index type, ErasedFactory factory);
    static std::shared_ptr<const void> LoadErased(std::string_view path, std::type_index type);
};

}  // namespace engine
