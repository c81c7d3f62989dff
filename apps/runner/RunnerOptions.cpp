/*
 * Turns the command line into a RunnerOptions, or into the text and exit code to leave with. CLI11
 * fills most fields directly; seconds, seeds and platform go through locals because they need a
 * test of whether they were given, or a stricter conversion. CheckRunnerOptions then judges the
 * finished set, numbers first and files last. It changes nothing, so options built by other means
 * can be checked the same way.
 */
#include "apps/runner/RunnerOptions.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <system_error>

#include <CLI/CLI.hpp>

#include "engine/core/Application.h"
#include "engine/core/Format.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

// Parser messages may span several lines, while the error field promises one; the text is also
// limited to 400.
std::string FirstLine(const std::string& text) {
    auto end = text.find('\n');
    return engine::Format::OneLine(end == std::string::npos ? text : text.substr(0, end), 400);
}

// A seed is written in decimal digits and fits 64 bits; anything else would
// wrap or be cut silently and run another seed than the one asked for.
bool ParseSeed(const std::string& text, unsigned long long* seed) {
    // The digit test refuses an empty text, signs and blanks, so "-1" cannot wrap to a huge seed.
    // from_chars then reports overflow: 18446744073709551615 passes, one more does not.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *seed);
    return ec == std::errc() && end == text.data() + text.size();
}

// Same file: both exist and are one file (links included), or the paths
// resolve to one place.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Finds links to one file but fails when a path does not exist yet, which is usual for
    // outputs; the comparison below handles those.
    if (fs::equivalent(a, b, ec) && !ec) return true;
    // Resolves the part that exists and tidies the rest, so out/a.json and out/./a.json match
    // before either is written. A path that cannot be resolved counts as different.
    const fs::path ca = fs::weakly_canonical(a, ec);
    if (ec) return false;
    const fs::path cb = fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

// The script must be a file; no output may overwrite the script or another output.
std::string CheckFiles(const RunnerOptions& o) {
    std::error_code ec;
    // Only a folder is refused here. A missing script passes and is left to the script reader.
    if (!o.scriptFile.empty() && fs::is_directory(o.scriptFile, ec))
        return "--script " + o.scriptFile + " is a folder, not a script file";
    struct Named {
        const char* flag;
        const std::string& path;
    };
    const Named outputs[] = {{"--trace", o.traceFile}, {"--dump", o.dumpFile}, {"--screenshot", o.screenshotFile}};
    for (size_t i = 0; i < std::size(outputs); ++i) {
        const Named& out = outputs[i];
        if (out.path.empty()) continue;
        if (!o.scriptFile.empty() && SameFile(out.path, o.scriptFile))
            return std::string(out.flag) + " " + out.path + " is the script file; it would be overwritten";
        // Comparing with earlier outputs only tests each pair once and names the earlier flag
        // first in the message.
        for (size_t j = 0; j < i; ++j)
            if (!outputs[j].path.empty() && SameFile(out.path, outputs[j].path))
                return std::string(outputs[j].flag) + " and " + out.flag + " name the same file " + out.path;
    }
    return "";
}

}  // namespace

double RunnerOptions::RunSeconds() const {
    // A given value wins in both modes. The 0 for a window means no limit and is never divided by.
    if (seconds) return *seconds;
    return headless ? 10.0 : 0.0;
}

double RunnerOptions::SteppedSeconds() const {
    // A screenshot run needs an end, so without --seconds it gets 1 s, which is 120 frames at the
    // default dt.
    if (!seconds && !screenshotFile.empty()) return 1.0;
    return RunSeconds();
}

ParseResult ParseRunnerOptions(int argc, const char* const* argv) {
    ParseResult result;
    RunnerOptions& o = result.options;
    CLI::App app{"Endless runner: a desktop window, or --headless for scripted runs", "runner"};
    bool version = false;
    double seconds = 0;
    // Seeds are read as text so that ParseSeed, not the parser's own number conversion, decides
    // what is valid.
    std::string seed;
    std::string platform = "desktop";
    std::string bot;

    app.add_flag("--headless", o.headless, "Run without window or sound, at a fixed time step");
    auto* secondsOpt = app.add_option("--seconds", seconds, "Run time in seconds (default 10 headless)");
    app.add_option("--dt", o.dt, "Seconds per frame (default 1/120)");
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the random source (0 to 18446744073709551615)");
    app.add_option("--platform", platform, "desktop or phone")->check(CLI::IsMember({"desktop", "phone"}));
    app.add_option("--script", o.scriptFile, "JSON Lines script of timed actions");
    auto* botOpt = app.add_option("--bot", bot, "Drive the run with the seeded soak bot instead of a script");
    app.add_flag("--process-stats", o.processStats, "Snapshots carry the memory in use and its peak");
    app.add_option("--trace", o.traceFile, "Write a JSON Lines trace here");
    app.add_option("--snapshot-every", o.snapshotEvery, "Add a snapshot record to the trace every S seconds");
    app.add_option("--dump", o.dumpFile, "Write the final snapshot here");
    app.add_option("--data-dir", o.dataDir, "Data directory (default headless: a fresh temporary one)");
    // For CLI11 an empty string from a check means the value is valid; any other text becomes the
    // error.
    app.add_option("--services", o.servicesUrl, "Use the shared services at http://HOST:PORT")
        ->check([](const std::string& url) {
            return url.rfind("http://", 0) == 0 ? std::string() : std::string("--services takes http://HOST:PORT");
        });
    app.add_flag("--real-time", o.realTime, "Headless: pace the frames to the wall clock");
    app.add_option("--screenshot", o.screenshotFile, "Desktop: write the last frame of the run as PNG, then exit");
    app.add_flag("--version", version, "Print the version and exit");

    // The help exceptions derive from ParseError, so they must be caught before it; otherwise
    // asking for help would end as an error with code 2.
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
    // Tested before the values are judged, so --version still prints when another option is out of
    // range.
    if (version) {
        result.action = ParseResult::Action::Exit;
        result.output = "runner " + engine::Application::version() + "\n";
        return result;
    }
    // Set only when the flag was given: --seconds 0 then reaches the check and is refused, instead
    // of passing for "no limit".
    if (secondsOpt->count() > 0) o.seconds = seconds;
    // The count is tested, not the text, so an empty --bot value is an error and not silently
    // ignored.
    if (botOpt->count() > 0) {
        unsigned long long botSeed = 0;
        if (!ParseSeed(bot, &botSeed))
            return fail("--bot must be a whole number from 0 to 18446744073709551615, not " +
                        engine::Format::Quoted(bot));
        if (!o.scriptFile.empty()) return fail("--bot and --script cannot both drive a run");
        o.botSeed = botSeed;
    }
    if (seedOpt->count() > 0 && !ParseSeed(seed, &o.seed))
        return fail("--seed must be a whole number from 0 to 18446744073709551615, not " +
                    engine::Format::Quoted(seed));
    // The parser has already limited the text to two names, so whatever is not phone is desktop.
    o.platform = platform == "phone" ? RunnerOptions::Platform::Phone : RunnerOptions::Platform::Desktop;
    if (std::string reason = CheckRunnerOptions(o); !reason.empty()) return fail(reason);
    return result;
}

// Order matters: dt is known to be finite and above zero before anything is divided by it. At the
// default 10 s headless, a dt of 1e-9 would mean 1e10 frames and is refused by the limit below.
std::string CheckRunnerOptions(const RunnerOptions& o) {
    // NaN makes both comparisons false, so without the isfinite test it would pass.
    if (!std::isfinite(o.dt) || o.dt <= 0 || o.dt > 1) return "--dt must be a number of seconds in (0, 1]";
    if (o.seconds && (!std::isfinite(*o.seconds) || *o.seconds <= 0)) return "--seconds must be a positive number";
    if (!std::isfinite(o.snapshotEvery) || o.snapshotEvery < 0)
        return "--snapshot-every must be zero or a positive number of seconds";
    // A run writes at most one snapshot a frame, so at 1/120 an interval of 0.005 s could not be
    // kept.
    if (o.snapshotEvery > 0 && o.snapshotEvery < o.dt)
        return "--snapshot-every must be at least one frame (--dt " + engine::Format::Shortest(o.dt) + " s)";
    if (!o.screenshotFile.empty() && o.headless) return "--screenshot needs the window (drop --headless)";
    // Whatever flags are given: the default run time counts as much as --seconds.
    if (o.SteppedSeconds() / o.dt > kMaxRunFrames) return "the run would be more than 1e9 frames (--seconds / --dt)";
    return CheckFiles(o);
}

}  // namespace runner
