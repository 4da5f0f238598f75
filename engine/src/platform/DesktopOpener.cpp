#include "platform/DesktopOpener.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace engine::platform {

bool OpenWithDesktopOpener(const std::string& target) {
    // Double fork: the opener is adopted by init, so nobody has to wait for the browser.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (fork() == 0) {
            // What it opens outlives the game; it has no business with the game's open files.
            close_range(3, ~0U, 0);
            char program[] = "xdg-open";
            char* argv[] = {program, const_cast<char*>(target.c_str()), nullptr};
            execvp(program, argv);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace engine::platform
