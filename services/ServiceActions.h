#pragma once
// Timed service actions (--actions FILE): lines `<frame> <action> [args]`, run on the main thread at
// the start of that frame, before its hooks. Blank lines and lines starting with '#' are skipped.
// Service code registers the actions it understands; the script refers to them by name.
#include <functional>
#include <string>
#include <vector>

namespace services {

/// Returns "" or an error line.
using ActionHandler = std::function<std::string(const std::vector<std::string>& args)>;
/// A later registration of the same name replaces the earlier one.
void RegisterAction(std::string name, ActionHandler handler);
/// Names of the registered actions, sorted (for --help and error texts).
std::vector<std::string> ActionNames();

struct TimedAction {
    long long frame = 0;
    std::string name;
    std::vector<std::string> args;
    int line = 0;
};

/// Parses a script; false with "FILE:LINE: reason" in `error` on the first bad line. Action names
/// are checked when they run (services register theirs as they start), not here.
bool LoadActions(const std::string& path, std::vector<TimedAction>& out, std::string& error);
bool ParseActions(const std::string& text, std::vector<TimedAction>& out, std::string& error);

/// Queues a script for the running program; RunDueActions runs its lines frame by frame.
void StartActions(std::vector<TimedAction> actions);
/// Runs every queued action whose frame is at or before `frame` (the frame about to start).
/// A failing or unknown action logs "action <name> at frame N: <error>" and the run goes on.
void RunDueActions(long long frame);
/// Actions run so far with their answers ("" or the error), for the report.
struct ActionResult {
    long long frame;
    std::string name;
    std::string error;
};
const std::vector<ActionResult>& ActionResults();

/// Registers the actions of the engine's own services (app_pause, app_resume); the service
/// modules register theirs when they are set up.
void RegisterBuiltInActions();

}  // namespace services
