// The preference file on arbitrary bytes: loading never changes the file,
// and whatever was loaded saves and loads back the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const fs::path& Dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("fuzz_prefs_" + std::to_string(::getpid()));
        fs::create_directories(d);  // removed with TMPDIR by scripts/fuzz
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const fs::path file = Dir() / "prefs.json";
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << input; }

    engine::Prefs::Load(file);
    fuzz::Check(ReadAll(file) == input, "loading leaves the file as it was");
    fuzz::Check(!engine::Prefs::dirty(), "a load has nothing to save");

    // What was kept survives a save and a load unchanged (the file is rewritten
    // only when something changed: mark it so).
    engine::Prefs::SetString("\x01fuzz-marker", "x");
    const fs::path copy = Dir() / "copy.json";
    engine::Prefs::SetFile(copy);
    fuzz::Check(engine::Prefs::Save(), "a store saves");
    const std::string saved = ReadAll(copy);
    engine::Prefs::Load(copy);
    fuzz::Check(engine::Prefs::GetString("\x01fuzz-marker") == "x", "the marker reads back");
    engine::Prefs::SetString("\x01fuzz-marker", "y");
    engine::Prefs::SetString("\x01fuzz-marker", "x");
    fuzz::Check(engine::Prefs::Save(), "a store saves again");
    fuzz::Check(ReadAll(copy) == saved, "a saved store loads and saves back byte for byte");
    return 0;
}
