/*
 * Turns a text script into a list of actions ordered by frame and runs each one through the
 * handler registered under its name. ParseActions builds the list, StartActions installs it, and
 * RunDueActions works forward through it as frames come. The handler table and the queue are
 * separate statics, so starting a new script drops the old results but keeps the registrations.
 */
#include "services/ServiceActions.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/AppPause.h"
#include "engine/Log.h"

namespace services {
namespace {

// Built on first use, so a registration made while other statics are being initialized finds a
// ready table.
std::map<std::string, ActionHandler>& Handlers() {
    static std::map<std::string, ActionHandler> handlers;
    return handlers;
}

struct Queue {
    std::vector<TimedAction> actions;  // sorted by frame, stable
    std::size_t next = 0;
    std::vector<ActionResult> results;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

}  // namespace

void RegisterAction(std::string name, ActionHandler handler) { Handlers()[std::move(name)] = std::move(handler); }

std::vector<std::string> ActionNames() {
    std::vector<std::string> names;
    for (const auto& [name, handler] : Handlers()) names.push_back(name);
    return names;
}

bool ParseActions(const std::string& text, std::vector<TimedAction>& out, std::string& error) {
    out.clear();
    std::istringstream in(text);
    std::string line;
    // Skipped lines are counted too, so the number in an error matches the line in the script.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string frameText;
        if (!(words >> frameText) || frameText[0] == '#') continue;
        TimedAction action;
        action.line = number;
        const auto [end, ec] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), action.frame);
        // from_chars stops at the first character it cannot use, so the end check turns down 12x,
        // while -3 parses and fails the sign check. A number too large for long long is reported
        // in ec.
        if (ec != std::errc() || end != frameText.data() + frameText.size() || action.frame < 0) {
            error = std::to_string(number) + ": the frame must be a whole number >= 0, not '" + frameText + "'";
            return false;
        }
        if (!(words >> action.name)) {
            error = std::to_string(number) + ": an action name must follow the frame";
            return false;
        }
        for (std::string arg; words >> arg;) action.args.push_back(arg);
        out.push_back(std::move(action));
    }
    // Stable, so actions of the same frame run in script order.
    std::stable_sort(out.begin(), out.end(), [](const TimedAction& a, const TimedAction& b) { return a.frame < b.frame; });
    return true;
}

bool LoadActions(const std::string& path, std::vector<TimedAction>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!ParseActions(text.str(), out, error)) {
        error = path + ":" + error;
        return false;
    }
    return true;
}

// The list must already be sorted by frame, as ParseActions leaves it: given frames 50 then 10,
// the second would wait behind the first until frame 50.
void StartActions(std::vector<TimedAction> actions) {
    Queue& q = TheQueue();
    q.actions = std::move(actions);
    q.next = 0;
    q.results.clear();
}

void RunDueActions(long long frame) {
    Queue& q = TheQueue();
    while (q.next < q.actions.size() && q.actions[q.next].frame <= frame) {
        // Copied, and next moved on, before the handler runs: a handler that calls StartActions
        // replaces the list, and the name and arguments must outlive that.
        const TimedAction action = q.actions[q.next++];
        std::string error;
        const auto found = Handlers().find(action.name);
        if (found == Handlers().end()) {
            error = "unknown action";
        } else {
            // A handler may return its error or throw a std::exception; both end up in the log and
            // the results alike.
            try {
                error = found->second(action.args);
            } catch (const std::exception& e) {
                error = e.what();
            }
        }
        if (!error.empty())
            engine::Log::Error("action " + action.name + " at frame " + std::to_string(action.frame) + ": " + error);
        q.results.push_back({frame, action.name, error});
    }
}

const std::vector<ActionResult>& ActionResults() { return TheQueue().results; }

void RegisterBuiltInActions() {
    RegisterAction("app_pause", [](const std::vector<std::string>&) {
        engine::App::NotifyPause(true);
        return std::string();
    });
    RegisterAction("app_resume", [](const std::vector<std::string>&) {
        engine::App::NotifyPause(false);
        return std::string();
    });
}

}  // namespace services
