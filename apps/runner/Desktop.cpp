#include "apps/runner/Desktop.h"

#include <cstdio>

#include "apps/runner/HeadlessRunner.h"

namespace runner {

int RunWithoutWindow(const RunnerOptions& options) {
    std::fprintf(stderr, "runner: desktop window not available in this build; running headless (Ctrl-C to stop)\n");
    RunnerOptions o = options;
    o.realTime = true;
    HeadlessRunner::Result r = HeadlessRunner(o).Run();
    if (r.exitCode != 0 && !r.error.empty()) std::fprintf(stderr, "runner: %s\n", r.error.c_str());
    return r.exitCode;
}

// The window is not built yet: run without one.
int RunDesktop(const RunnerOptions& options) { return RunWithoutWindow(options); }

}  // namespace runner
