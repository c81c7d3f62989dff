#include "apps/runner/RunnerOptions.h"

#include <cmath>
#include <sstream>

#include <CLI/CLI.hpp>

#include "engine/core/Application.h"

namespace runner {
namespace {

std::string FirstLine(const std::string& text) {
    auto end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

double RunnerOptions::RunSeconds() const {
    if (seconds) return *seconds;
    return headless ? 10.0 : 0.0;
}

ParseResult ParseRunnerOptions(int argc, const char* const* argv) {
    ParseResult result;
    RunnerOptions& o = result.options;
    CLI::App app{"Endless runner: a desktop window, or --headless for scripted runs", "runner"};
    bool version = false;
    double seconds = 0;
    std::string platform = "desktop";

    app.add_flag("--headless", o.headless, "Run without window or sound, at a fixed time step");
    auto* secondsOpt = app.add_option("--seconds", seconds, "Run time in seconds (default 10 headless)");
    app.add_option("--dt", o.dt, "Seconds per frame (default 1/120)");
    app.add_option("--seed", o.seed, "Seed of the random source");
    app.add_option("--platform", platform, "desktop or phone")->check(CLI::IsMember({"desktop", "phone"}));
    app.add_option("--script", o.scriptFile, "JSON Lines script of timed actions");
    app.add_option("--trace", o.traceFile, "Write a JSON Lines trace here");
    app.add_option("--snapshot-every", o.snapshotEvery, "Add a snapshot record to the trace every S seconds");
    app.add_option("--dump", o.dumpFile, "Write the final snapshot here");
    app.add_option("--data-dir", o.dataDir, "Data directory (default headless: a fresh temporary one)");
    app.add_option("--services", o.servicesUrl, "Use the shared services at http://HOST:PORT")
        ->check([](const std::string& url) {
            return url.rfind("http://", 0) == 0 ? std::string() : std::string("--services takes http://HOST:PORT");
        });
    app.add_flag("--real-time", o.realTime, "Headless: pace the frames to the wall clock");
    app.add_option("--screenshot", o.screenshotFile, "Desktop: write the last frame of the run as PNG, then exit");
    app.add_flag("--version", version, "Print the version and exit");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        result.action = ParseResult::Action::Exit;
        result.output = app.help();
        return result;
    } catch (const CLI::CallForAllHelp&) {
        result.action = ParseResult::Action::Exit;
        result.output = app.help("", CLI::AppFormatMode::All);
        return result;
    } catch (const CLI::ParseError& e) {
        result.action = ParseResult::Action::Exit;
        result.exitCode = 2;
        result.error = FirstLine(e.what());
        return result;
    }

    auto fail = [&](std::string text) {
        result.action = ParseResult::Action::Exit;
        result.exitCode = 2;
        result.error = std::move(text);
        return result;
    };
    if (version) {
        result.action = ParseResult::Action::Exit;
        result.output = "runner " + engine::Application::version() + "\n";
        return result;
    }
    if (secondsOpt->count() > 0) {
        if (!std::isfinite(seconds) || seconds <= 0) return fail("--seconds must be a positive number");
        o.seconds = seconds;
    }
    if (!std::isfinite(o.dt) || o.dt <= 0 || o.dt > 1) return fail("--dt must be a number of seconds in (0, 1]");
    if (!std::isfinite(o.snapshotEvery) || o.snapshotEvery < 0)
        return fail("--snapshot-every must be zero or a positive number of seconds");
    if (o.seconds && *o.seconds / o.dt > 1e9) return fail("--seconds / --dt is more than 1e9 frames");
    if (!o.screenshotFile.empty() && o.headless) return fail("--screenshot needs the window (drop --headless)");
    o.platform = platform == "phone" ? RunnerOptions::Platform::Phone : RunnerOptions::Platform::Desktop;
    return result;
}

}  // namespace runner
