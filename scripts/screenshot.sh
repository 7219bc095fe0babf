#!/usr/bin/env bash
# Regenerates docs/screenshot.png: the editor at 1100 x 620 inside the VST3 host test, on a
# virtual display, with test audio playing; the picture is taken once the audio has run long
# enough (20 s of it) for every loudness reading to show, while the music plays.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$repo_root/scripts/install-deps.sh"

build="$repo_root/build/test"
configure_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQS_BUILD_TESTS=ON
cmake --build "$build" --target vqs_host_tests -j "$jobs"
mkdir -p "$repo_root/docs"
VQS_SCREENSHOT="$repo_root/docs/screenshot.png" xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$build/tests/vqs_host_tests" --gtest_filter='EditorInHost.OpensResizesReopensAndDraws'
echo "Wrote $repo_root/docs/screenshot.png"
