#!/usr/bin/env bash
# Renders the reference pictures of the pixel test (tests/unit/EditorPixelsTest.cpp) with the
# drawing code of a chosen commit and writes them into tests/data/pixels of this tree:
#
#   scripts/pixel-references.sh [commit]      (default: main)
#
# The commit's sources are exported into a scratch directory, the pixel test and its helpers
# are taken from this tree, and only that test is built and run.
set -euo pipefail
source "$(dirname "$0")/common.sh"

commit="${1:-main}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

git -C "$repo_root" archive "$commit" | tar -x -C "$scratch"
rm -f "$scratch"/tests/unit/*.cpp
cp "$repo_root/tests/unit/EditorPixelsTest.cpp" "$scratch/tests/unit/"
cp "$repo_root"/tests/support/*.h "$scratch/tests/support/"

configure_build_in() {
    local source="$1" dir="$2"; shift 2
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$source" -B "$dir" "${launcher[@]}" "$@" >/dev/null
}
configure_build_in "$scratch" "$scratch/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQS_BUILD_TESTS=ON -DVQS_BUILD_PLUGIN=OFF
cmake --build "$scratch/build" --target vqs_tests -j "${PIXEL_JOBS:-4}"

out="$repo_root/tests/data/pixels"
mkdir -p "$out"
rm -f "$out"/*.png
VQS_WRITE_PIXEL_REFERENCES="$out" xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$scratch/build/tests/vqs_tests" --gtest_filter='EditorPixels.*'
echo "references of $(git -C "$repo_root" rev-parse --short "$commit") written to $out"
