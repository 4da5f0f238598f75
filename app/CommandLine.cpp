/*
 * Turns the argument list into an Options value, or into a help text or error message that the
 * caller prints. CLI11 checks most values and writes them straight into the result. The seed and
 * the frame rate are taken as text first and converted after the parse, so that the whole text can
 * be checked. The status starts as Run and changes only on the paths that return early.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    // The options below are bound to the fields of this reference, so the parse fills the returned
    // result itself, and an option that is not given keeps its default from the header.
    Options& o = result.options;
    CLI::App cli{"Pomvander: slice the fruit, spare the bombs.", "pomvander"};
    cli.add_flag("--headless", o.headless, "Run without a window (fixed 60 Hz frames, no drawing, no sound)");
    cli.add_option("--scene", o.scene, "Start in this scene (default: the logo scene)");
    auto* seconds = cli.add_option("--seconds", o.seconds, "Exit after this many seconds of play (game time; real time while the game is paused)")->check(CLI::NonNegativeNumber);
    auto* frames = cli.add_option("--frames", o.frames, "Exit after this many frames")->check(CLI::NonNegativeNumber);
    // Giving both limits is a parse error, so a run has at most one of them.
    seconds->excludes(frames);
    std::string seed;
    cli.add_option("--seed", seed, "Seed of the random source, 0 to 18446744073709551615 (same seed and input give the same run)");
    cli.add_option("--input-script", o.inputScript, "Replay the input of this timed input script");
    cli.add_option("--record", o.record, "Record all input of the run to this timed input script");
    std::string frameRate;
    cli.add_option("--frame-rate", frameRate, "Frames per second of a headless run, 1 to 1000 (default 60)");
    cli.add_option("--report", o.report, "Write a JSON report of the run to this file at exit");
    cli.add_option("--data-dir", o.dataDir, "Folder for preferences and saves");
    cli.add_option("--screenshot", o.screenshot, "Write the last drawn frame to this PNG file at exit");
    cli.add_option("--log", o.log, "Write every log line of the run to this file, even with the game's log switched off");
    cli.add_option("--actions", o.actions,
                   "Run timed service actions from this file: lines '<frame> <action> [args]', at the start of that frame. "
                   "Actions: app_pause, app_resume, show_rv PLACE, interstitial, must_interstitial, ad_tap, ad_close, "
                   "banner_show, banner_hide, remote_fetch (see README)");
    cli.add_flag("--autoplay", o.autoplay, "Let the built-in player play");
    cli.add_option("--autoplay-mode", o.autoplayMode, "Mode the player picks in the main menu")
        ->check(CLI::IsMember({"Classic", "Arcade", "Relax"}));
    cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen");
    cli.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(160, 16384));
    cli.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(120, 16384));

    // CLI11 takes a vector from its back, so it must arrive reversed: `--width 800` is passed as
    // "800", "--width".
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        // The help exception derives from ParseError, so it has to be caught first, or `--help`
        // would come out as an error.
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
    // Tells an explicit `--seed 0` from the default 0.
    o.seedGiven = cli.count("--seed") > 0;
    auto refuse = [&](std::string message) {
        result.status = ParseResult::Status::Error;
        result.message = std::move(message);
        return result;
    };
    // CLI11 reads "-1" and out-of-range numbers into an unsigned seed by wrapping; only plain digits that fit are a seed.
    if (o.seedGiven) {
        // from_chars stops at the first character that is no digit, so "12x" leaves end at the x
        // and is refused; 18446744073709551616 is one too large and sets ec.
        const auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), o.seed);
        if (seed.empty() || seed[0] == '+' || ec != std::errc() || end != seed.data() + seed.size())
            return refuse("--seed: '" + seed.substr(0, 24) + "' is not a whole number from 0 to 18446744073709551615");
    }
    if (cli.count("--frame-rate") > 0) {
        char* end = nullptr;
        // A fraction such as "59.94" is accepted, and the end pointer shows trailing text. "nan"
        // also converts, and it would slip past both range comparisons, so isfinite has to refuse
        // it.
        const double hz = std::strtod(frameRate.c_str(), &end);
        if (frameRate.empty() || end != frameRate.c_str() + frameRate.size() || !std::isfinite(hz) || hz < 1 || hz > 1000)
            return refuse("--frame-rate: '" + frameRate.substr(0, 24) + "' is not a number of frames per second from 1 to 1000");
        o.frameRate = hz;
    }
    // NaN passes every comparison, so the range check lets it through and the run never ends.
    if (o.seconds && !std::isfinite(*o.seconds)) return refuse("--seconds: a finite number of seconds is needed");
    return result;
}

}  // namespace app
