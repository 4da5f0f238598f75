#pragma once
// The command line of pomvander. Scripts drive the game through these options: keep them stable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::string scene;                 // empty: the first scene of the build list
    std::optional<double> seconds;     // stop after this much game time
    std::optional<long long> frames;   // stop after this many frames
    uint64_t seed = 0;
    bool seedGiven = false;
    std::string inputScript;
    std::string record;
    std::string report;
    std::string dataDir;
    std::string screenshot;
    std::string log;                   // every log line of the run also goes here
    std::string actions;               // timed service actions
    bool autoplay = false;
    std::string autoplayMode = "Arcade";
    bool fullscreen = false;
    int width = 1280, height = 720;
    double frameRate = 60;             // frames per second of a headless run
};

struct ParseResult {
    enum class Status { Run, Help, Error } status = Status::Run;
    Options options;
    std::string message;  // the help text, or the error
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);

}  // namespace app
