#pragma once
// Global shader values, kept per World (RenderSystem::globals()). The track's
// bend reads two of them every frame. Unset globals read as 0.
#include <string_view>

#include "engine/core/Transform.h"
#include "engine/render/Color.h"

namespace engine {

class Shader {
public:
    static void SetGlobalFloat(std::string_view name, float value);
    static float GetGlobalFloat(std::string_view name);
    static void SetGlobalVector(std::string_view name, const Vec4& value);
    static Vec4 GetGlobalVector(std::string_view name);
    static void SetGlobalColor(std::string_view name, const Color& value);
    static Color GetGlobalColor(std::string_view name);
};

}  // namespace engine
