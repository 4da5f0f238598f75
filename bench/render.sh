#!/bin/sh
# Worst-load frame time of the desktop renderer against the bare GL loop, and window-to-first-frame
# time, on Mesa llvmpipe under Xvfb. Usage: bench/render.sh [build folder] (default build-rel).
set -eu
build=${1:-build-rel}
exec xvfb-run -a -s '-screen 0 1280x720x24' "$build/bench/bench_render_frame"
