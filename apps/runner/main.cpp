/*
 * Parses the command line and hands control to the headless runner or to the windowed path, whose
 * function is picked at compile time by RUNNER_HAS_DESKTOP. When parsing already settles the
 * outcome, nothing is run: its output goes to stdout, its error to stderr, and its exit code is
 * returned.
 */
#include <cstdio>

#include "apps/runner/Desktop.h"
#include "apps/runner/HeadlessRunner.h"
#include "apps/runner/RunnerOptions.h"
#include "engine/core/Format.h"

int main(int argc, char** argv) {
    runner::ParseResult parsed = runner::ParseRunnerOptions(argc, argv);
    if (parsed.action == runner::ParseResult::Action::Exit) {
        if (!parsed.output.empty()) std::fputs(parsed.output.c_str(), stdout);
        if (!parsed.error.empty()) std::fprintf(stderr, "runner: %s\n", engine::Format::OneLine(parsed.error).c_str());
        return parsed.exitCode;
    }
    if (!parsed.options.headless) {
#ifdef RUNNER_HAS_DESKTOP
        return runner::RunDesktop(parsed.options);
#else
        return runner::RunWithoutWindow(parsed.options);
#endif
    }
    runner::HeadlessRunner::Result r = runner::HeadlessRunner(parsed.options).Run();
    if (r.exitCode != 0 && !r.error.empty()) std::fprintf(stderr, "runner: %s\n", engine::Format::OneLine(r.error).c_str());
    return r.exitCode;
}
