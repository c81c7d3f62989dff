// The string-table loader on arbitrary text, and the composite formatting
// the game applies to every text it shows with arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/l10n/StringTable.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::StringTable table("Menu.Labels", "th");
    std::string error;
    if (!table.LoadFromString(text, "Menu.Labels.th.json", &error)) {
        fuzz::CheckReason(error);
        fuzz::Check(table.size() == 0, "a refused table is empty");
        return 0;
    }
    // Format a few of its texts as the labels do: two arguments, one of them Thai.
    size_t formatted = 0;
    for (const char* key : {"Play", "Coins", "Rank", ""}) {
        if (const std::string* t = table.Find(key)) {
            (void)engine::Format::Composite(*t, 12345, "\xE0\xB8\x97");
            ++formatted;
        }
    }
    (void)formatted;
    return 0;
}
