#pragma once
// A data directory whose device has closed the boss and shield tutorials, for
// runs that meet bosses and missiles with nobody to press the buttons.
#include <filesystem>
#include <fstream>

namespace e2e {

inline void WriteSeenTutorials(const std::filesystem::path& dataDir) {
    std::filesystem::create_directories(dataDir);
    std::ofstream(dataDir / "prefs.json") << R"({"isbosstutorial": {"type": "int", "value": 0},)"
                                          << R"( "ismissiletutorial": {"type": "int", "value": 0}})" << "\n";
}

}  // namespace e2e
