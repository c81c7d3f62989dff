// The input-action asset loader on arbitrary text: loaded, or refused as a
// whole with a one-line reason. A loaded map is enabled and disabled, as the
// game does with its player controls.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/input/InputActionAsset.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto asset = engine::InputActionAsset::LoadFromString(text, "fuzz.json", &error);
    if (!asset) {
        fuzz::CheckReason(error);
        return 0;
    }
    for (auto& map : asset->actionMaps()) {
        map->Enable();
        map->Disable();
    }
    return 0;
}
