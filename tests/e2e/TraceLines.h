#pragma once
// The records of a runner trace (JSON Lines); lines that do not parse are skipped.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace e2e {

inline std::vector<nlohmann::ordered_json> ReadTraceLines(const std::filesystem::path& file) {
    std::vector<nlohmann::ordered_json> records;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto r = nlohmann::ordered_json::parse(line, nullptr, false);
        if (!r.is_discarded()) records.push_back(std::move(r));
    }
    return records;
}

}  // namespace e2e
