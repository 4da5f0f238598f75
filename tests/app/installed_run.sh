#!/bin/sh
# The game installed to a fresh prefix runs from / on its own: headless with a report, and, when
# Xvfb is there, in a window (the desktop module comes from the prefix, not the build tree).
# Usage: installed_run.sh BUILD_FOLDER WORK_FOLDER
set -eu
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
game="$work/prefix/bin/pomvander"
cd /
LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loader" "$game" --headless --autoplay --seconds 5 \
    --data-dir "$work/data" --report "$work/report.json" >"$work/headless.log" 2>&1
grep -q '"frames"' "$work/report.json"
if command -v xvfb-run >/dev/null 2>&1; then
    ALSOFT_DRIVERS=null LD_DEBUG=files LD_DEBUG_OUTPUT="$work/window-loader" xvfb-run -a -s '-screen 0 1280x720x24' \
        "$game" --frames 30 --data-dir "$work/data" --screenshot "$work/shot.png" >"$work/window.log" 2>&1
    test -s "$work/shot.png"
    grep -h "file=" "$work"/window-loader.* | grep -q "$work/prefix/.*libpomvander_desktop.so"
fi
# Nothing of the build tree is loaded by the installed copy.
if cat "$work"/*loader.* | grep "file=$build/" | grep -v "file=$work/"; then
    echo "the installed game loaded the lines above from the build tree"; exit 1
fi
echo "installed game ran from $work/prefix"
