// Drives the built runner executable as CI and tools do.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct RunOutput {
    int exitCode = -1;
    std::string err;
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    auto nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

class RunnerE2E : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "runner-e2e-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path Write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    RunOutput Run(std::vector<std::string> args) {
        args.insert(args.begin(), RUNNER_BIN);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string errPath = (dir_ / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        RunOutput out;
        int rc = posix_spawn(&pid, RUNNER_BIN, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << RUNNER_BIN;
            return out;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        out.err = ReadAll(errPath);
        return out;
    }

    std::vector<Json> ReadLines(const fs::path& p) {
        std::vector<Json> out;
        std::istringstream in(ReadAll(p));
        std::string line;
        while (std::getline(in, line)) out.push_back(Json::parse(line));
        return out;
    }

    fs::path dir_;
};

TEST_F(RunnerE2E, HeadlessRunWritesTraceSnapshotsAndDump) {
    fs::path trace = dir_ / "trace.jsonl";
    fs::path dump = dir_ / "dump.json";
    RunOutput r = Run({"--headless", "--seconds", "1", "--dt", "0.01", "--seed", "7", "--trace", trace.string(),
                       "--snapshot-every", "0.25", "--dump", dump.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::vector<Json> records = ReadLines(trace);
    ASSERT_FALSE(records.empty());
    int snapshots = 0;
    long long lastFrame = -1;
    for (const Json& rec : records) {
        ASSERT_TRUE(rec.contains("t") && rec["t"].is_number()) << rec.dump();
        ASSERT_TRUE(rec.contains("frame") && rec["frame"].is_number_integer()) << rec.dump();
        ASSERT_TRUE(rec.contains("kind") && rec["kind"].is_string()) << rec.dump();
        EXPECT_GE(rec["frame"].get<long long>(), lastFrame) << "frames go back at " << rec.dump();
        lastFrame = rec["frame"].get<long long>();
        if (rec["kind"] == "snapshot") {
            ++snapshots;
            EXPECT_NEAR(rec["t"].get<double>(), 0.25 * snapshots, 1e-6);
            EXPECT_TRUE(rec.contains("timeScale"));
        }
    }
    EXPECT_EQ(records.front()["kind"], "run");
    EXPECT_EQ(records.front()["seed"], 7);
    EXPECT_EQ(snapshots, 4);
    EXPECT_EQ(records.back()["kind"], "end");
    EXPECT_EQ(records.back()["frame"], 100);

    Json d = Json::parse(ReadAll(dump));
    EXPECT_EQ(d["frame"], 100);
    EXPECT_NEAR(d["time"].get<double>(), 1.0, 1e-4);
    EXPECT_EQ(d["timeScale"], 1.0);
    EXPECT_TRUE(d.contains("state"));
}

TEST_F(RunnerE2E, BadFlagsExitTwoWithOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--headless", "--bogus"},
        {"--headless", "--dt", "0"},
        {"--headless", "--seconds", "abc"},
        {"--headless", "--platform", "console"},
        {"--headless", "--script", (dir_ / "missing.jsonl").string()},
    };
    for (const auto& args : cases) {
        RunOutput r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_EQ(r.err.rfind("runner: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(RunnerE2E, MalformedScriptLineExitsTwoBeforeTheRun) {
    struct Case {
        std::string script;
        std::string fragment;
    };
    const Case cases[] = {
        {"{\"t\": 0, \"invoke\": \"A.B\"}\n{\"t\": 0.1, \"press\": \n", "line 2: not valid JSON"},
        {"\n{\"press\": \"<Keyboard>/space\"}\n", "line 2: no \"t\""},
        {"{\"t\": 0, \"jump\": true}\n", "line 1: unknown action \"jump\""},
        {"{\"t\": 0.5, \"state\": \"Running\"}\n{\"t\": 0.2, \"state\": \"Paused\"}\n", "line 2: \"t\""},
        {"{\"t\": 0, \"invoke\": \"A.B\", \"args\": 3}\n", "line 1: \"args\" must be an array"},
    };
    for (const Case& c : cases) {
        fs::path script = Write("bad.jsonl", c.script);
        fs::path trace = dir_ / "bad-trace.jsonl";
        fs::remove(trace);
        RunOutput r = Run({"--headless", "--seconds", "1", "--script", script.string(), "--trace", trace.string()});
        EXPECT_EQ(r.exitCode, 2) << c.script;
        EXPECT_NE(r.err.find("runner: script " + script.string() + " " + c.fragment), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(trace)) << "the run started despite a bad script: " << c.script;
    }
}

TEST_F(RunnerE2E, FailingActionExitsThreeNamingTheLineAtItsTime) {
    fs::path script = Write("unknown.jsonl", "\n{\"t\": 0.5, \"invoke\": \"Nobody.DoesThis\", \"args\": [1]}\n");
    fs::path trace = dir_ / "trace.jsonl";
    fs::path dump = dir_ / "dump.json";
    RunOutput r = Run({"--headless", "--seconds", "2", "--dt", "0.01", "--script", script.string(), "--trace",
                       trace.string(), "--dump", dump.string()});
    ASSERT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(LastLine(r.err), "runner: script line 2: unknown operation Nobody.DoesThis");

    std::vector<Json> records = ReadLines(trace);
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.back()["kind"], "end");
    EXPECT_EQ(records.back()["exit"], 3);
    // Applied before the first frame that starts at or past 0.5 s (frame 51), not earlier.
    const Json& applied = records[records.size() - 2];
    EXPECT_EQ(applied["kind"], "script");
    EXPECT_EQ(applied["line"], 2);
    EXPECT_EQ(applied["frame"], 50);
    EXPECT_EQ(Json::parse(ReadAll(dump))["frame"], 50);
}

TEST_F(RunnerE2E, VersionPrintsAndExitsZero) {
    RunOutput r = Run({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

}  // namespace
