// Drives the built runner executable as CI and tools do.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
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

// Starts the runner executable as a child process and judges it from outside, by its exit code,
// its stderr and the JSON files it writes. Start spawns the child, Wait reaps it and collects
// stderr, and Run chains the two; the stop-signal test calls the halves itself so that it can act
// while the child runs. The files of a test live in a fresh folder, made before the test and
// removed after it. Each start truncates the one stderr file of that folder, so a run has to be
// collected before the next one starts.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// What Wait learned of one finished run. exitCode keeps -1 when no process was started, a value
// that no real exit status (0 to 255) can equal.
struct RunOutput {
    int exitCode = -1;
    std::string err;
};

// A file that cannot be opened reads as an empty string, with no error here; parsing that as JSON
// then throws and fails the test.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The trailing newlines go first, or the search from the end would find the final one and return
// nothing: "a\nb\n" gives "b". Tests use it to match the closing reason whatever was logged before
// it.
std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    auto nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

// An array nested `depth` levels deep.
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

class RunnerE2E : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "runner-e2e-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so it needs a mutable buffer, and
        // dir_ can be set only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw, so a failed cleanup does not fail the
        // test.
        fs::remove_all(dir_, ec);
    }

    fs::path Write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before a child can be started to read it.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // Starts the runner with `env` ("NAME=VALUE", "NAME" to drop one) over
    // this process's environment; stderr goes to a file of the test folder.
    pid_t Start(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
        // By convention argv[0] is the program itself; the flags follow it.
        args.insert(args.begin(), RUNNER_BIN);
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must not be changed or resized from
        // here until the spawn has returned.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) vars.emplace_back(*e);
        for (const std::string& change : env) {
            // Without a "=" find gives npos and the whole entry is the name: "TMPDIR=/x" and
            // "TMPDIR" both name TMPDIR, but only the first is added again below.
            const std::string name = change.substr(0, change.find('='));
            // Old entries are removed first, since a name listed twice leaves it open which value
            // the child sees. The "=" in the comparison keeps longer names with the same
            // beginning.
            std::erase_if(vars, [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
            if (change.find('=') != std::string::npos) vars.push_back(change);
        }
        // Collected only once vars has its final content: a push_back may move the strings and
        // leave earlier pointers dangling.
        std::vector<char*> envp;
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // O_TRUNC drops the output of the previous run, so the text read later belongs to this run
        // alone.
        posix_spawn_file_actions_addopen(&actions, 2, ErrPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        // posix_spawn returns the error number itself, 0 for success, and does not search PATH.
        int rc = posix_spawn(&pid, RUNNER_BIN, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            // An ASSERT macro returns void and cannot be used in a function with a result; the -1
            // tells Wait that there is nothing to wait for.
            ADD_FAILURE() << "cannot start " << RUNNER_BIN;
            return -1;
        }
        return pid;
    }
    // Blocks until the child has ended, without a time limit. stderr is read only after that, when
    // it is complete.
    RunOutput Wait(pid_t pid) {
        RunOutput out;
        // waitpid(-1) would wait for any child of this process, so a failed start has to stop
        // here.
        if (pid <= 0) return out;
        int status = 0;
        waitpid(pid, &status, 0);
        // A death by signal is mapped as shells do it: SIGTERM, 15, gives 143 and SIGSEGV, 11,
        // gives 139, apart from the codes 0 to 3 that the tests expect.
        out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        out.err = ReadAll(ErrPath());
        return out;
    }
    RunOutput Run(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
        return Wait(Start(std::move(args), env));
    }
    std::string ErrPath() const { return (dir_ / "stderr.txt").string(); }

    // Parses one JSON value per line. A line that was cut short makes the parser throw, so reading
    // a trace also proves that each of its records is whole.
    std::vector<Json> ReadLines(const fs::path& p) {
        std::vector<Json> out;
        std::istringstream in(ReadAll(p));
        std::string line;
        while (std::getline(in, line)) out.push_back(Json::parse(line));
        return out;
    }

    fs::path dir_;
};

// One second in steps of 0.01 s makes 100 frames, and a snapshot every 0.25 s makes four, at 0.25,
// 0.5, 0.75 and 1.0 s, with none at time 0.
TEST_F(RunnerE2E, HeadlessRunWritesTraceSnapshotsAndDump) {
    fs::path trace = dir_ / "trace.jsonl";
    fs::path dump = dir_ / "dump.json";
    RunOutput r = Run({"--headless", "--seconds", "1", "--dt", "0.01", "--seed", "7", "--trace", trace.string(),
                       "--snapshot-every", "0.25", "--dump", dump.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::vector<Json> records = ReadLines(trace);
    ASSERT_FALSE(records.empty());
    int snapshots = 0;
    // Starts below 0 so that a first record at frame 0 passes.
    long long lastFrame = -1;
    for (const Json& rec : records) {
        ASSERT_TRUE(rec.contains("t") && rec["t"].is_number()) << rec.dump();
        ASSERT_TRUE(rec.contains("frame") && rec["frame"].is_number_integer()) << rec.dump();
        ASSERT_TRUE(rec.contains("kind") && rec["kind"].is_string()) << rec.dump();
        // Equal frames are fine, as several records may belong to one frame; only a step back is
        // wrong.
        EXPECT_GE(rec["frame"].get<long long>(), lastFrame) << "frames go back at " << rec.dump();
        lastFrame = rec["frame"].get<long long>();
        if (rec["kind"] == "snapshot") {
            ++snapshots;
            // The counter was raised just before, so the third snapshot is expected at 0.25 * 3 =
            // 0.75 s. The tolerance is there because 0.01 has no exact binary form.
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

// Each case must be refused with status 2 and a single line that starts with "runner: " and holds
// the case's fragment.
TEST_F(RunnerE2E, BadFlagsExitTwoWithOneLine) {
    const std::string script = Write("script.jsonl", "{\"t\": 0, \"state\": \"Playing\"}\n").string();
    // Kept to show at the end that no refused run wrote over the script.
    const std::string scriptText = ReadAll(script);
    // A second name for the same file: comparing the paths as text would not notice that they
    // meet.
    fs::create_symlink(script, dir_ / "link.jsonl");
    const std::string link = (dir_ / "link.jsonl").string();
    const std::string out = (dir_ / "out.json").string();
    struct Case {
        std::vector<std::string> args;
        std::string fragment;  // of the reason
    };
    // The numbers sit at or past a limit: 18446744073709551616 is 2^64, one more than 64 bits
    // hold, and 1e8 s in steps of 0.01 s are 1e10 frames, ten times the limit.
    const Case cases[] = {
        {{"--headless", "--bogus"}, "bogus"},
        {{"--headless", "--dt", "0"}, "--dt"},
        {{"--headless", "--seconds", "abc"}, "--seconds"},
        {{"--headless", "--seconds", "-1"}, "--seconds must be a positive number"},
        {{"--headless", "--platform", "console"}, "--platform"},
        {{"--headless", "--script", (dir_ / "missing.jsonl").string()}, "cannot read script"},
        // A folder read as an empty script would run without its actions.
        {{"--headless", "--script", dir_.string()}, "is a folder"},
        // Outputs that would overwrite the script, also through a link, or each other.
        {{"--headless", "--script", script, "--trace", script}, "--trace " + script + " is the script file"},
        {{"--headless", "--script", script, "--trace", link}, "is the script file"},
        {{"--headless", "--script", link, "--dump", script}, "--dump " + script + " is the script file"},
        {{"--headless", "--trace", out, "--dump", out}, "--trace and --dump name the same file"},
        // Seeds that would wrap to another seed.
        {{"--headless", "--seed", "-1"}, "--seed must be a whole number"},
        {{"--headless", "--seed", "18446744073709551616"}, "--seed must be a whole number"},
        {{"--headless", "--seed", "1.5"}, "--seed must be a whole number"},
        {{"--headless", "--bot", "x"}, "--bot must be a whole number"},
        {{"--headless", "--bot", "2", "--script", script}, "--bot and --script cannot both drive a run"},
        // A snapshot loop that never ends, a frame count past the limit with the default run time.
        {{"--headless", "--snapshot-every", "1e-17"}, "--snapshot-every must be at least one frame"},
        {{"--headless", "--dt", "1e-300"}, "more than 1e9 frames"},
        {{"--headless", "--seconds", "1e8", "--dt", "0.01"}, "more than 1e9 frames"},
    };
    for (const Case& c : cases) {
        RunOutput r = Run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.back();
        // rfind with position 0 looks only at the start of the text, so this means "starts with".
        EXPECT_EQ(r.err.rfind("runner: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
        // Exactly one newline: the reason is a finished line and nothing else was logged beside
        // it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(ReadAll(script), scriptText);
    // --trace and --dump both named this file, and the refusal came before either created it.
    EXPECT_FALSE(fs::exists(out));
    // The largest seed is a seed.
    EXPECT_EQ(Run({"--headless", "--seconds", "0.05", "--seed", "18446744073709551615"}).exitCode, 0);
}

// The two folders fail in different ways, one is missing and one is a plain file. The status is 1,
// not the 2 of a bad flag, as the command line itself is fine.
TEST_F(RunnerE2E, UnusableTemporaryFolderIsAReasonNotAnAbort) {
    Write("plain-file", "x");
    const std::string tmpdirs[] = {(dir_ / "missing").string(), (dir_ / "plain-file").string()};
    for (const std::string& tmpdir : tmpdirs) {
        RunOutput r = Run({"--headless", "--seconds", "0.05"}, {"TMPDIR=" + tmpdir});
        EXPECT_EQ(r.exitCode, 1) << tmpdir;
        EXPECT_EQ(r.err.rfind("runner: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("TMPDIR"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // --data-dir needs no temporary folder.
    RunOutput r = Run({"--headless", "--seconds", "0.05", "--data-dir", (dir_ / "data").string()},
                      {"TMPDIR=" + tmpdirs[0]});
    // The same missing TMPDIR as in the first case, so only --data-dir makes the difference.
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(RunnerE2E, StopSignalEndsARunTakingASnapshotEveryFrame) {
    const fs::path trace = dir_ / "trace.jsonl";
    // Started without waiting, since the signal has to reach a live process. 100000 s in steps of
    // 0.01 s are 10000000 frames, far more than the run gets to do.
    pid_t pid = Start({"--headless", "--seconds", "100000", "--dt", "0.01", "--snapshot-every", "0.01", "--trace",
                       trace.string()});
    // Must stop the test on a failed start: kill with pid -1 would signal every process this user
    // may signal.
    ASSERT_GT(pid, 0);
    // Wait for the run to be under way: its first block of records is written.
    for (int i = 0; i < 600 && (!fs::exists(trace) || fs::file_size(trace) == 0); ++i) ::usleep(50 * 1000);
    // The polling gives up after 600 rounds of 50 ms, about 30 s; this tells a trace that came
    // from a wait that ran out.
    ASSERT_TRUE(fs::exists(trace) && fs::file_size(trace) > 0);
    ::kill(pid, SIGTERM);
    RunOutput r = Wait(pid);
    // 0 means that the runner caught the signal and ended by itself; the signal's default action
    // would show as 143.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<Json> records = ReadLines(trace);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back()["kind"], "end");
    EXPECT_LT(records.back()["frame"].get<long long>(), 10000000) << "stopped long before its time";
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
        // Nesting that would overflow the stack when the line is copied, traced and dumped.
        {"{\"t\": 0, \"invoke\": \"A.B\", \"args\": " + Nested(200000) + "}\n",
         "line 1: nested deeper than 64 levels"},
        {"\n{\"t\": 0, \"type\": {\"path\": \"P\", \"text\": " + Nested(200000) + "}}\n",
         "line 2: nested deeper than 64 levels"},
        {"{\"t\": 0, \"axis\": {\"control\": \"<Gamepad>/leftStick\", \"value\": " + Nested(200000) + "}}\n",
         "line 1: nested deeper than 64 levels"},
        // Numbers beyond a double, or beyond what an axis holds.
        {"{\"t\": 1e400, \"state\": \"Playing\"}\n", "line 1: a number beyond the range of a double"},
        {"{\"t\": 0, \"invoke\": \"A.B\", \"args\": [-1e400]}\n", "line 1: a number beyond the range of a double"},
        {"{\"t\": 0, \"axis\": {\"control\": \"<Gamepad>/leftStick\", \"value\": [1e300, 0]}}\n",
         "line 1: \"axis\" value must be [x, y] (two finite numbers)"},
    };
    for (const Case& c : cases) {
        fs::path script = Write("bad.jsonl", c.script);
        fs::path trace = dir_ / "bad-trace.jsonl";
        // The cases share one trace path, so a file left by an earlier case must not look like a
        // run of this one.
        fs::remove(trace);
        RunOutput r = Run({"--headless", "--seconds", "1", "--script", script.string(), "--trace", trace.string()});
        EXPECT_EQ(r.exitCode, 2) << c.script;
        EXPECT_NE(r.err.find("runner: script " + script.string() + " " + c.fragment), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(trace)) << "the run started despite a bad script: " << c.script;
    }
}

// A well-formed script with an operation nobody knows: that shows only when the action is due, so
// the run starts and ends with 3 instead of 2.
TEST_F(RunnerE2E, FailingActionExitsThreeNamingTheLineAtItsTime) {
    fs::path script = Write("unknown.jsonl", "\n{\"t\": 0.5, \"invoke\": \"Nobody.DoesThis\", \"args\": [1]}\n");
    fs::path trace = dir_ / "trace.jsonl";
    fs::path dump = dir_ / "dump.json";
    RunOutput r = Run({"--headless", "--seconds", "2", "--dt", "0.01", "--script", script.string(), "--trace",
                       trace.string(), "--dump", dump.string()});
    ASSERT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(LastLine(r.err), "runner: script line 2: unknown operation Nobody.DoesThis");

    std::vector<Json> records = ReadLines(trace);
    // Has to stop the test when it fails, as the index size() - 2 below would wrap with fewer
    // records.
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.back()["kind"], "end");
    EXPECT_EQ(records.back()["exit"], 3);
    // Applied before the first frame that starts at or past 0.5 s (frame 51), not earlier.
    const Json& applied = records[records.size() - 2];
    EXPECT_EQ(applied["kind"], "script");
    EXPECT_EQ(applied["line"], 2);
    EXPECT_EQ(applied["frame"], 50);
    // The dump is written for a failed run too, and shows the frame at which it stopped.
    EXPECT_EQ(Json::parse(ReadAll(dump))["frame"], 50);
}

// Signing up answers some frames after the click: the wait holds the lines
// after it until the menu's Play button can be clicked, and "Runner.End" ends
// the run there; a wait for an element that never comes ends the run at its
// limit, naming what it waited for.
TEST_F(RunnerE2E, WaitHoldsTheLinesAfterItUntilItsElementCanBeClicked) {
    fs::path script = Write("wait.jsonl",
        R"({"t": 0.1, "click": "Canvas/LanguageRoot/EnglishButton"})" "\n"
        R"({"t": 0.2, "click": "Canvas/LanguageRoot/CloseButton"})" "\n"
        R"({"t": 0.3, "click": "Canvas/LoginPanel/RegisterButton"})" "\n"
        R"({"t": 0.4, "type": {"path": "Canvas/RegisterPanel/EmailInput", "text": "wait@runner.local"}})" "\n"
        R"({"t": 0.4, "type": {"path": "Canvas/RegisterPanel/PasswordInput", "text": "pass-wait"}})" "\n"
        R"({"t": 0.5, "click": "Canvas/RegisterPanel/RegisterButton"})" "\n"
        R"({"t": 0.5, "wait": {"path": "Canvas/MainMenu/Content/PlayButton", "seconds": 20}})" "\n"
        R"({"t": 0.5, "invoke": "Runner.End"})" "\n");
    fs::path trace = dir_ / "trace.jsonl";
    RunOutput r = Run({"--headless", "--seconds", "30", "--dt", "0.01", "--data-dir", (dir_ / "data").string(),
                       "--script", script.string(), "--trace", trace.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    long long waitFrame = -1, endFrame = -1;
    Json end;
    for (const Json& rec : ReadLines(trace)) {
        if (rec["kind"] == "script" && rec["line"] == 7) waitFrame = rec["frame"].get<long long>();
        if (rec["kind"] == "script" && rec["line"] == 8) endFrame = rec["frame"].get<long long>();
        if (rec["kind"] == "end") end = rec;
    }
    // The wait is recorded at the frame where it begins, 0.5 / 0.01 = 50, not where it is
    // fulfilled.
    EXPECT_EQ(waitFrame, 50);
    EXPECT_GT(endFrame, waitFrame) << "the line after the wait ran before the menu came";
    // The limit of 20 s is 2000 frames of 0.01 s, counted from frame 50.
    EXPECT_LT(endFrame, 50 + 2000) << "the wait held to its limit";
    EXPECT_EQ(end["exit"], 0);
    // A script record carries the number of frames done before it; an end called at frame 60 lets
    // one more frame run and leaves 61.
    EXPECT_EQ(end["frames"].get<long long>(), endFrame + 1) << "Runner.End ends the run after its frame";

    fs::path never = Write("never.jsonl", R"({"t": 0.5, "wait": {"path": "Canvas/Nowhere", "seconds": 0.25}})" "\n");
    // Writes to the same trace path, so the records of the first run must have been read before
    // this.
    r = Run({"--headless", "--seconds", "5", "--dt", "0.01", "--script", never.string(), "--trace", trace.string()});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(LastLine(r.err), "runner: script line 1: still waiting after 0.25 s: no UI element at \"Canvas/Nowhere\"");
    EXPECT_EQ(ReadLines(trace).back()["frame"], 75) << "the wait gives up at its limit: 0.5 + 0.25 s";
}

// These scripts parse, so the refusal comes when the operation is called, with status 3. Arguments
// are counted from 0 in the reasons.
TEST_F(RunnerE2E, OperationsRefuseNumbersOutsideTheirKindAndLongInputIsCut) {
    struct Case {
        std::string line;
        std::string reason;  // the whole stderr line
    };
    // The echo keeps 200 characters of the name: the 7 of "Nobody." and 193 x's, then three dots.
    const std::string longName = "Nobody." + std::string(100000, 'x');
    const Case cases[] = {
        // 1e308 does not fit a float: the runner's position would turn NaN.
        {R"({"t": 0, "invoke": "RefHolder.BoostForwardSpeed", "args": [1e308, 1e308]})",
         "runner: script line 1: argument 0 of RefHolder.BoostForwardSpeed must be a finite number"},
        {R"({"t": 0, "invoke": "RefHolder.BoostForwardSpeed", "args": [40, -5]})",
         "runner: script line 1: argument 1 of RefHolder.BoostForwardSpeed must be a number from 0 to 86400"},
        {R"({"t": 0, "invoke": "RefHolder.ActivateWingEffect", "args": [1e9, 15, 10]})",
         "runner: script line 1: argument 0 of RefHolder.ActivateWingEffect must be a number from 0 to 1000"},
        {R"({"t": 0, "invoke": "AudioManager.SetMusicVolume", "args": [2]})",
         "runner: script line 1: argument 0 of AudioManager.SetMusicVolume must be a number from 0 to 1"},
        // The name is echoed cut and escaped.
        {"{\"t\": 0, \"invoke\": \"" + longName + "\"}",
         "runner: script line 1: unknown operation Nobody." + std::string(193, 'x') + "..."},
    };
    for (const Case& c : cases) {
        fs::path script = Write("numbers.jsonl", c.line + "\n");
        fs::path dump = dir_ / "dump.json";
        RunOutput r = Run({"--headless", "--seconds", "1", "--script", script.string(), "--dump", dump.string()});
        EXPECT_EQ(r.exitCode, 3) << c.line.substr(0, 100);
        EXPECT_EQ(LastLine(r.err), c.reason);
        // Nothing of the refused call reached the runner.
        const Json d = Json::parse(ReadAll(dump), nullptr, false);
        // Stops the test if there is no player, because operator[] on a const Json must not be
        // given a missing key.
        ASSERT_TRUE(d.contains("player")) << d.dump().substr(0, 200);
        EXPECT_LT(d["player"]["forwardSpeed"].get<double>(), 100.0) << d["player"].dump();
    }
    // Control characters and invalid UTF-8 in echoed input are escaped.
    struct Echo {
        std::string line;
        std::string fragment;
    };
    // The first line holds JSON escapes, which become a real NUL and newline once parsed; the
    // second holds raw bytes that are not UTF-8.
    const Echo echoes[] = {
        {"{\"t\": 0, \"pr\\u0000ess\\n\": \"x\"}", "unknown action \"pr\\x00ess\\n\""},
        {"{\"t\": 0, \"press\": \"\xff\xfe" + std::string(5000, 'y') + "\"}", "\\xFF"},
    };
    for (const Echo& e : echoes) {
        fs::path script = Write("key.jsonl", e.line + "\n");
        RunOutput r = Run({"--headless", "--seconds", "1", "--script", script.string()});
        // Status 2 here, as these lines already fail while the script is read.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(e.fragment), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\xff'), std::string::npos) << r.err;
        // The 5000 y's cannot have been echoed in full within this length.
        EXPECT_LT(r.err.size(), 600u) << r.err;
        // A newline echoed raw from the key would make this two.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Start sends stdout to /dev/null, so the status and an empty stderr are what is judged.
TEST_F(RunnerE2E, VersionPrintsAndExitsZero) {
    RunOutput r = Run({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

}  // namespace
