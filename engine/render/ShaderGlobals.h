#pragma once
// Named values every shader can read (Shader::SetGlobal*). Lookups compare
// names in place, so writing an existing global each frame allocates nothing.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Color.h"

namespace engine {

struct ShaderGlobals {
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, Vec4>> vectors;  // colours are stored as (r, g, b, a)

    template <class T>
    static T* Find(std::vector<std::pair<std::string, T>>& list, std::string_view name) {
        for (auto& [k, v] : list)
            if (k == name) return &v;
        return nullptr;
    }
    template <class T>
    static const T* Find(const std::vector<std::pair<std::string, T>>& list, std::string_view name) {
        for (auto& [k, v] : list)
            if (k == name) return &v;
        return nullptr;
    }
};

}  // namespace engine
