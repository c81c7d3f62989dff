#pragma once
// Reads a runner's trace: one JSON record a line; a line that does not parse
// (a run cut short mid-write) is skipped.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace e2e {

inline std::vector<nlohmann::ordered_json> ReadJsonLines(const std::filesystem::path& file) {
    std::vector<nlohmann::ordered_json> records;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        nlohmann::ordered_json r = nlohmann::ordered_json::parse(line, nullptr, false);
        if (!r.is_discarded()) records.push_back(std::move(r));
    }
    return records;
}

}  // namespace e2e
