/*
 * Tests the command line at two levels: ParseCommandLine is called directly for option values and
 * refusals, then RunProgram starts the built program and checks its exit code. The second level
 * also covers input script errors, which parsing the arguments does not show.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/CommandLine.h"

using app::ParseCommandLine;
using app::ParseResult;

TEST(CommandLine, ReadsTheScriptedOptions) {
    const ParseResult r = ParseCommandLine({"--headless", "--scene", "ArcadeModeScene", "--autoplay", "--seed", "7",
                                            "--seconds", "70", "--report", "r.json", "--data-dir", "/tmp/d"});
    ASSERT_EQ(r.status, ParseResult::Status::Run) << r.message;
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.scene, "ArcadeModeScene");
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_EQ(r.options.seed, 7u);
    EXPECT_TRUE(r.options.seedGiven);
    EXPECT_DOUBLE_EQ(*r.options.seconds, 70);
    EXPECT_FALSE(r.options.frames);
    EXPECT_EQ(r.options.report, "r.json");
    // No --autoplay-mode was passed, so the parser supplied this value itself.
    EXPECT_EQ(r.options.autoplayMode, "Arcade");
}

TEST(CommandLine, RejectsBadArguments) {
    // Each row must fail on its own. 18446744073709551616 is 2^64, one more than a 64-bit seed can
    // hold; --seconds and --frames are each valid but exclude one another.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames", "ten"},
        {"--seconds", "-1"},
        {"--seconds", "1", "--frames", "2"},
        {"--autoplay-mode", "Zen"},
        {"--no-such-option"},
        {"--scene"},
        {"--seconds", "nan"},
        {"--seconds", "inf"},
        {"--seed", "-1"},
        {"--seed", "18446744073709551616"},
        {"--seed", ""},
        {"--seed", "12x"},
        {"--seed", "+5"},
        {"--frame-rate", "0"},
        {"--frame-rate", "-60"},
        {"--frame-rate", "1001"},
        {"--frame-rate", "nan"},
        {"--frame-rate", "60hz"},
        {"--frame-rate", ""},
    };
    for (const auto& args : bad) {
        const ParseResult r = ParseCommandLine(args);
        EXPECT_EQ(r.status, ParseResult::Status::Error) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(r.message.empty());
    }
    EXPECT_EQ(ParseCommandLine({"--help"}).status, ParseResult::Status::Help);
    // The largest 64-bit value is still accepted, the counterpart of the refused 2^64 above.
    EXPECT_EQ(ParseCommandLine({"--seed", "18446744073709551615"}).options.seed, 18446744073709551615u);
    EXPECT_EQ(ParseCommandLine({}).options.frameRate, 60);
    EXPECT_EQ(ParseCommandLine({"--frame-rate", "144"}).options.frameRate, 144);
}

namespace {
// std::system returns a wait status, so the exit code has to be extracted; -1 stands for anything
// but a normal exit.
int RunProgram(const std::string& args) {
    const int status = std::system((std::string(POMVANDER_BINARY) + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(CommandLine, ProgramExitsWithTwoOnBadInput) {
    EXPECT_EQ(RunProgram("--frames nope"), 2);
    EXPECT_EQ(RunProgram("--headless --input-script /nonexistent/script.txt --frames 1"), 2);
    const std::string script = testing::TempDir() + "bad-script.txt";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the program reads it. The bad line is meant for frame 3 of a one-frame run, so it
    // must be refused before its frame comes up.
    std::ofstream(script) << "0 mouse move 1 2\n3 mouse wiggle 4 5\n";
    EXPECT_EQ(RunProgram("--headless --frames 1 --input-script " + script), 2);
    EXPECT_EQ(RunProgram("--help"), 0);
}
