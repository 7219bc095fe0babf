#!/usr/bin/env bash
# Builds the Release VST3 and installs it into ~/.vst3.
# With --windows: cross-builds the Windows x64 VST3 instead (see scripts/windows.sh).
set -euo pipefail
source "$(dirname "$0")/common.sh"

if [ "${1:-}" = "--windows" ]; then
    source "$repo_root/scripts/windows.sh"
    configure_windows_build
    cmake --build "$windows_build" --target TavrikVQS_VST3 -j "$jobs"
    echo "Built: $windows_bundle"
    exit 0
fi

"$repo_root/scripts/install-deps.sh"

build="$repo_root/build/release"
configure_build "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target TavrikVQS_VST3 -j "$jobs"

bundle="$build/TavrikVQS_artefacts/Release/VST3/Tavrik VQS.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Tavrik VQS.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/Tavrik VQS.vst3"
