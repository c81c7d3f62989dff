#pragma once
// The desktop front end: a window, sound and real input, until the window is
// closed, --seconds has passed or the game quits. Built only with
// RUNNER_HAS_DESKTOP. Returns the process exit code: 0 at the end, the
// game's own code when it quits, 1 when the window, GL 3.3 or the font is
// missing or the scene cannot be built (one line on stderr), 2/3 for a bad
// script file or a failing script action.
//
// With --screenshot FILE the run is stepped at the fixed --dt for --seconds
// (default 1) without waiting for the wall clock, every frame drawn, and the
// last frame written to FILE as PNG; the script, if any, is applied as in a
// headless run.
#include "apps/runner/RunnerOptions.h"

namespace runner {

int RunDesktop(const RunnerOptions& options);

// Without a window: the headless run paced to the wall clock, until SIGINT,
// SIGTERM or --seconds. Prints one line saying so.
int RunWithoutWindow(const RunnerOptions& options);

}  // namespace runner
