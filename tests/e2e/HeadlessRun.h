#pragma once
// A test's own folder under the temporary directory and the headless runner's
// command line on it. The folder is emptied first and removed when the test
// ends well; a failed test leaves it for reading.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

namespace e2e {

class TestFolder {
public:
    // <temp>/<tag>_<pid>
    explicit TestFolder(const std::string& tag)
        : path_(std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestFolder() {
        std::error_code ec;
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(path_, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The files of one headless run: with no name script.jsonl, trace.jsonl,
// dump.json and stderr.txt, else <name>.jsonl, <name>.trace, <name>.json and
// <name>.err; the data folder is `data` of the folder unless given.
struct RunFiles {
    std::filesystem::path script, trace, dump, err, data;

    explicit RunFiles(const std::filesystem::path& dir, const std::string& name = "")
        : script(dir / (name.empty() ? "script.jsonl" : name + ".jsonl")),
          trace(dir / (name.empty() ? "trace.jsonl" : name + ".trace")),
          dump(dir / (name.empty() ? "dump.json" : name + ".json")),
          err(dir / (name.empty() ? "stderr.txt" : name + ".err")),
          data(dir / "data") {}

    // `options` are the runner's own (seconds, seed, platform, snapshots ...);
    // `env` ("NAME=VALUE ...") goes in front of the program.
    std::string Command(const std::string& options, const std::string& env = "") const {
        return (env.empty() ? "" : env + " ") + std::string(RUNNER_BIN) + " --headless " + options + " --script " +
               script.string() + " --trace " + trace.string() + " --dump " + dump.string() + " --data-dir " +
               data.string() + " 2>" + err.string();
    }

    // The dump, discarded when it does not parse.
    nlohmann::ordered_json Dump() const {
        std::ifstream in(dump);
        return nlohmann::ordered_json::parse(in, nullptr, false);
    }
    // What the run wrote to stderr.
    std::string Log() const {
        std::ifstream in(err);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

}  // namespace e2e
