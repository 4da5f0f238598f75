/*
 * Builds a JSON report from engine time, the active scene and named sections, and writes it to a
 * file. The callbacks stored by SetSection run anew on each Build, in name order, so what they
 * capture must live until RemoveSection. Build reads the current engine, so one must exist.
 */
#include "engine/Report.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "engine/Engine.h"
#include "engine/Time.h"

namespace engine::Report {
namespace {
std::map<std::string, std::function<nlohmann::json()>>& Sections() {
    static std::map<std::string, std::function<nlohmann::json()>> sections;
    return sections;
}
}  // namespace

// A name already in use gets the new callback in place of the old one.
void SetSection(std::string name, std::function<nlohmann::json()> fill) { Sections()[std::move(name)] = std::move(fill); }
void RemoveSection(const std::string& name) { Sections().erase(name); }

nlohmann::json Build() {
    nlohmann::json report;
    report["frames"] = Time::FrameNumber();
    report["game_time"] = Time::GameSecondsExact();
    report["real_time"] = Time::RealSeconds();
    report["active_scene"] = Scenes::Active().name();
    // A dotted name nests: "services.share" fills report.services.share beside what "services" wrote
    // (the map's order puts a section before those nested in it).
    for (const auto& [name, fill] : Sections()) {
        std::string pointer = "/" + name;
        std::replace(pointer.begin(), pointer.end(), '.', '/');
        const nlohmann::json::json_pointer at(pointer);
        // A section that throws is replaced by its error text, so the others still reach the
        // report.
        try {
            report[at] = fill();
        } catch (const std::exception& e) {
            report[at] = {{"error", e.what()}};
        }
    }
    return report;
}

bool Write(const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write report " + path;
        return false;
    }
    out << Build().dump(2) << '\n';
    // Buffered output may fail only when it is flushed, so the stream is tested again after this.
    out.flush();
    if (!out) {
        error = "cannot write report " + path;
        return false;
    }
    return true;
}

}  // namespace engine::Report
