#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

namespace app {

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    CLI::App cli{"Pomvander: slice the fruit, spare the bombs.", "pomvander"};
    cli.add_flag("--headless", o.headless, "Run without a window (fixed 60 Hz frames, no drawing, no sound)");
    cli.add_option("--scene", o.scene, "Start in this scene (default: the logo scene)");
    auto* seconds = cli.add_option("--seconds", o.seconds, "Exit after this many seconds of play (game time; real time while the game is paused)")->check(CLI::NonNegativeNumber);
    auto* frames = cli.add_option("--frames", o.frames, "Exit after this many frames")->check(CLI::NonNegativeNumber);
    seconds->excludes(frames);
    cli.add_option("--seed", o.seed, "Seed of the random source (same seed and input give the same run)");
    cli.add_option("--input-script", o.inputScript, "Replay the input of this timed input script");
    cli.add_option("--record", o.record, "Record all input of the run to this timed input script");
    cli.add_option("--report", o.report, "Write a JSON report of the run to this file at exit");
    cli.add_option("--data-dir", o.dataDir, "Folder for preferences and saves");
    cli.add_option("--screenshot", o.screenshot, "Write the last drawn frame to this PNG file at exit");
    cli.add_flag("--autoplay", o.autoplay, "Let the built-in player play");
    cli.add_option("--autoplay-mode", o.autoplayMode, "Mode the player picks in the main menu")
        ->check(CLI::IsMember({"Classic", "Arcade", "Relax"}));
    cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen");
    cli.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(160, 16384));
    cli.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(120, 16384));

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        cli.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        result.status = ParseResult::Status::Help;
        result.message = cli.help();
        return result;
    } catch (const CLI::ParseError& e) {
        result.status = ParseResult::Status::Error;
        result.message = e.what();
        return result;
    }
    o.seedGiven = cli.count("--seed") > 0;
    return result;
}

}  // namespace app
