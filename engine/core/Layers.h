#pragma once
// Named layers 0..31 and masks of them. Built-in: 0 "Default",
// 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"; games name the rest.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
public:
    static int NameToLayer(std::string_view name);  // -1 when unnamed
    static std::string LayerToName(int layer);
    static void SetLayerName(int layer, std::string name);
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    static constexpr uint32_t kEverything = 0xFFFFFFFFu;
    // Ray casts and sphere checks default to every layer except "Ignore Raycast".
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
};

}  // namespace engine
