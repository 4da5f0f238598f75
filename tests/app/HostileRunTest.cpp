// The program under hostile conditions: closed standard error, outputs that cannot be written,
// FIFOs in place of files, a window far larger than the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/SmallDisk.h"
#include "tests/support/Screenshots.h"

namespace fs = std::filesystem;

using testsupport::HaveXvfb;

namespace {

struct RunResult {
    // Stays -1 when the shell itself was ended by a signal, so a crash there cannot pass for an
    // exit code a test expects.
    int status = -1;
    std::string output;  // standard error and output together
};

// Runs a shell command line with the program as $BIN, in its own data folder.
RunResult Shell(const std::string& line) {
    // The folder is named by process id and not emptied, so several runs in one test process share
    // their saved data; only out.txt starts afresh each time.
    const fs::path dir = fs::path(testing::TempDir()) / ("hostile-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string out = (dir / "out.txt").string();
    // The line is placed between single quotes, so it must not contain one itself. The outer shell
    // leaves $BIN alone; bash expands it unquoted and splits it into the program, --data-dir and
    // the folder, which is why these paths must hold no spaces. A run that hangs is stopped after
    // 120 seconds and then gives status 124.
    const std::string command = "cd " + dir.string() + " && BIN='" + POMVANDER_BINARY + " --data-dir " + (dir / "data").string() +
                                "' timeout 120 bash -c '" + line + "' >" + out + " 2>&1";
    RunResult run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(out);
    run.output.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

// The screen size is in double quotes because the whole line ends up inside the single quotes of
// Shell. The extra arguments follow $BIN and so reach the program, not xvfb-run.
std::string Windowed(const std::string& args) {
    return "xvfb-run -a -s \"-screen 0 1280x720x24\" $BIN --scene MainMenuScene --frames 20 " + args;
}

}  // namespace

TEST(HostileRun, AClosedStandardErrorDoesNotKillTheRun) {
    const std::string report = testing::TempDir() + "closed-stderr-report.json";
    fs::remove(report);
    // true exits without reading, so the pipe loses its reader and later writes to either stream
    // fail. PIPESTATUS[0] passes on the program's own status, where a plain pipeline would give
    // that of true.
    const RunResult run = Shell("$BIN --headless --autoplay --frames 400 --report " + report +
                          " 2>&1 | true; exit ${PIPESTATUS[0]}");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(report)) << "the report is written after the pipe closed";
}

TEST(HostileRun, HostileFilesAndNumbersExitWithTwoAtOnce) {
    const std::string fifo = testing::TempDir() + "hostile-fifo";
    fs::remove(fifo);
    // Opening a FIFO with nobody at the other end normally blocks, so a program that tried it
    // would run into the time limit and give 124 instead of 2.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string args;
        const char* said;
    };
    // /dev/zero never ends when read and /dev/full refuses every write, so both must be turned
    // down by file type, before use.
    const Case cases[] = {
        {"--headless --seconds nan", "--seconds"},
        {"--headless --seed -1 --frames 1", "--seed"},
        {"--headless --frames 1 --input-script /dev/zero", "not a regular file"},
        {"--headless --frames 1 --input-script " + fifo, "not a regular file"},
        {"--headless --frames 1 --record " + fifo, "not a regular file"},
        {"--headless --frames 1 --screenshot /dev/full", "not a regular file"},
    };
    for (const Case& c : cases) {
        const RunResult run = Shell("$BIN " + c.args);
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.args << "\n" << run.output;
    }
    fs::remove(fifo);
}

TEST(HostileRun, HeadlessScreenshotSaysItCannotCapture) {
    const RunResult run = Shell("$BIN --headless --frames 2 --screenshot shot.png");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("cannot capture"), std::string::npos) << run.output;
}

TEST(HostileRun, ScreenshotThatCannotBeWrittenFailsNamingTheFile) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    testsupport::SmallDisk disk("64k");
    std::string full;
    if (disk.Ready()) {
        disk.Fill();
        full = disk.Folder() + "/shot.png";
    }
    // /proc/version takes no writes even from root, so this case holds whoever runs the tests.
    for (const std::string& target : {std::string("/proc/version"), full}) {
        if (target.empty()) continue;  // no small disk here: that case is skipped
        const RunResult run = Shell(Windowed("--screenshot " + target));
        EXPECT_EQ(run.status, 1) << target << "\n" << run.output;
        EXPECT_NE(run.output.find("--screenshot " + target + " not written"), std::string::npos) << run.output;
    }
    if (disk.Ready()) {
        for (const auto& entry : fs::directory_iterator(disk.Folder()))
            EXPECT_EQ(entry.path().filename(), "filler") << "nothing half-written is left";
    }
}

TEST(HostileRun, WindowLargerThanTheScreenIsLimitedToIt) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string shot = testing::TempDir() + "huge-window.png";
    // Without this, a picture left by an earlier run could satisfy the size checks below.
    fs::remove(shot);
    const RunResult run = Shell(Windowed("--width 16384 --height 16384 --screenshot " + shot));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("larger than the display"), std::string::npos) << run.output;
    int width = 0, height = 0, channels = 0;
    // Only the image header is read here; the limits below are the 1280x720 screen that Windowed
    // sets up.
    ASSERT_TRUE(stbi_info(shot.c_str(), &width, &height, &channels)) << run.output;
    EXPECT_LE(width, 1280);
    EXPECT_LE(height, 720);
}

// The window opens while the first scene starts; a display that is named but not there is
// found out only then, and the run must still fail with the reason rather than end as if played.
TEST(HostileRun, DisplayThatIsNotThereFailsWithTheReason) {
    const std::string report = testing::TempDir() + "no-display-report.json";
    fs::remove(report);
    // The other two display variables are emptied so that a setting from the developer's session
    // cannot lead to a working display.
    const RunResult run = Shell("ALSOFT_DRIVERS=null DISPLAY=:987 WAYLAND_DISPLAY= SDL_VIDEODRIVER= $BIN --frames 30 --report " + report);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("pomvander: cannot open a window"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("first frame shown"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(report)) << "a run that never had its window reports nothing";
}
