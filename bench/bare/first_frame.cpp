// The floor for the game's start-up: an SDL2 window with the game's OpenGL ES 3 attributes,
// one cleared frame swapped, then exit. Prints its first frame the way the game's backend does,
// so bench/startup.sh can read both alike.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "BareWindow.h"

namespace {

// Milliseconds since the kernel started this process (10 ms steps), or -1 when unknown.
double MillisecondsSinceProcessStart() {
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char buffer[1024];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    const char* p = std::strrchr(buffer, ')');
    unsigned long long start = 0;
    if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu", &start) != 1)
        return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - static_cast<double>(start) / ticks) * 1000.0;
}

}  // namespace

int main() {
    const auto [window, context] = OpenBareWindow(1280, 720);
    if (!context) return 1;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    glClearColor(0.1f, 0.1f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    std::fprintf(stderr, "desktop: first frame shown %d ms after the process started\n",
                 static_cast<int>(MillisecondsSinceProcessStart()));
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
